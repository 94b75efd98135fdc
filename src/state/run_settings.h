// How a run paces its requests, asks a failed page again and waits for a person, and how long
// a search answer may go without a byte. Read once when a run starts, but for the stall limit,
// which the web client reads for each request.
#pragma once

#include <chrono>

namespace corvane::state {

struct RunSettings {
  // The least time between the starts of two requests; each gap is drawn anew between this
  // and one and a half times it, so the requests do not tick like a clock. 0: none.
  std::chrono::milliseconds requestInterval{0};
  // How often a failed or busy page is asked again before it counts as failed (0: never).
  int retries = 2;
  // The wait before the first retry; it doubles for each later one. An answer's Retry-After
  // replaces it.
  std::chrono::milliseconds retryWait{1000};
  // A signed-out session or a check pauses the run at that page until a person hands it a
  // fresh session (SharedState::runPause) or stops it; the page is then asked again. Off, such
  // a page counts as failed and the run goes on. Only a program that can resume a run turns it
  // on: a paused run with nobody to resume it would wait until stopped.
  bool pauseForPerson = false;
  // A search answer that brings no byte for this long is abandoned as a failed page; a slow
  // answer that keeps arriving is never cut off.
  std::chrono::milliseconds searchStallLimit{60000};

  bool operator==(const RunSettings&) const = default;
};

}  // namespace corvane::state
