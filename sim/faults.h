// Fault switches of the sandbox's item-search service, for reliability tests and demos. Their
// options and help are the table of fault_switches.cpp; search_faults.cpp gives them meaning.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace corvane::sim {

// Unusual Set-Cookie lines sent with every search answer.
enum class CookieFault {
  kNone,
  kNoAttributes,  // "Set-Cookie: hint=1", without any ";"
  kDeleted,       // the session's "t" cookie set to "deleted"
  kHugeValue,     // one cookie with a 4 KB value
  kMany,          // 100 cookies at once
};

struct Faults {
  int latencyMs = 0;              // every search answer waits this long first
  bool resetConnection = false;   // the connection is closed without any answer
  int failStatus = 0;             // an HTTP error status (e.g. 500, 503) with a short HTML body
  bool nonJsonBody = false;       // status 200 with an HTML page instead of JSON
  bool truncateBody = false;      // the full length is announced, half is sent, then closed
  std::size_t hugeBodyBytes = 0;  // the page's item list is repeated until the body is this big
  bool redirectLoop = false;      // the search redirects to itself, for ever
  int dripDelayMs = 0;            // the answer comes 1 KB at a time, this long between pieces
  bool silent = false;            // the connection is accepted and never answered (until stop)
  CookieFault cookies = CookieFault::kNone;
  // The faults above, but not the latency, hit every Nth search request (counted over the
  // server's life); 1 or less: every request.
  int faultEvery = 1;
  // When not empty, the faults (the latency included) hit only searches for these keywords
  // (UTF-8, as typed).
  std::vector<std::string> keywords = {};

  // The platform's behaviour over time. These act on every search, whatever the two switches
  // above say; 0: off.
  int sessionLifetimeSeconds = 0;  // a session unused this long is signed out
  int checkEvery = 0;              // from a session's Nth search on, a check until it is passed
  int busyEvery = 0;               // every Nth search is answered 429 with Retry-After: 1
  int newItems = 0;                // every keyword's list holds this many items more

  bool operator==(const Faults&) const = default;
};

}  // namespace corvane::sim
