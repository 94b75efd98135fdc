// A request to stop, made from any thread and seen at once by the work it concerns: loops
// test IsSet() between steps, and a wait that would not notice (a transfer polling its
// sockets) registers a waker that Set() calls. Thread-safe throughout.
#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <mutex>

namespace corvane::platform {

class StopSignal {
 public:
  class Waker;

  StopSignal() = default;
  StopSignal(const StopSignal&) = delete;
  StopSignal& operator=(const StopSignal&) = delete;

  // Sets the signal and calls every registered waker (on the calling thread).
  void Set();
  void Clear() { set_ = false; }
  bool IsSet() const { return set_.load(std::memory_order_acquire); }

  // Registers `wake` for as long as the returned object lives; its destructor returns once no
  // call of `wake` is running. `wake` must only nudge a wait (never block).
  [[nodiscard]] Waker RegisterWaker(std::function<void()> wake);

 private:
  using Wakers = std::list<std::function<void()>>;

  std::atomic<bool> set_{false};
  std::mutex mutex_;  // guards wakers_ and every call of a waker
  Wakers wakers_;
};

class StopSignal::Waker {
 public:
  Waker(StopSignal& signal, Wakers::iterator entry) : signal_(&signal), entry_(entry) {}
  ~Waker();
  Waker(Waker&& other) noexcept : signal_(other.signal_), entry_(other.entry_) {
    other.signal_ = nullptr;
  }
  Waker(const Waker&) = delete;
  Waker& operator=(const Waker&) = delete;
  Waker& operator=(Waker&&) = delete;

 private:
  StopSignal* signal_;
  Wakers::iterator entry_;
};

}  // namespace corvane::platform
