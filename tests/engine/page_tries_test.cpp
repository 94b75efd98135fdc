// Runs against a scripted platform whose answers fail, are busy or ask for a person: what is
// asked again, how long the run waits in between, how its requests are paced, and how fast a
// stop cuts a wait.
#include "engine/page_tries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <mutex>

#include "engine/collection_run.h"
#include "support/answer_builder.h"
#include "support/scripted_transport.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "text/charset.h"

namespace corvane::engine {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using platform::TransferFailure;
using testing::ScriptedAnswer;
using text::Utf8ToCp936;

ScriptedAnswer Items(int count, int first = 0) {
  return {testing::AnswerJson(testing::DistinctItems(count, first), "1"), ""};
}
ScriptedAnswer Reset() {
  return {{}, {}, false, 0, TransferFailure::kConnectionLost};
}
ScriptedAnswer Busy(const std::string& headers = {}) {
  return {"Too Many Requests", headers, true, 429};
}

// One run over a script that answers the n-th request (0-based) of the run.
class PageTriesTest : public ::testing::Test {
 protected:
  using Script = std::function<ScriptedAnswer(int)>;

  void Run(const Script& script, const std::string& keywords = "a", const std::string& pages = "") {
    transport = std::make_shared<testing::ScriptedTransport>([this, script](const auto&) {
      int n;
      {
        std::lock_guard lock(mutex);
        n = static_cast<int>(startTimes.size());
        startTimes.push_back(Clock::now());
      }
      return script(n);
    });
    state = std::make_unique<state::SharedState>(configuration, transport);
    form = std::make_unique<state::MainForm>();
    form->编辑框_过滤关键词.SetText("");
    form->编辑框_关键词.SetText(keywords);
    form->编辑框_页数.SetText(pages);
    StartCollection(*state, *form);
  }

  state::RunReport Finish() {
    EXPECT_TRUE(platform::WaitForThread(state->workerThreadHandle, 60s));
    JoinCollection(*state);
    return state->LastRunReport();
  }

  std::vector<Clock::time_point> Starts() {
    std::lock_guard lock(mutex);
    return startTimes;
  }

  void TearDown() override {
    if (!state) return;
    StopCollection(*state);
    JoinCollection(*state);
  }

