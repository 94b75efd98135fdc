/*
 * Wakers are added, removed and called under one mutex, so destroying a Waker waits out any
 * running call.
 */
#include "platform/stop_signal.h"

namespace corvane::platform {

void StopSignal::Set() {
  // The flag is stored before any waker runs, so a woken wait already sees IsSet true.
  set_.store(true, std::memory_order_release);
  std::lock_guard lock(mutex_);
  for (const auto& wake : wakers_) wake();
}

StopSignal::Waker StopSignal::RegisterWaker(std::function<void()> wake) {
  std::lock_guard lock(mutex_);
  return Waker(*this, wakers_.insert(wakers_.end(), std::move(wake)));
}

StopSignal::Waker::~Waker() {
  if (signal_ == nullptr) return;
  std::lock_guard lock(signal_->mutex_);
  signal_->wakers_.erase(entry_);
}

}  // namespace corvane::platform
