/*
 * Spaces out a run's requests and its retries. AwaitTurn waits for the start time drawn at the
 * previous turn, then draws the next one. RetryWait takes an answer's Retry-After as given, up to
 * the cap, and otherwise doubles the step for each retry.
 */
#include "engine/request_pacing.h"

#include <algorithm>

#include "platform/stop_wait.h"

namespace corvane::engine {

namespace {

using std::chrono::milliseconds;

// A time drawn evenly between `least` and one and a half times it.
milliseconds Stretched(milliseconds least, std::mt19937& random) {
  // For example, 1000 ms gives 1000 to 1500 ms.
  std::uniform_int_distribution<long long> extra(0, least.count() / 2);
  return least + milliseconds(extra(random));
}

}  // namespace

RequestPacer::RequestPacer(milliseconds interval, std::mt19937::result_type seed)
    : interval_(std::max(interval, milliseconds(0))), random_(seed) {}

bool RequestPacer::AwaitTurn(platform::StopSignal& stop) {
  if (interval_.count() == 0) return !stop.IsSet();
  const auto now = std::chrono::steady_clock::now();
  if (nextStart_ && *nextStart_ > now && !platform::WaitUnlessStopped(stop, *nextStart_ - now)) {
    return false;
  }
  // The next gap is counted from the moment this turn is taken, after any wait.
  nextStart_ = std::chrono::steady_clock::now() + Stretched(interval_, random_);
  return !stop.IsSet();
}

milliseconds RetryWait(const state::RunSettings& settings, int retry,
                       std::optional<milliseconds> retryAfter, std::mt19937& random) {
  if (retryAfter) return std::clamp(*retryAfter, milliseconds(0), kLongestRetryWait);
  milliseconds step = std::max(settings.retryWait, milliseconds(0));
  // Doubling stops at the cap, so a high retry number cannot overflow. For example, a 2000 ms wait
  // at retry 3 gives 8000 ms, stretched to between 8000 and 12000 ms.
  for (int i = 1; i < retry && step < kLongestRetryWait; ++i) step *= 2;
  step = std::min(step, kLongestRetryWait);
  return std::min(Stretched(step, random), kLongestRetryWait);
}

}  // namespace corvane::engine
