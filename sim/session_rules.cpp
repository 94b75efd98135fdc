/*
 * Both rules work under the session's own mutex: a session idle for its lifetime is signed out for
 * good, and every checkEvery-th search needs the check unless it carries the x5sec of a passed
 * one.
 */
#include "sim/session_rules.h"

namespace corvane::sim {

bool StillSignedIn(Session& session, int lifetimeSeconds,
                   std::chrono::steady_clock::time_point now) {
  std::lock_guard lock(session.mutex);
  if (session.signedOut) return false;
  if (lifetimeSeconds > 0 && now - session.lastUsed >= std::chrono::seconds(lifetimeSeconds)) {
    session.signedOut = true;
    return false;
  }
  session.lastUsed = std::max(session.lastUsed, now);
  return true;
}

bool NeedsCheck(Session& session, int checkEvery, std::string_view x5secCookie) {
  if (checkEvery <= 0) return false;
  std::lock_guard lock(session.mutex);
  if (!session.x5sec.empty() && x5secCookie == session.x5sec) {
    session.x5sec.clear();  // one passed check opens one round
    session.searchesInRound = 1;
    return false;
  }
  // With checkEvery 3, the search that passes the check sets the count to 1, and the second search
  // after it brings the count to 3 and gets the check.
  return ++session.searchesInRound >= static_cast<std::uint64_t>(checkEvery);
}

}  // namespace corvane::sim
