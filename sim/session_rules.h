// How a sandbox session fares over time, as the platform's do: it lapses when unused for its
// lifetime, and after so many searches it must pass a check a person passes in the browser.
#pragma once

#include <chrono>
#include <string_view>

#include "sim/session_store.h"

namespace corvane::sim {

// Whether `session` is still signed in at `now`; a session unused for `lifetimeSeconds` (0: no
// limit) is signed out for good. A use while signed in renews it.
bool StillSignedIn(Session& session, int lifetimeSeconds,
                   std::chrono::steady_clock::time_point now);

// Counts one search of a signed-in session; true when it must be answered with the check.
// A search carrying the x5sec value of a passed check (`x5secCookie`) is answered and starts
// the count again, so the check comes back `checkEvery` searches later (0: never).
bool NeedsCheck(Session& session, int checkEvery, std::string_view x5secCookie);

}  // namespace corvane::sim
