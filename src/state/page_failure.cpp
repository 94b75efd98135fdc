/*
 * Turns page failures into short ASCII texts and tallies failed pages for a run's report.
 * CountFailure builds the tally and FailureCountsText renders it, each entry through
 * PageFailureText.
 */
#include "state/page_failure.h"

#include <algorithm>

namespace corvane::state {

std::string PageFailureText(const PageFailure& failure) {
  // Built before the switch for the two cases that use it.
  const std::string status = "HTTP status " + std::to_string(failure.httpStatus);
  switch (failure.kind) {
    case FailureKind::kNoAnswer:
      return "no answer";
    case FailureKind::kNameNotResolved:
      return "name not resolved";
    case FailureKind::kNoConnection:
      return "no connection";
    case FailureKind::kConnectionLost:
      return "connection lost";
    case FailureKind::kStalled:
      return "stalled";
    case FailureKind::kTimedOut:
      return "timed out";
    case FailureKind::kOverSizeCap:
      return "over the size cap";
    case FailureKind::kRedirectedAway:
      return "redirected away";
    case FailureKind::kTooManyRedirects:
      return "too many redirects";
    case FailureKind::kHttpStatus:
      return status;
    case FailureKind::kNotJson:
      return "not JSON";
    case FailureKind::kNotOk:
      return "not ok";
    case FailureKind::kSignedOut:
      return "signed out";
    case FailureKind::kCheckRequired:
      return "check required";
    case FailureKind::kBusy:
      // A status of 429 gives "busy (HTTP status 429)"; 0 gives "busy".
      return failure.httpStatus != 0 ? "busy (" + status + ")" : "busy";
  }
  // Reached only by a value outside the enum, such as a cast integer.
  return "no answer";
}

void CountFailure(std::vector<FailureCount>& counts, const PageFailure& failure) {
  const auto known = std::find_if(counts.begin(), counts.end(), [&](const FailureCount& count) {
    // Compares kind and status together, so HTTP 502 and 503 get separate entries.
    return count.failure == failure;
  });
  if (known != counts.end()) {
    ++known->pages;
  } else {
    counts.push_back({failure, 1});
  }
}

std::string FailureCountsText(const std::vector<FailureCount>& counts) {
  std::string text;
  for (const FailureCount& count : counts) {
    if (!text.empty()) text += ", ";
    // The page count comes first and is not pluralised, e.g. "3 timed out, 1 busy".
    text += std::to_string(count.pages) + " " + PageFailureText(count.failure);
  }
  return text;
}

}  // namespace corvane::state
