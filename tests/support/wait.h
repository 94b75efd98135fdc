// Waiting for a condition in tests: polled, with a generous bound instead of a fixed sleep.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace corvane::testing {

// True as soon as `condition` holds; false when `bound` passed first.
inline bool WaitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds bound = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace corvane::testing
