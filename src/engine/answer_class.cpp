/*
 * Classifies one search answer by trying a fixed table of recognisers in order: the first that
 * matches sets the kind, and FailureOf turns that kind and the request's facts into what a failed
 * page counts as. ReadAnswer feeds the table, converting the UTF-8 body to CP936 and parsing it
 * once; IsWorthAnotherTry and RetryAfter tell the caller whether to ask again and how long a
 * Retry-After header asks it to wait.
 */
#include "engine/answer_class.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/http_date.h"
#include "text/charset.h"
#include "text/cp936.h"

namespace corvane::engine {

namespace {

using platform::TransferFailure;
using state::AnswerKind;
using state::FailureKind;

// Any transfer failure counts as no answer, whatever status or body came with it.
bool NoAnswer(const AnswerFacts& f) {
  return f.transfer != TransferFailure::kNone;
}

bool IsObject(const AnswerFacts& f) {
  return f.answer->IsObject();
}

bool SaysOk(const AnswerFacts& f) {
  return f.answer->GetJson("ok") == "true";
}

// A JSON value that may come as a number or as its text.
bool JsonValueIs(const json::JsonDocument& answer, std::string_view path, std::string_view value) {
  // GetJson gives the value as JSON text, so a number reads 1111 and a string reads "1111" with
  // its quotes; both forms are accepted.
  const std::string json = answer.GetJson(path);
  return json == value || json == "\"" + std::string(value) + "\"";
}

const std::string& CongestionText() {
  static const std::string text = text::T("交通拥堵，请稍后重试");
  return text;
}

const std::string& OverloadedPageText() {
  static const std::string text = text::T("被挤爆了");
  return text;
}

// The recognisers; the session and the checks come before the HTTP status, since their answer
// says more than the status does.
const std::vector<AnswerRecogniser> kRecognisers = {
    {"no answer", AnswerKind::kFailed, NoAnswer},
    {"info.message nologin", AnswerKind::kSignedOut,
     [](const AnswerFacts& f) { return f.answer->GetText("info.message") == "nologin"; }},
    {"data.head.status NOT_LOGIN", AnswerKind::kSignedOut,
     [](const AnswerFacts& f) { return f.answer->GetText("data.head.status") == "NOT_LOGIN"; }},
    {"rgv587_flag check page", AnswerKind::kCheckRequired,
     [](const AnswerFacts& f) { return IsObject(f) && f.answer->Exists("rgv587_flag"); }},
    {"data.frequenctCheckFail", AnswerKind::kCheckRequired,
     [](const AnswerFacts& f) { return f.answer->GetJson("data.frequenctCheckFail") == "true"; }},
    {"HTTP status 429", AnswerKind::kBusy,
     [](const AnswerFacts& f) { return f.httpStatus == 429; }},
    {"HTTP status 503", AnswerKind::kBusy,
     [](const AnswerFacts& f) { return f.httpStatus == 503; }},
    {"data.status 1111", AnswerKind::kBusy,
     [](const AnswerFacts& f) { return JsonValueIs(*f.answer, "data.status", "1111"); }},
    // Only an answer that is no item page: a title may hold any words. A JSON answer is read
    // as parsed, so an escaped message counts as well.
    {"congestion message", AnswerKind::kBusy,
     [](const AnswerFacts& f) {
       // An answer whose ok is true is never taken as congested, even when an item's text holds
       // the message.
       return !SaysOk(f) && text::Contains(IsObject(f) ? f.answer->ToJson() : std::string(f.text),
                                           CongestionText());
     }},
    {"overloaded page", AnswerKind::kBusy,
     [](const AnswerFacts& f) {
       return !IsObject(f) && text::Contains(f.text, OverloadedPageText());
     }},
    {"not a JSON object", AnswerKind::kFailed, [](const AnswerFacts& f) { return !IsObject(f); }},
    {"ok false", AnswerKind::kFailed,
     [](const AnswerFacts& f) { return f.answer->GetJson("ok") == "false"; }},
    {"no items", AnswerKind::kEmpty,
     [](const AnswerFacts& f) { return f.answer->GetArrayLength("data.pageList") <= 0; }},
    {"items", AnswerKind::kAnswered, [](const AnswerFacts&) { return true; }},
};

// kTooLarge becomes kOverSizeCap, and any failure not listed, kNone included, becomes kNoAnswer.
FailureKind KindOfTransferFailure(TransferFailure failure) {
  switch (failure) {
    case TransferFailure::kNameNotResolved:
      return FailureKind::kNameNotResolved;
    case TransferFailure::kNoConnection:
      return FailureKind::kNoConnection;
    case TransferFailure::kConnectionLost:
      return FailureKind::kConnectionLost;
    case TransferFailure::kStalled:
      return FailureKind::kStalled;
    case TransferFailure::kTimedOut:
      return FailureKind::kTimedOut;
    case TransferFailure::kTooLarge:
      return FailureKind::kOverSizeCap;
    case TransferFailure::kRedirectedAway:
      return FailureKind::kRedirectedAway;
    case TransferFailure::kTooManyRedirects:
      return FailureKind::kTooManyRedirects;
    default:
      return FailureKind::kNoAnswer;
  }
}

bool IsErrorStatus(int status) {
  return status >= 400;
}

// What a page that ends with this answer counts as.
state::PageFailure FailureOf(AnswerKind kind, const AnswerFacts& f) {
  switch (kind) {
    case AnswerKind::kSignedOut:
      return {FailureKind::kSignedOut};
    case AnswerKind::kCheckRequired:
      return {FailureKind::kCheckRequired};
    case AnswerKind::kBusy:
      // A busy answer keeps its status only when it is 400 or above: a 429 gives kBusy with 429,
      // while data.status 1111 on a 200 gives kBusy with 0.
      return {FailureKind::kBusy, IsErrorStatus(f.httpStatus) ? f.httpStatus : 0};
    default:
      break;
  }
  // Every other kind, kEmpty and kAnswered included, falls through to here: a transport failure
  // first, then an error status, then kNotOk for a JSON object and kNotJson for anything else.
  if (NoAnswer(f)) return {KindOfTransferFailure(f.transfer)};
  // An error status says more than the page it came with.
  if (IsErrorStatus(f.httpStatus)) return {FailureKind::kHttpStatus, f.httpStatus};
  return {IsObject(f) ? FailureKind::kNotOk : FailureKind::kNotJson};
}

}  // namespace

const std::vector<AnswerRecogniser>& AnswerRecognisers() {
  return kRecognisers;
}

AnswerClass ClassifyAnswer(const AnswerFacts& facts) {
  // The table order is the precedence: an answer saying nologin with status 503 is kSignedOut,
  // since that row comes before the status rows.
  for (const AnswerRecogniser& recogniser : kRecognisers) {
    if (!recogniser.matches(facts)) continue;
    AnswerClass answer;
    answer.kind = recogniser.kind;
    answer.failure = FailureOf(recogniser.kind, facts);
    answer.recogniser = recogniser.name;
    // Only a check answer carries a url, read from the top-level url field; other kinds leave
    // checkUrl empty.
    if (answer.kind == AnswerKind::kCheckRequired) answer.checkUrl = facts.answer->GetText("url");
    return answer;
  }
  return {};  // not reached: the last recogniser matches every answer
}

bool IsWorthAnotherTry(const AnswerClass& answer) {
  // Busy is retried without looking at its failure; among failed answers only two kinds are
  // excluded, so any other failure kind is retried.
  if (answer.kind == AnswerKind::kBusy) return true;
  if (answer.kind != AnswerKind::kFailed) return false;
  return answer.failure.kind != FailureKind::kOverSizeCap &&
         answer.failure.kind != FailureKind::kRedirectedAway;
}

std::optional<std::chrono::milliseconds> RetryAfter(std::string_view headers,
                                                    std::chrono::system_clock::time_point now) {
  // Only the first Retry-After line counts: lines without a colon are skipped, but once the header
  // is found an unreadable value returns nothing rather than trying a later line.
  for (const std::string& line : text::Split(headers, "\r\n")) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (text::Trim(name) != "retry-after") continue;
    const std::string value(text::Trim(std::string_view(line).substr(colon + 1)));
    long long seconds = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    // The whole trimmed value must be digits: "120" gives 120000 ms, while "120s" or an empty
    // value goes on to the date parse.
    if (error == std::errc{} && end == value.data() + value.size() && !value.empty()) {
      // A negative count gives nothing; anything above 86400 is capped at one day, 86400000 ms,
      // which also keeps the multiplication by 1000 within range.
      if (seconds < 0) return std::nullopt;
      // A huge value is as good as "much longer than we wait anyway".
      return std::chrono::milliseconds(std::min<long long>(seconds, 86400) * 1000);
    }
    if (const auto date = platform::ParseHttpDate(value)) {
      // A date already past gives a zero wait rather than a negative one.
      return std::max(std::chrono::milliseconds(0),
                      std::chrono::duration_cast<std::chrono::milliseconds>(*date - now));
    }
    return std::nullopt;
  }
  return std::nullopt;
}

AnswerClass ReadAnswer(const platform::Bytes& body, platform::TransferFailure transfer,
                       int httpStatus, json::JsonDocument& document, std::string* utf8) {
  // The body is read up to its first NUL byte, or whole when it has none.
  const auto end = std::find(body.begin(), body.end(), std::uint8_t{0});
  const std::string_view received(reinterpret_cast<const char*>(body.data()),
                                  static_cast<std::size_t>(end - body.begin()));
  // The answer is UTF-8 JSON; it is only converted, never percent-decoded: a "%" in a title
  // or a link is the platform's own text, not an escape.
  const std::string text = text::Utf8ToCp936(received);
  // The parse result is not checked; classification reads the document and the converted text
  // either way.
  document.Parse(text);
  // The caller gets the body before conversion, cut at the same NUL.
  if (utf8) *utf8 = received;
  return ClassifyAnswer(AnswerFacts{transfer, httpStatus, text, &document});
}

}  // namespace corvane::engine
