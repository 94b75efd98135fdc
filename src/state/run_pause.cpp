#include "state/run_pause.h"

namespace corvane::state {

void RunPause::Begin() {
  std::lock_guard lock(mutex_);
  pausing_ = true;
  handed_.reset();
}

std::optional<Session> RunPause::Await(platform::StopSignal& stop) {
  // The waker only takes the mutex to notify; it is registered before the signal is tested,
  // so a stop in between is not missed.
  const platform::StopSignal::Waker waker = stop.RegisterWaker([this] {
    std::lock_guard lock(mutex_);
    woken_.notify_all();
  });
  std::unique_lock lock(mutex_);
  woken_.wait(lock, [&] { return stop.IsSet() || handed_.has_value(); });
  pausing_ = false;
  std::optional<Session> session = std::move(handed_);
  handed_.reset();
  // A stop wins over a session handed over at the same moment: the user asked to end.
  if (stop.IsSet()) return std::nullopt;
  return session;
}

bool RunPause::Resume(Session session) {
  std::lock_guard lock(mutex_);
  if (!pausing_ || handed_) return false;
  handed_ = std::move(session);
  woken_.notify_all();
  return true;
}

std::optional<Session> RunPause::Pause(platform::StopSignal& stop,
                                       const std::function<void()>& announce) {
  // Marked before anyone learns of the pause, so a Resume made on being told is not lost.
  Begin();
  announce();
  return Await(stop);
}

bool RunPause::IsPaused() const {
  std::lock_guard lock(mutex_);
  return pausing_;
}

}  // namespace corvane::state
