// Whole collection runs against the sandbox with its fault switches on: a broken answer costs
// only its own page, the run goes on with the next keyword and always ends.
#include <gtest/gtest.h>

#include <chrono>

#include "engine/collection_run.h"
#include "platform/http_transport.h"
#include "sim/sandbox_server.h"
#include "state/page_failure.h"
#include "support/temp_dir.h"
#include "text/charset.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using text::Utf8ToCp936;

class FaultyPlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox.Start();
    configuration.publisherHost = sandbox.PublisherHost();
    configuration.programDirectory = dir.Path();
    configuration.runSettings.retryWait = 10ms;
  }
  void TearDown() override { platform::CloseIdleConnections(); }

  // Runs the keywords 连衣裙 and abc (four pages each with the default filters) to the end.
  std::unique_ptr<state::MainForm> Run() {
    state::RunReport report;
    return Run(report);
  }
  std::unique_ptr<state::MainForm> Run(state::RunReport& report) {
    state::SharedState state(configuration);
    const auto session = sandbox.CreateSession();
    state.sessionCookies = session.cookies;
    state.sessionToken = session.token;
    auto form = std::make_unique<state::MainForm>();
    form->编辑框_过滤关键词.SetText("");
    form->编辑框_关键词.SetText(Utf8ToCp936("连衣裙\r\nabc"));
    form->编辑框_页数.SetText("4");
    engine::StartCollection(state, *form);
    EXPECT_TRUE(platform::WaitForThread(state.workerThreadHandle, 60s));
    engine::JoinCollection(state);
    EXPECT_TRUE(form->按钮_开始采集.IsEnabled());
    report = state.LastRunReport();
    EXPECT_TRUE(report.finished);
    EXPECT_EQ(form->状态条1.PartText(0), engine::RunEndText(report));
    return form;
  }

  testing::TempDir dir;
  sim::SandboxServer sandbox;
  state::Configuration configuration;
};

// A page that fails every try counts once, under the kind of its last answer.
TEST_F(FaultyPlatformTest, EveryBrokenAnswerEndsItsKeywordAfterPageOne) {
  struct Case {
    const char* name;
    sim::Faults faults;
    const char* kind;
  };
  const std::vector<Case> cases = {
      {"connection reset", {.resetConnection = true}, "connection lost"},
      {"error status", {.failStatus = 503}, "busy (HTTP status 503)"},
      {"HTML instead of JSON", {.nonJsonBody = true}, "not JSON"},
      {"truncated body", {.truncateBody = true}, "connection lost"},
  };
  for (const auto& c : cases) {
    sandbox.SetFaults(c.faults);
    const auto before = sandbox.SearchRequestCount();
    state::RunReport report;
    const auto form = Run(report);
    EXPECT_EQ(form->超级列表框_采集宝贝.RowCount(), 0) << c.name;
    // Page 1 of each keyword was asked for, and both failed.
    EXPECT_EQ(report.pagesRequested, 2) << c.name;
    EXPECT_EQ(report.pagesFailed, 2) << c.name;
    EXPECT_EQ(form->状态条1.PartText(0), Utf8ToCp936("全部关键词采集完成，但有2页请求失败！"))
        << c.name;
    EXPECT_EQ(state::FailureCountsText(report.failures), std::string("2 ") + c.kind) << c.name;
    EXPECT_EQ(report.retries, 4) << c.name;
    // Without a page count only page 1 of each keyword is asked for, three times (a reset
    // connection may be retried once more by the transport).
    EXPECT_GE(sandbox.SearchRequestCount() - before, 6u) << c.name;
    EXPECT_LE(sandbox.SearchRequestCount() - before, 12u) << c.name;
  }
}

TEST_F(FaultyPlatformTest, SomeBrokenAnswersCostOnlyTheirOwnRows) {
  state::RunReport healthyReport;
  const auto healthyForm = Run(healthyReport);
  const auto healthy = healthyForm->超级列表框_采集宝贝.RowCount();
  EXPECT_EQ(healthyReport.pagesFailed, 0);
  EXPECT_EQ(healthyReport.retries, 0);
  sandbox.SetFaults({.failStatus = 500, .faultEvery = 3});
  // Asked again, a page that failed once is answered: the rows are those of a healthy run.
  state::RunReport retried;
  const auto recovered = Run(retried);
  EXPECT_EQ(retried.pagesFailed, 0);
  EXPECT_GT(retried.retries, 0);
  EXPECT_EQ(recovered->超级列表框_采集宝贝.Rows(), healthyForm->超级列表框_采集宝贝.Rows());
  // Asked once, a failed page costs its own rows only.
  configuration.runSettings.retries = 0;
  state::RunReport report;
  const auto form = Run(report);
  EXPECT_GT(report.pagesFailed, 0);
  EXPECT_LT(report.pagesFailed, report.pagesRequested);
  EXPECT_GT(form->超级列表框_采集宝贝.RowCount(), 0);
  EXPECT_LT(form->超级列表框_采集宝贝.RowCount(), healthy);
  const auto rows = form->超级列表框_采集宝贝.Rows();
  for (std::size_t r = 0; r < rows.size(); ++r) EXPECT_EQ(rows[r][0], std::to_string(r + 1));
}

TEST_F(FaultyPlatformTest, SlowAndHugeAnswersStillArrive) {
  const auto healthy = Run()->超级列表框_采集宝贝.RowCount();
  sandbox.SetFaults({.latencyMs = 30});
  EXPECT_EQ(Run()->超级列表框_采集宝贝.RowCount(), healthy);
  // A several-megabyte page repeats its items: the repeats are left out.
  sandbox.SetFaults({.hugeBodyBytes = 4 << 20});
  EXPECT_EQ(Run()->超级列表框_采集宝贝.RowCount(), healthy);
}

}  // namespace
}  // namespace corvane
