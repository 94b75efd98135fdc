// What one search request brought back, classified: an answer with items, an empty one, a
// failure (and why), the session signed out, a check a person must pass, or a busy platform.
// Every shape the run recognises is one row of one table (AnswerRecognisers), tried in order.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/json_document.h"
#include "platform/http_transport.h"
#include "state/page_failure.h"

namespace corvane::engine {

// What is known of one request when its answer is classified.
struct AnswerFacts {
  platform::TransferFailure transfer = platform::TransferFailure::kNone;
  int httpStatus = 200;              // 0 without an answer
  std::string_view text;             // the answer's body as program text (CP936)
  const json::JsonDocument* answer;  // the body parsed (never null)
};

struct AnswerClass {
  state::AnswerKind kind = state::AnswerKind::kFailed;
  state::PageFailure failure;   // what the page counts as when it fails with this answer
  std::string checkUrl;         // kCheckRequired: the page where a person passes the check
  const char* recogniser = "";  // the table row that decided
};

struct AnswerRecogniser {
  const char* name;
  state::AnswerKind kind;
  bool (*matches)(const AnswerFacts& facts);
};

// The recognisers, in the order they are tried; the last one matches every answer.
const std::vector<AnswerRecogniser>& AnswerRecognisers();

AnswerClass ClassifyAnswer(const AnswerFacts& facts);

// A body the platform's services sent (UTF-8 JSON, read up to any NUL), parsed into `document`
// as program text and classified with how its request went. `utf8`, when given, gets the body
// as it came.
AnswerClass ReadAnswer(const platform::Bytes& body, platform::TransferFailure transfer,
                       int httpStatus, json::JsonDocument& document, std::string* utf8 = nullptr);

// True for the answers that are asked again: a failure or a busy platform. A signed-out
// session or a check waits for a person, and asking again would only repeat the answer; so
// would an answer over the size cap or one that sends the request to another site, which the
// platform gives the same way every time.
bool IsWorthAnotherTry(const AnswerClass& answer);

// The wait an answer's Retry-After header asks for (delay-seconds or an HTTP date, measured
// from `now`); nothing without a readable one. `headers` are CR LF separated lines.
std::optional<std::chrono::milliseconds> RetryAfter(std::string_view headers,
                                                    std::chrono::system_clock::time_point now);

}  // namespace corvane::engine
