// A wait that a stop signal cuts short at once: the pauses of a run (pacing, a retry's
// backoff) end the moment the run is stopped, not when the pause would have.
#pragma once

#include <chrono>

#include "platform/stop_signal.h"

namespace corvane::platform {

// Waits for `duration` unless `stop` is set first (or already); true when the whole time
// passed, false when the stop came.
bool WaitUnlessStopped(StopSignal& stop, std::chrono::steady_clock::duration duration);

}  // namespace corvane::platform
