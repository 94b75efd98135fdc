// A run waiting for a person: the session lapsed or the platform asked for a check. The
// worker parks in Await until someone hands it a fresh session (the window once the user has
// signed in again or passed the check; the collector once its cookie file changed) or the run
// is stopped. Thread-safe: Await on the worker, Resume from any thread.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "platform/stop_signal.h"

namespace corvane::state {

// The session a paused run goes on with (CP936, as SessionCookies and SessionToken).
struct Session {
  std::string cookies;
  std::string token;
};

class RunPause {
 public:
  // The worker: waits until Resume hands over a session (returned) or `stop` is set
  // (nothing). A session handed over before the wait began is taken only if the run was
  // already marked as pausing (Begin), so a stale Resume never skips a pause.
  std::optional<Session> Await(platform::StopSignal& stop);

  // The worker, before it tells anyone it pauses: from here on a Resume counts.
  void Begin();

  // Any thread: hands a fresh session to the paused run. False when no run is paused (the
  // session is then not taken).
  bool Resume(Session session);

  bool IsPaused() const;

  // The worker's whole pause, the way every task that waits for a person (a collection run, a
  // conversion) goes through it: Begin, then `announce` (tell whoever shows the person where
  // to act), then Await.
  std::optional<Session> Pause(platform::StopSignal& stop, const std::function<void()>& announce);

 private:
  mutable std::mutex mutex_;
  std::condition_variable woken_;
  bool pausing_ = false;
  std::optional<Session> handed_;
};

}  // namespace corvane::state
