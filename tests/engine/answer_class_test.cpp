/*
 * Tests the classifier that sorts a search answer into a kind, and the pacing of retries, as
 * tables. Each Case row is converted to CP936, parsed, and passed to ClassifyAnswer with its
 * transfer failure and HTTP status. The test then checks which recogniser decided, the kind, the
 * failure text and the check URL. A second test makes sure every recogniser that AnswerRecognisers
 * lists has at least one row. Further tables check which classes IsWorthAnotherTry sends back for
 * another try, how Retry-After headers become waits, and how RetryWait doubles, jitters and caps
 * its steps.
 */
#include "engine/answer_class.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/request_pacing.h"
#include "support/answer_builder.h"
#include "text/charset.h"

namespace corvane::engine {
namespace {

using namespace std::chrono_literals;
using platform::TransferFailure;
using state::AnswerKind;
using state::FailureKind;
using text::Utf8ToCp936;

// One row: the facts handed to the classifier and what it must report. The recogniser is compared
// by string with the name in the AnswerClass.
struct Case {
  const char* recogniser;  // the row of the table expected to decide
  TransferFailure transfer;
  int status;
  std::string bodyUtf8;
  AnswerKind kind;
  std::string failure;  // PageFailureText of what the page counts as if it ends here
  // Empty by default, so every row that does not set it expects the classifier to report no check
  // URL.
  std::string checkUrl = {};
};

// Builds an item with only its title set, so a row can hide busy-page wording inside an item's
// title.
testing::AnswerItem TitledItem(const std::string& title) {
  testing::AnswerItem item;
  item.title = title;
  return item;
}

// The body goes to the classifier twice, as raw CP936 text and as the parsed document. The result
// of Parse is not checked, so bodies such as HTML or an empty string still reach ClassifyAnswer,
// and the "not a JSON object" recogniser has to decide them.
AnswerClass Classify(const Case& c) {
  const std::string text = Utf8ToCp936(c.bodyUtf8);
  json::JsonDocument answer;
  answer.Parse(text);
  return ClassifyAnswer(AnswerFacts{c.transfer, c.status, text, &answer});
}

// Marks a transfer that completed, so that the row's status and body decide the class.
const TransferFailure kAnswer = TransferFailure::kNone;

// One row for every recogniser, then the near misses that must not be taken for one.
const std::vector<Case>& Cases() {
  // Built once and shared by both table tests. The near-miss rows reuse recogniser names to show
  // that the same recogniser still decides when a detail changes. An example is the nologin body
  // behind a 503, which must be taken as signed out and not as an HTTP failure.
  static const std::vector<Case> cases = {
      {"no answer", TransferFailure::kStalled, 0, "", AnswerKind::kFailed, "stalled"},
      {"info.message nologin", kAnswer, 200,
       R"({"data":null,"info":{"message":"nologin","ok":false},"ok":false})",
       AnswerKind::kSignedOut, "signed out"},
      {"data.head.status NOT_LOGIN", kAnswer, 200, R"({"data":{"head":{"status":"NOT_LOGIN"}}})",
       AnswerKind::kSignedOut, "signed out"},
      {"rgv587_flag check page", kAnswer, 200,
       R"({"rgv587_flag":"sm","url":"https://pub.example/punish?x5secdata=x5&x5step=1"})",
       AnswerKind::kCheckRequired, "check required",
       "https://pub.example/punish?x5secdata=x5&x5step=1"},
      {"data.frequenctCheckFail", kAnswer, 200,
       R"({"ok":true,"data":{"frequenctCheckFail":true,"pageList":[]}})",
       AnswerKind::kCheckRequired, "check required"},
      {"HTTP status 429", kAnswer, 429, "Too Many Requests", AnswerKind::kBusy,
       "busy (HTTP status 429)"},
      {"HTTP status 503", kAnswer, 503, "<html>Service Unavailable</html>", AnswerKind::kBusy,
       "busy (HTTP status 503)"},
      {"data.status 1111", kAnswer, 200, R"({"ok":false,"data":{"status":1111}})",
       AnswerKind::kBusy, "busy"},
      {"congestion message", kAnswer, 200,
       R"({"ok":false,"info":{"message":"交通拥堵，请稍后重试"}})", AnswerKind::kBusy, "busy"},
      {"overloaded page", kAnswer, 200, "<html><body>亲，页面被挤爆了</body></html>",
       AnswerKind::kBusy, "busy"},
      {"not a JSON object", kAnswer, 200, "<html>verify</html>", AnswerKind::kFailed, "not JSON"},
      {"ok false", kAnswer, 200, R"({"ok":false,"info":{"message":"busy"}})", AnswerKind::kFailed,
       "not ok"},
      {"no items", kAnswer, 200, R"({"ok":true,"data":{"pageList":[]}})", AnswerKind::kEmpty,
       "not ok"},
      {"items", kAnswer, 200, testing::AnswerJson(testing::DistinctItems(2)), AnswerKind::kAnswered,
       "not ok"},

      // Near misses.
      {"no answer", TransferFailure::kConnectionLost, 0, "", AnswerKind::kFailed,
       "connection lost"},
      {"no answer", TransferFailure::kNameNotResolved, 0, "", AnswerKind::kFailed,
       "name not resolved"},
      {"no answer", TransferFailure::kTooLarge, 0, "", AnswerKind::kFailed, "over the size cap"},
      {"no answer", TransferFailure::kRedirectedAway, 0, "", AnswerKind::kFailed,
       "redirected away"},
      // The answer says more than the status: a session lapse behind a 503 is still a lapse.
      {"info.message nologin", kAnswer, 503, R"({"info":{"message":"nologin"},"ok":false})",
       AnswerKind::kSignedOut, "signed out"},
      {"not a JSON object", kAnswer, 502, "<html>Bad Gateway</html>", AnswerKind::kFailed,
       "HTTP status 502"},
      {"not a JSON object", kAnswer, 200, "", AnswerKind::kFailed, "not JSON"},
      {"not a JSON object", kAnswer, 200, "[1,2]", AnswerKind::kFailed, "not JSON"},
      // A title may say anything: an item page is never a busy page.
      {"items", kAnswer, 200,
       testing::AnswerJson({TitledItem("交通拥堵，请稍后重试 被挤爆了 T恤")}),
       AnswerKind::kAnswered, "not ok"},
      // An error status with a valid answer gives its rows, as it always did.
      {"items", kAnswer, 500, testing::AnswerJson(testing::DistinctItems(1)), AnswerKind::kAnswered,
       "not ok"},
      {"no items", kAnswer, 200, R"({"ok":"false"})", AnswerKind::kEmpty, "not ok"},
      {"no items", kAnswer, 200, R"({"data":{"frequenctCheckFail":false}})", AnswerKind::kEmpty,
       "not ok"},
      {"no items", kAnswer, 200, R"({"data":{"status":11110}})", AnswerKind::kEmpty, "not ok"},
  };
  return cases;
}

// Several rows share a recogniser, so the message joins the name and the body to show which row
// failed.
TEST(ClassifyAnswerTable, EachRecogniserDecidesItsShape) {
  for (const Case& c : Cases()) {
    const AnswerClass answer = Classify(c);
    const std::string name = std::string(c.recogniser) + ": " + c.bodyUtf8;
    EXPECT_STREQ(answer.recogniser, c.recogniser) << name;
    EXPECT_EQ(answer.kind, c.kind) << name;
    // The failure text is compared only for kinds that end the page; for answered and empty rows
    // the "not ok" value is not checked.
    if (answer.kind != AnswerKind::kAnswered && answer.kind != AnswerKind::kEmpty) {
      EXPECT_EQ(state::PageFailureText(answer.failure), c.failure) << name;
    }
    EXPECT_EQ(answer.checkUrl, c.checkUrl) << name;
  }
}

// Checks one direction only. A row that names a recogniser missing from the list cannot match
// answer.recogniser, so the first test catches that case.
TEST(ClassifyAnswerTable, EveryRecogniserHasARow) {
  std::set<std::string> tested;
  for (const Case& c : Cases()) tested.insert(c.recogniser);
  for (const AnswerRecogniser& recogniser : AnswerRecognisers()) {
    EXPECT_TRUE(tested.count(recogniser.name)) << recogniser.name;
  }
}

// A page is asked again only when another try may bring another answer: a transfer that
// broke off, an error status, a busy platform. An answer over the size cap or one that leaves
// for another site comes the same way every time, and a person has to act on the others.
TEST(ClassifyAnswerTable, OnlyAnswersThatMayChangeAreAskedAgain) {
  const struct {
    const char* name;
    TransferFailure transfer;
    int status;
    std::string bodyUtf8;
    bool askedAgain;
  } cases[] = {
      {"connection lost", TransferFailure::kConnectionLost, 0, "", true},
      {"stalled", TransferFailure::kStalled, 0, "", true},
      {"no connection", TransferFailure::kNoConnection, 0, "", true},
      {"HTTP 502", kAnswer, 502, "<html>bad gateway</html>", true},
      {"not JSON", kAnswer, 200, "<html></html>", true},
      {"ok false", kAnswer, 200, R"({"ok":false})", true},
      {"busy", kAnswer, 429, "", true},
      {"over the size cap", TransferFailure::kTooLarge, 0, "", false},
      {"redirected away", TransferFailure::kRedirectedAway, 0, "", false},
      {"signed out", kAnswer, 200, R"({"info":{"message":"nologin"},"ok":false})", false},
      {"check", kAnswer, 200, R"({"rgv587_flag":"sm","url":"u"})", false},
      {"empty", kAnswer, 200, R"({"ok":true,"data":{"pageList":[]}})", false},
      {"items", kAnswer, 200, R"({"ok":true,"data":{"pageList":[{"a":1}]}})", false},
  };
  for (const auto& c : cases) {
    // The recogniser name and the expected kind are left empty here because only
    // IsWorthAnotherTry's verdict on the class is checked.
    const AnswerClass answer =
        Classify({"", c.transfer, c.status, c.bodyUtf8, AnswerKind::kNone, ""});
    EXPECT_EQ(IsWorthAnotherTry(answer), c.askedAgain) << c.name;
  }
}

TEST(RetryAfterHeader, SecondsOrADate) {
  // A fixed clock makes date forms exact. A date five seconds after it gives 5000 ms, and a date
  // before it gives 0 ms.
  const auto now = std::chrono::system_clock::from_time_t(1445412475);  // 07:27:55 GMT
  struct Row {
    std::string headers;
    std::optional<std::chrono::milliseconds> wait;
  };
  // The header name matches in any case and the value's spaces are trimmed ("retry-after:  7 "
  // gives 7000 ms). A huge number is capped at one day. Text, negative, empty or other-named
  // headers give no wait.
  const std::vector<Row> rows = {
      {"Content-Type: text/html\r\nRetry-After: 1", 1000ms},
      {"retry-after:  7 ", 7000ms},
      {"Retry-After: Wed, 21 Oct 2015 07:28:00 GMT", 5000ms},
      {"Retry-After: Wed, 21 Oct 2015 07:00:00 GMT", 0ms},  // already past
      {"Retry-After: 99999999999", 86400000ms},
      {"Retry-After: soon", std::nullopt},
      {"Retry-After: -3", std::nullopt},
      {"Retry-After:", std::nullopt},
      {"X-Retry-After-Not: 5", std::nullopt},
      {"", std::nullopt},
  };
  for (const Row& row : rows) EXPECT_EQ(RetryAfter(row.headers, now), row.wait) << row.headers;
}

TEST(RetryWaitSteps, DoubleWithJitterAndStayBounded) {
  // A fixed seed makes the jitter repeat from run to run.
  std::mt19937 random(7);
  state::RunSettings settings;
  settings.retryWait = 100ms;
  for (int i = 0; i < 50; ++i) {
    for (int retry = 1; retry <= 3; ++retry) {
      // The step for retry r is retryWait times 2^(r-1): 100, 200 and 400 ms. The wait must lie
      // between the step and half again, so retry 3 gives 400 to 600 ms. Fifty rounds sample the
      // jitter.
      const auto step = 100ms * (1 << (retry - 1));
      const auto wait = RetryWait(settings, retry, std::nullopt, random);
      EXPECT_GE(wait, step) << retry;
      EXPECT_LE(wait, step * 3 / 2) << retry;
    }
  }
  // A retry count far past the table gives the longest wait.
  EXPECT_EQ(RetryWait(settings, 40, std::nullopt, random), kLongestRetryWait);
  // An answer's Retry-After replaces the step, up to the longest wait.
  EXPECT_EQ(RetryWait(settings, 1, 2500ms, random), 2500ms);
  EXPECT_EQ(RetryWait(settings, 1, std::chrono::hours(1), random), kLongestRetryWait);
  // A zero base wait stays zero: the bounds above leave no room for jitter when the step is 0.
  settings.retryWait = 0ms;
  EXPECT_EQ(RetryWait(settings, 3, std::nullopt, random), 0ms);
}

}  // namespace
}  // namespace corvane::engine
