// Where the collector's main thread waits, and the only place: for a wake-up from another
// thread (the run's notifications, the end of a download), for SIGINT or SIGTERM, or for the
// next redraw of the progress line. Wake() may be called from any thread; the rest belongs to
// the main thread.
#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "cli/stop_signals.h"

namespace corvane::cli {

class WaitLoop {
 public:
  // `signals` may be null: nothing is then received. Throws std::runtime_error when the
  // wake-up cannot be made.
  explicit WaitLoop(StopSignals* signals);
  ~WaitLoop();
  WaitLoop(const WaitLoop&) = delete;
  WaitLoop& operator=(const WaitLoop&) = delete;

  // Never blocks. A wake-up is kept until the loop has taken it, so one given between the
  // loop's check of `done` and its wait is not lost.
  void Wake();

  // Returns once `done()` holds (checked before every wait), or when waiting itself fails.
  // The first stop signal is handed to `onStop`; `onWake` runs after every wake-up, signal and
  // `tick` (the longest wait, when given).
  void WaitUntil(const std::function<bool()>& done, const std::function<void(int)>& onStop,
                 const std::function<void()>& onWake = {},
                 std::optional<std::chrono::milliseconds> tick = {});

  // The first stop signal taken (SIGINT or SIGTERM), or 0.
  int StopSignal() const { return stopSignal_; }

 private:
  StopSignals* signals_;
  int wakeFd_;
  int stopSignal_ = 0;
};

}  // namespace corvane::cli
