// Session and ticket bookkeeping for the sandbox sign-in.
#include "sim/session_store.h"

#include <utility>

namespace corvane::sim {

// A null clock falls back to steady_clock::now.
SessionStore::SessionStore(std::size_t maxSessions, SandboxClock clock)
    : maxSessions_(maxSessions),
      clock_(clock ? std::move(clock) : SandboxClock(std::chrono::steady_clock::now)),
      random_(std::random_device{}()) {}

// All callers hold mutex_, which guards the shared generator.
std::string SessionStore::RandomHex(std::size_t digits) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(digits);
  while (out.size() < digits) out += kHex[random_() % 16];
  return out;
}

// At most maxSessions_ tickets are kept, in issue order, and the oldest is dropped; redeemed
// tickets still hold their place in the order until they age out.
std::string SessionStore::IssueTicket(std::string userName) {
  std::lock_guard lock(mutex_);
  std::string ticket = "ST-" + RandomHex(32);
  tickets_.emplace(ticket, std::move(userName));
  ticketOrder_.push_back(ticket);
  while (ticketOrder_.size() > maxSessions_) {
    tickets_.erase(ticketOrder_.front());
    ticketOrder_.pop_front();
  }
  return ticket;
}

// A ticket is used once: it is erased on redemption, so a second redemption gives null. The
// session it opens is evictable.
std::shared_ptr<Session> SessionStore::RedeemTicket(std::string_view ticket) {
  std::string userName;
  {
    std::lock_guard lock(mutex_);
    const auto found = tickets_.find(std::string(ticket));
    if (found == tickets_.end()) return nullptr;
    userName = std::move(found->second);
    tickets_.erase(found);  // its place in ticketOrder_ goes when it ages out
  }
  return Open(std::move(userName), true);
}

// Not evictable: the limit never drops this session from the store.
std::shared_ptr<Session> SessionStore::CreateSession(std::string userName) {
  return Open(std::move(userName), false);
}

std::shared_ptr<Session> SessionStore::CreateEvictableSession(std::string userName) {
  return Open(std::move(userName), true);
}

// Only evictable sessions enter sessionOrder_, so at most maxSessions_ of them remain; the oldest
// leaves the map, and Find no longer returns it, though holders of its shared_ptr keep it alive.
std::shared_ptr<Session> SessionStore::Open(std::string userName, bool evictable) {
  auto session = std::make_shared<Session>();
  session->userName = std::move(userName);
  session->lastUsed = clock_();
  std::lock_guard lock(mutex_);
  session->id = RandomHex(32);
  session->token = RandomHex(13);
  sessions_.emplace(session->id, session);
  if (!evictable) return session;
  sessionOrder_.push_back(session->id);
  while (sessionOrder_.size() > maxSessions_) {
    sessions_.erase(sessionOrder_.front());
    sessionOrder_.pop_front();
  }
  return session;
}

std::shared_ptr<Session> SessionStore::Find(std::string_view id) const {
  std::lock_guard lock(mutex_);
  const auto found = sessions_.find(std::string(id));
  return found == sessions_.end() ? nullptr : found->second;
}

// The check holds the session weakly, so an evicted session fails its check in PassCheck.
std::string SessionStore::OpenCheck(const std::shared_ptr<Session>& session) {
  std::lock_guard lock(mutex_);
  std::string data = RandomHex(40);
  checks_.emplace(data, session);
  checkOrder_.push_back(data);
  while (checkOrder_.size() > maxSessions_) {
    checks_.erase(checkOrder_.front());
    checkOrder_.pop_front();
  }
  return data;
}

// The check is consumed whether or not its session still exists. The new x5sec is stored under the
// session's mutex after mutex_ is released, so the two locks are never held together.
std::shared_ptr<Session> SessionStore::PassCheck(std::string_view x5secdata) {
  std::shared_ptr<Session> session;
  std::string x5sec;
  {
    std::lock_guard lock(mutex_);
    const auto found = checks_.find(std::string(x5secdata));
    if (found == checks_.end()) return nullptr;
    session = found->second.lock();
    checks_.erase(found);  // its place in checkOrder_ goes when it ages out
    if (!session) return nullptr;
    x5sec = RandomHex(32);
  }
  std::lock_guard lock(session->mutex);
  session->x5sec = std::move(x5sec);
  return session;
}

// Looks the check up without consuming it.
bool SessionStore::CheckOpen(std::string_view x5secdata) const {
  std::lock_guard lock(mutex_);
  return checks_.contains(std::string(x5secdata));
}

}  // namespace corvane::sim
