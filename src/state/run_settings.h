// How a run paces its requests and asks a failed page again. Read once when a run starts.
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
};

}  // namespace corvane::state
