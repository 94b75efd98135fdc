/*
 * Multiplexes an eventfd for wake-ups and the optional signalfd with poll. After each return it
 * runs the callbacks, until the done predicate holds.
 */
#include "cli/wait_loop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace corvane::cli {

WaitLoop::WaitLoop(StopSignals* signals)
    : signals_(signals), wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  if (wakeFd_ < 0) throw std::runtime_error("cannot create an eventfd");
}

WaitLoop::~WaitLoop() {
  close(wakeFd_);
}

void WaitLoop::Wake() {
  const std::uint64_t one = 1;
  // The eventfd counter adds up wake-ups. A nonblocking write fails only if the counter would
  // overflow, and a wake-up is already pending then, so the result is ignored.
  [[maybe_unused]] const ssize_t written = write(wakeFd_, &one, sizeof one);
}

void WaitLoop::WaitUntil(const std::function<bool()>& done, const std::function<void(int)>& onStop,
                         const std::function<void()>& onWake,
                         std::optional<std::chrono::milliseconds> tick) {
  while (!done()) {
    // poll ignores a negative fd, so without signals only the wake fd is watched.
    pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {signals_ ? signals_->Fd() : -1, POLLIN, 0}};
    const int ready = poll(fds, 2, tick ? static_cast<int>(tick->count()) : -1);
    if (ready < 0 && errno != EINTR) return;
    if (fds[0].revents & POLLIN) {
      std::uint64_t count;
      // One read resets the counter to zero, which takes any number of pending wake-ups at once.
      [[maybe_unused]] const ssize_t got = read(wakeFd_, &count, sizeof count);
    }
    if (signals_ && (fds[1].revents & POLLIN)) {
      // Only the first signal is recorded and handed to onStop. Later signals are still taken from
      // the fd.
      if (const int signal = signals_->Take(); signal && !stopSignal_) {
        stopSignal_ = signal;
        if (onStop) onStop(signal);
      }
    }
    if (onWake) onWake();
  }
}

}  // namespace corvane::cli
