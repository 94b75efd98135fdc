// What a search answer was worth to a run, and why a page failed: the kinds a run counts in its
// report and the collector names in its summary.
#pragma once

#include <string>
#include <vector>

namespace corvane::state {

enum class AnswerKind {
  kNone,           // nothing asked yet
  kAnswered,       // an answer with items
  kEmpty,          // a usable answer without items
  kFailed,         // no usable answer (see FailureKind)
  kSignedOut,      // the platform says nobody is signed in
  kCheckRequired,  // the platform wants a person to pass a check first
  kBusy,           // the platform asks to come back later
};

enum class FailureKind {
  kNoAnswer,          // no answer, for a reason the transport could not name
  kNameNotResolved,   // the host has no address
  kNoConnection,      // no connection could be opened
  kConnectionLost,    // the connection broke before the answer was whole
  kStalled,           // nothing arrived for longer than the stall limit
  kTimedOut,          // the whole transfer took too long
  kOverSizeCap,       // the answer grew past the size cap
  kRedirectedAway,    // the answer sent the request to another site
  kTooManyRedirects,  // redirects without end
  kHttpStatus,        // an error status without a usable answer (httpStatus says which)
  kNotJson,           // an answer that is not a JSON object
  kNotOk,             // a JSON answer whose "ok" is false, for no reason recognised
  kSignedOut,
  kCheckRequired,
  kBusy,  // still busy after every try (httpStatus when the status said so)
};

struct PageFailure {
  FailureKind kind = FailureKind::kNoAnswer;
  int httpStatus = 0;  // the answer's status where it names the failure, else 0
  bool operator==(const PageFailure&) const = default;
};

// "stalled", "HTTP status 502", "busy (HTTP status 429)" ... (ASCII).
std::string PageFailureText(const PageFailure& failure);

struct FailureCount {
  PageFailure failure;
  int pages = 0;
  bool operator==(const FailureCount&) const = default;
};

// Counts one failed page under its kind; kinds keep the order in which they were first met.
void CountFailure(std::vector<FailureCount>& counts, const PageFailure& failure);

// "1 stalled, 2 HTTP status 502" (ASCII); empty without failures.
std::string FailureCountsText(const std::vector<FailureCount>& counts);

}  // namespace corvane::state
