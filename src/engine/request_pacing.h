// The pauses of a run: the least gap between the starts of two requests, and the wait before
// a page is asked again. Both are drawn at random within their bounds, so that a run's
// requests do not tick like a clock; both end at once when the run is stopped.
#pragma once

#include <chrono>
#include <optional>
#include <random>

#include "platform/stop_signal.h"
#include "state/run_settings.h"

namespace corvane::engine {

// The longest a page waits before it is asked again, whatever an answer asks for.
inline constexpr std::chrono::milliseconds kLongestRetryWait{60000};

// Used by the run's worker alone.
class RequestPacer {
 public:
  explicit RequestPacer(std::chrono::milliseconds interval,
                        std::mt19937::result_type seed = std::random_device{}());

  // Waits until the next request may start and takes that turn; the first turn is at once, as
  // is every turn without an interval. False when the stop came first.
  bool AwaitTurn(platform::StopSignal& stop);

 private:
  std::chrono::milliseconds interval_;
  std::mt19937 random_;
  std::optional<std::chrono::steady_clock::time_point> nextStart_;
};

// The wait before retry `retry` (1 for the first): the answer's Retry-After where it gave one,
// else the first step doubled for each later retry and stretched by up to half at random;
// never longer than kLongestRetryWait.
std::chrono::milliseconds RetryWait(const state::RunSettings& settings, int retry,
                                    std::optional<std::chrono::milliseconds> retryAfter,
                                    std::mt19937& random);

}  // namespace corvane::engine
