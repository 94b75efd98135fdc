// The collector's exit codes, as the README's table documents them.
#pragma once

namespace corvane::cli {

inline constexpr int kExitFinished = 0;     // every page answered
inline constexpr int kExitFailed = 1;       // an output not written, the filter list not fetched
inline constexpr int kExitBadInput = 2;     // bad usage or bad input, before any request
inline constexpr int kExitPagesFailed = 3;  // the run ended, some pages failed
inline constexpr int kExitNotSignedIn =
    4;  // the session is not signed in: stopped, or pages failed
inline constexpr int kExitCheckRequired = 5;  // the platform asks for a check: stopped there
inline constexpr int kExitClosedPipe = 141;   // standard output was closed (128 + SIGPIPE)
// A run stopped by a signal exits with 128 + its number (130 SIGINT, 143 SIGTERM).

}  // namespace corvane::cli
