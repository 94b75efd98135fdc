// Signed-in sessions of the sandbox, in memory: one-time sign-in tickets and the sessions
// they open, and the checks sessions are sent to. Thread-safe; bounded, so a loop of sign-ins
// cannot exhaust memory.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>

namespace corvane::sim {

struct Session {
  std::string id;     // value of the cookie2 cookie
  std::string token;  // value of _tb_token_, to be sent as the query value
  std::string userName;
  std::atomic<std::uint64_t> answers{0};  // search answers given, for the cookie renewals

  // How the session fares over time (session_rules.h), under `mutex`.
  std::mutex mutex;
  std::chrono::steady_clock::time_point lastUsed{};
  bool signedOut = false;             // lapsed: it never comes back
  std::uint64_t searchesInRound = 0;  // searches since the last passed check
  std::string x5sec;                  // set by a passed check, good for one search
};

using SandboxClock = std::function<std::chrono::steady_clock::time_point()>;

class SessionStore {
 public:
  // `clock` (empty: the steady clock) dates a session's start.
  explicit SessionStore(std::size_t maxSessions = 10000, SandboxClock clock = {});

  // A one-time ticket that RedeemTicket turns into a session for `userName`.
  std::string IssueTicket(std::string userName);
  // The new session of a ticket, or null when the ticket is unknown or already used.
  std::shared_ptr<Session> RedeemTicket(std::string_view ticket);

  // A session handed out by the program itself (a session file, a test): never evicted to
  // make room for the sessions that sign-ins open, however many of those there are.
  std::shared_ptr<Session> CreateSession(std::string userName);
  // A session opened as a sign-in opens one: the oldest of these make room for new ones.
  std::shared_ptr<Session> CreateEvictableSession(std::string userName);
  std::shared_ptr<Session> Find(std::string_view id) const;

  // The x5secdata of a check page for `session`.
  std::string OpenCheck(const std::shared_ptr<Session>& session);
  // Passes the check of `x5secdata` (once): its session, now holding a fresh x5sec value, or
  // null when the check is unknown or already passed.
  std::shared_ptr<Session> PassCheck(std::string_view x5secdata);
  // Whether `x5secdata` names a check that is still to be passed.
  bool CheckOpen(std::string_view x5secdata) const;

 private:
  std::string RandomHex(std::size_t digits);  // caller holds mutex_
  std::shared_ptr<Session> Open(std::string userName, bool evictable);

  const std::size_t maxSessions_;
  const SandboxClock clock_;
  mutable std::mutex mutex_;
  std::mt19937_64 random_;
  std::unordered_map<std::string, std::shared_ptr<Session>> sessions_;
  std::deque<std::string> sessionOrder_;                  // the evictable ones, oldest first
  std::unordered_map<std::string, std::string> tickets_;  // ticket -> user name
  std::deque<std::string> ticketOrder_;
  std::unordered_map<std::string, std::weak_ptr<Session>> checks_;  // x5secdata -> session
  std::deque<std::string> checkOrder_;
};

}  // namespace corvane::sim
