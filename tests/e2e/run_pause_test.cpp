// Whole runs that meet a lapsed session or a check and wait for a person: the run pauses at the
// page before counting it, goes on with the same page once a fresh session is handed over, and
// ends with every row of an undisturbed run exactly once; a stop during the wait ends it at
// once, keeping the rows.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <functional>
#include <thread>

#include "platform/thread.h"
#include "support/sandbox_check.h"
#include "support/sandbox_run.h"
#include "support/wait.h"
#include "text/charset.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using testing::RunOutcome;
using testing::WaitUntil;
using text::T;

constexpr const char* kKeywords = "连衣裙\r\n手机壳\r\nT恤";

class RunPauseTest : public testing::SandboxRunTest {
 protected:
  void SetUp() override {
    SandboxRunTest::SetUp();
    configuration.runSettings.pauseForPerson = true;
  }

  std::string PassCheck(const std::string& checkUrl) {
    return testing::PassSandboxCheck(sandbox, checkUrl);
  }

  // Runs the keywords with a person at hand: each time the run pauses, `answer` is given the
  // paused report and the run's session, and returns the session to hand over.
  RunOutcome RunWithPerson(
      const std::function<state::Session(const state::RunReport&, const state::Session&)>& answer,
      int* pauses = nullptr) {
    const auto form = Form(kKeywords, "3");
    const auto shared = SignedInState();
    // A session lapses while the second keyword's first page is about to be asked (the report
    // is published on the worker before the request): the sandbox's clock jumps past its
    // lifetime, once.
    const ui::Subscription lapse =
        shared->RunReportChanged().Subscribe([this](const state::RunReport& report) {
          if (report.keyword == 2 && report.page == 1 &&
              clockAhead.load() == std::chrono::steady_clock::duration{}) {
            clockAhead = 10min;
          }
        });
    engine::StartCollection(*shared, *form);
    int seen = 0;
    for (;;) {
      EXPECT_TRUE(WaitUntil([&] {
        const state::RunReport report = shared->LastRunReport();
        return report.finished || report.runState == state::RunState::Paused;
      }));
      const state::RunReport report = shared->LastRunReport();
      if (report.finished || report.runState != state::RunState::Paused) break;
      ++seen;
      // The worker is parked while paused: its session may be read.
      EXPECT_TRUE(shared->runPause.IsPaused());
      EXPECT_EQ(form->状态条1.PartText(state::kStatusTask),
                report.pausedFor == state::AnswerKind::kSignedOut
                    ? T("登录已失效，采集已暂停，请重新登录")
                    : T("平台要求验证，采集已暂停，请完成验证"));
      EXPECT_TRUE(
          shared->runPause.Resume(answer(report, {shared->sessionCookies, shared->sessionToken})));
      // Gone on once the worker has published it: until then the report still says paused.
      EXPECT_TRUE(WaitUntil([&] { return shared->LastRunReport().pauses > report.pauses; }));
    }
    EXPECT_TRUE(platform::WaitForThread(shared->workerThreadHandle, 60s));
    engine::JoinCollection(*shared);
    if (pauses) *pauses = seen;
    RunOutcome outcome;
    outcome.report = shared->LastRunReport();
    outcome.rows = form->超级列表框_采集宝贝.Rows();
    outcome.endText = form->状态条1.PartText(state::kStatusTask);
    return outcome;
  }
};

TEST_F(RunPauseTest, ARunWaitsForAPersonAndGoesOnWithTheSamePage) {
  const std::uint64_t before = sandbox.SearchRequestCount();
  const RunOutcome clean = Run(kKeywords, "3");
  const std::uint64_t cleanSearches = sandbox.SearchRequestCount() - before;
  ASSERT_EQ(clean.report.pagesFailed, 0);
  ASSERT_GE(clean.report.pagesRequested, 6);

  struct Case {
    const char* name;
    sim::Faults faults;
    state::AnswerKind cause;
  };
  const std::vector<Case> cases = {
      {"check", {.checkEvery = 4}, state::AnswerKind::kCheckRequired},
      {"lapsed session", {.sessionLifetimeSeconds = 60}, state::AnswerKind::kSignedOut},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sandbox.SetFaults(c.faults);
    clockAhead = std::chrono::steady_clock::duration{};
    const std::uint64_t start = sandbox.SearchRequestCount();
    int pauses = 0;
    const RunOutcome result = RunWithPerson(
        [&](const state::RunReport& report, const state::Session& session) -> state::Session {
          EXPECT_EQ(report.pausedFor, c.cause);
          if (c.cause == state::AnswerKind::kCheckRequired) {
            EXPECT_NE(report.checkUrl.find("/punish?x5secdata="), std::string::npos);
            return {session.cookies + "; " + PassCheck(report.checkUrl), session.token};
          }
          const auto fresh = sandbox.CreateSession();
          return {fresh.cookies, fresh.token};
        },
        &pauses);
    clockAhead = std::chrono::steady_clock::duration{};
    sandbox.SetFaults({});
    EXPECT_GE(pauses, 1);
    EXPECT_EQ(result.report.pauses, pauses);
    EXPECT_EQ(result.report.pagesFailed, 0);
    EXPECT_EQ(result.report.pagesRequested, clean.report.pagesRequested);
    // Each pause asks its page once more.
    EXPECT_EQ(sandbox.SearchRequestCount() - start, cleanSearches + pauses);
    EXPECT_EQ(result.rows, clean.rows);
    EXPECT_EQ(result.endText, T("全部关键词采集完成！"));
    EXPECT_EQ(result.report.runState, state::RunState::Finished);
  }
}

TEST_F(RunPauseTest, AStopDuringTheWaitEndsTheRunAtOnceKeepingItsRows) {
  sandbox.SetFaults({.checkEvery = 3});
  const auto form = Form(kKeywords, "3");
  const auto shared = SignedInState();
  engine::StartCollection(*shared, *form);
  ASSERT_TRUE(
      WaitUntil([&] { return shared->LastRunReport().runState == state::RunState::Paused; }));
  const int rows = form->超级列表框_采集宝贝.RowCount();
  EXPECT_GT(rows, 0);
  const auto asked = std::chrono::steady_clock::now();
  engine::StopCollection(*shared);
  ASSERT_TRUE(platform::WaitForThread(shared->workerThreadHandle, 10s));
  const auto took = std::chrono::steady_clock::now() - asked;
  EXPECT_LT(took, 200ms);
  engine::JoinCollection(*shared);
  const state::RunReport report = shared->LastRunReport();
  EXPECT_EQ(report.runState, state::RunState::Stopped);
  // Still says why it waited, for a caller that tells the user.
  EXPECT_EQ(report.pausedFor, state::AnswerKind::kCheckRequired);
  EXPECT_EQ(report.pagesFailed, 0);
  EXPECT_EQ(form->超级列表框_采集宝贝.RowCount(), rows);
  EXPECT_EQ(form->状态条1.PartText(state::kStatusTask), T("采集已停止！"));
  // Nothing waits any more: a late session is not taken.
  EXPECT_FALSE(shared->runPause.Resume({"cookie2=x", "x"}));
}

// Without a person to wait for (the setting off), such a page counts as failed, as before.
TEST_F(RunPauseTest, WithoutPausingALapsedSessionCountsItsPagesAsFailed) {
  configuration.runSettings.pauseForPerson = false;
  sandbox.SetFaults({.checkEvery = 4});
  const RunOutcome result = Run(kKeywords, "3");
  EXPECT_GT(result.report.pagesFailed, 0);
  EXPECT_EQ(result.report.pauses, 0);
}

}  // namespace
}  // namespace corvane