  testing::TempDir dir;
  state::Configuration configuration = [this] {
    state::Configuration c;
    c.programDirectory = dir.Path();
    c.runSettings.retryWait = 5ms;
    return c;
  }();
  std::shared_ptr<testing::ScriptedTransport> transport;
  std::unique_ptr<state::SharedState> state;
  std::unique_ptr<state::MainForm> form;
  std::mutex mutex;
  std::vector<Clock::time_point> startTimes;
};

TEST_F(PageTriesTest, FailedAndBusyPagesAreAskedAgainUntilTheyAnswerOrTheTriesRunOut) {
  struct Case {
    const char* name;
    int retries;
    Script script;
    int requests;
    int rows;
    int failed;
    std::string kinds;  // FailureCountsText
    std::string endText;
  };
  const std::string done = "全部关键词采集完成！";
  const std::string oneFailed = "全部关键词采集完成，但有1页请求失败！";
  const std::vector<Case> cases = {
      {"a reset once, then an answer", 2, [](int n) { return n == 0 ? Reset() : Items(3); }, 2, 3,
       0, "", done},
      {"busy once, then an answer", 2, [](int n) { return n == 0 ? Busy() : Items(3); }, 2, 3, 0,
       "", done},
      {"a reset on every try", 2, [](int) { return Reset(); }, 3, 0, 1, "1 connection lost",
       oneFailed},
      {"busy on every try", 3, [](int) { return Busy(); }, 4, 0, 1, "1 busy (HTTP status 429)",
       oneFailed},
      {"asked once only", 0, [](int n) { return n == 0 ? Reset() : Items(3); }, 1, 0, 1,
       "1 connection lost", oneFailed},
      // The kind of the last try names the page.
      {"a reset, then not JSON", 1,
       [](int n) {
         return n == 0 ? Reset() : ScriptedAnswer{"<html>", ""};
       },
       2, 0, 1, "1 not JSON", oneFailed},
      // Only the last try's rows count: a failed answer that held items adds none of them
      // twice, and the answered retry's page count fixes the plan.
      {"an error answer with rows, then the page", 1,
       [](int n) {
         return n == 0 ? ScriptedAnswer{R"({"ok":false,"data":{"pageList":[{"title":"x"}]}})", ""}
                       : Items(3);
       },
       2, 3, 0, "", done},
      // A person must act on these: asking again would only repeat them.
      {"signed out", 2,
       [](int) {
         return ScriptedAnswer{R"({"info":{"message":"nologin"},"ok":false})", ""};
       },
       1, 0, 1, "1 signed out", "全部关键词采集完成，但登录已失效，有1页未取到！"},
      {"a check", 2,
       [](int) {
         return ScriptedAnswer{R"({"rgv587_flag":"sm","url":"http://c/punish"})", ""};
       },
       1, 0, 1, "1 check required", oneFailed},
  };
  for (const Case& c : cases) {
    startTimes.clear();
    configuration.runSettings.retries = c.retries;
    Run(c.script);
    const state::RunReport report = Finish();
    EXPECT_EQ(static_cast<int>(Starts().size()), c.requests) << c.name;
    EXPECT_EQ(report.retries, c.requests - 1) << c.name;
    EXPECT_EQ(report.pagesRequested, 1) << c.name;
    EXPECT_EQ(form->超级列表框_采集宝贝.RowCount(), c.rows) << c.name;
    EXPECT_EQ(report.pagesFailed, c.failed) << c.name;
    EXPECT_EQ(state::FailureCountsText(report.failures), c.kinds) << c.name;
    EXPECT_EQ(form->状态条1.PartText(0), Utf8ToCp936(c.endText)) << c.name;
  }
}

TEST_F(PageTriesTest, ACheckIsPublishedWithItsPage) {
  Run([](int) {
    return ScriptedAnswer{R"({"rgv587_flag":"sm","url":"http://c.example/punish?x5secdata=1"})",
                          ""};
  });
  const state::RunReport report = Finish();
  EXPECT_EQ(report.lastAnswer, state::AnswerKind::kCheckRequired);
  EXPECT_EQ(report.checkUrl, "http://c.example/punish?x5secdata=1");
}

// A busy answer's Retry-After replaces the run's own wait, which is far longer here.
TEST_F(PageTriesTest, RetryAfterIsHonoured) {
  configuration.runSettings.retryWait = 20s;
  Run([](int n) { return n == 0 ? Busy("Retry-After: 1") : Items(2); });
  const state::RunReport report = Finish();
  EXPECT_EQ(report.pagesFailed, 0);
  const auto starts = Starts();
  ASSERT_EQ(starts.size(), 2u);
  const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(starts[1] - starts[0]);
  std::cout << "[ figures  ] Retry-After: 1 -> retry after " << gap.count() << " ms\n";
  EXPECT_GE(gap, 1000ms);
  EXPECT_LT(gap, 20s);
}

TEST_F(PageTriesTest, PacedRequestsStartAtLeastTheIntervalApart) {
  configuration.runSettings.requestInterval = 40ms;
  configuration.runSettings.retries = 1;
  // Three keywords of two pages, the second page of b failing once: seven requests.
  int failures = 0;
  Run(
      [&](int n) {
        if (n == 3 && failures++ == 0) return Reset();
        return ScriptedAnswer{testing::AnswerJson(testing::DistinctItems(2, n * 10), "2"), ""};
      },
      "a\r\nb\r\nc", "2");
  const state::RunReport report = Finish();
  EXPECT_EQ(report.pagesFailed, 0);
  const auto starts = Starts();
  ASSERT_EQ(starts.size(), 7u);
  std::vector<std::chrono::milliseconds> gaps;
  for (std::size_t i = 1; i < starts.size(); ++i) {
    gaps.push_back(
        std::chrono::duration_cast<std::chrono::milliseconds>(starts[i] - starts[i - 1]));
  }
  std::cout << "[ figures  ] interval 40 ms, gaps between request starts (ms):";
  for (const auto gap : gaps) std::cout << " " << gap.count();
  std::cout << "\n";
  // The transport sees a request a moment after the run took its turn, and that moment varies
  // on a loaded machine (a sanitizer build, say): one request seen late makes the gap after it
  // look shorter by as much (142 then 5 ms, once). So the turns are checked as the gaps'
  // median, and each pair of gaps (a late sighting shortens only the gap after it) for holding
  // at least one interval.
  std::vector<std::chrono::milliseconds> sorted = gaps;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_GE(sorted[sorted.size() / 2], 40ms);
  for (std::size_t i = 1; i < gaps.size(); ++i) EXPECT_GE(gaps[i - 1] + gaps[i], 40ms) << i;
}

// A stop cuts the wait before a retry and the wait for a paced turn at once.
TEST_F(PageTriesTest, AStopEndsAWaitAtOnce) {
  struct Case {
    const char* name;
    std::chrono::milliseconds retryWait;
    std::chrono::milliseconds interval;
    int retries;
    std::function<bool(const state::RunReport&)> waiting;
  };
  const std::vector<Case> cases = {
      {"backoff", 30s, 0ms, 2, [](const state::RunReport& r) { return r.attempt == 1; }},
      // Keyword 2 is published before its request waits for its turn.
      {"pacing", 0ms, 30s, 0, [](const state::RunReport& r) { return r.keyword == 2; }},
  };
  for (const Case& c : cases) {
    startTimes.clear();
    configuration.runSettings.retryWait = c.retryWait;
    configuration.runSettings.requestInterval = c.interval;
    configuration.runSettings.retries = c.retries;
    Run([](int) { return Reset(); }, "a\r\nb");
    ASSERT_TRUE(testing::WaitUntil([&] { return c.waiting(state->LastRunReport()); })) << c.name;
    const auto stopped = Clock::now();
    StopCollection(*state);
    ASSERT_TRUE(platform::WaitForThread(state->workerThreadHandle, 10s)) << c.name;
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - stopped);
    JoinCollection(*state);
    std::cout << "[ figures  ] stop during the " << c.name << " wait: run ended after "
              << took.count() / 1000.0 << " ms\n";
    EXPECT_LT(took, 200ms) << c.name;
    const state::RunReport report = state->LastRunReport();
    EXPECT_TRUE(report.stopped) << c.name;
    EXPECT_EQ(form->状态条1.PartText(0), Utf8ToCp936("采集已停止！")) << c.name;
  }
}

}  // namespace
}  // namespace corvane::engine
