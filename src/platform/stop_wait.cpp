#include "platform/stop_wait.h"

#include <condition_variable>
#include <mutex>

namespace corvane::platform {

bool WaitUnlessStopped(StopSignal& stop, std::chrono::steady_clock::duration duration) {
  if (stop.IsSet()) return false;
  if (duration <= std::chrono::steady_clock::duration::zero()) return true;
  std::mutex mutex;
  std::condition_variable woken;
  // The waker only takes the mutex to notify, so it never blocks Set for long; the waker is
  // registered before the test of the signal, so a Set in between is not missed.
  const StopSignal::Waker waker = stop.RegisterWaker([&] {
    std::lock_guard lock(mutex);
    woken.notify_all();
  });
  std::unique_lock lock(mutex);
  const auto until = std::chrono::steady_clock::now() + duration;
  return !woken.wait_until(lock, until, [&] { return stop.IsSet(); });
}

}  // namespace corvane::platform
