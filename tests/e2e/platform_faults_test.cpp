// Whole runs against the sandbox with one keyword meeting a platform fault (the last of three,
// so the good keywords' rows can be compared with a clean run): the run goes on and ends with
// the right end text, the good pages' rows are all there exactly once, the failed pages are
// counted, and nothing hangs.
#include <gtest/gtest.h>

#include <set>

#include "engine/collection_run.h"
#include "sim/sandbox_server.h"
#include "support/temp_dir.h"
#include "text/charset.h"
#include "web/cookie_text.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using text::T;

constexpr const char* kFaultyKeyword = "T恤";

struct RunResult {
  std::vector<ui::ReportList::Row> rows;
  state::RunReport report;
  std::string endText;
  std::string cookies;
};

class PlatformFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox.Start();
    configuration.publisherHost = sandbox.PublisherHost();
    configuration.programDirectory = dir.Path();
    // Short guards, so that the stalled and oversized pages are abandoned quickly.
    configuration.searchStallLimit = 500ms;
    configuration.maxAnswerBytes = 1 << 20;
  }

  RunResult Run(sim::Faults faults) {
    faults.keywords = {kFaultyKeyword};
    sandbox.SetFaults(faults);
    state::MainForm form;
    RunResult result;
    {
      state::SharedState state(configuration);
      const auto session = sandbox.CreateSession();
      state.sessionCookies = session.cookies;
      state.sessionToken = session.token;
      form.编辑框_过滤关键词.SetText("");
      form.编辑框_页数.SetText("2");
      form.编辑框_关键词.SetText(T(std::string("连衣裙\r\n手机壳\r\n") + kFaultyKeyword));
      engine::StartCollection(state, form);
      engine::JoinCollection(state);
      result.report = state.LastRunReport();
      result.cookies = state.sessionCookies;
    }
    sandbox.SetFaults({});
    result.rows = form.超级列表框_采集宝贝.Rows();
    result.endText = form.状态条1.PartText(state::kStatusTask);
    return result;
  }

  testing::TempDir dir;
  sim::SandboxServer sandbox;
  state::Configuration configuration;
};

// The rows' titles, checked to be numbered 1, 2, ... and each there once.
std::vector<std::string> Titles(const std::vector<ui::ReportList::Row>& rows) {
  std::vector<std::string> titles;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    EXPECT_EQ(rows[r][0], std::to_string(r + 1));
    titles.push_back(rows[r][1]);
  }
  EXPECT_EQ(std::set<std::string>(titles.begin(), titles.end()).size(), titles.size());
  return titles;
}

TEST_F(PlatformFaultsTest, AFaultCostsOnlyTheFaultyKeywordsPages) {
  const RunResult clean = Run({});
  ASSERT_EQ(clean.report.pagesFailed, 0);
  const std::vector<std::string> all = Titles(clean.rows);
  // The rows the good keywords brought: those before the faulty keyword's.
  const RunResult noFaultyKeyword = [&] {
    sim::Faults faults;
    faults.failStatus = 500;
    return Run(faults);
  }();
  const std::vector<std::string> good = Titles(noFaultyKeyword.rows);
  ASSERT_LT(good.size(), all.size());
  ASSERT_TRUE(std::equal(good.begin(), good.end(), all.begin()));

  struct Case {
    const char* name;
    sim::Faults faults;
    bool pageFails;
  };
  const std::vector<Case> cases = {
      {"connection reset", {.resetConnection = true}, true},
      {"error status", {.failStatus = 503}, true},
      {"HTML page with status 200", {.nonJsonBody = true}, true},
      {"truncated body", {.truncateBody = true}, true},
      {"answer over the size cap", {.hugeBodyBytes = 4 << 20}, true},
      {"redirect loop", {.redirectLoop = true}, true},
      {"silent connection", {.silent = true}, true},
      {"latency", {.latencyMs = 30}, false},
      {"slow drip", {.dripDelayMs = 2}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult result = Run(c.faults);
    EXPECT_TRUE(result.report.finished);
    if (c.pageFails) {
      // The faulty keyword: page 1 only.
      EXPECT_EQ(result.report.pagesRequested, noFaultyKeyword.report.pagesRequested);
      EXPECT_EQ(result.report.pagesFailed, 1);
      EXPECT_EQ(result.endText, T("全部关键词采集完成，但有1页请求失败！"));
      EXPECT_EQ(Titles(result.rows), good);
    } else {
      EXPECT_EQ(result.report.pagesFailed, 0);
      EXPECT_EQ(result.report.pagesRequested, clean.report.pagesRequested);
      EXPECT_EQ(result.endText, T("全部关键词采集完成！"));
      EXPECT_EQ(Titles(result.rows), all);
    }
  }
}

// Unusual cookies on the answers are merged into the session's cookie text, and the session
// goes on working for the pages after them.
TEST_F(PlatformFaultsTest, UnusualSetCookieLinesKeepTheSession) {
  const std::vector<std::string> all = Titles(Run({}).rows);
  struct Case {
    const char* name;
    sim::CookieFault fault;
    std::function<void(const std::string&)> check;
  };
  const std::vector<Case> cases = {
      {"no attributes", sim::CookieFault::kNoAttributes,
       [](const std::string& cookies) { EXPECT_EQ(web::CookieValue(cookies, "hint"), "1"); }},
      {"deleted", sim::CookieFault::kDeleted,
       // The entry vanishes (a later answer may set it anew), never kept as "deleted".
       [](const std::string& cookies) { EXPECT_NE(web::CookieValue(cookies, "t"), "deleted"); }},
      {"4 KB value", sim::CookieFault::kHugeValue,
       [](const std::string& cookies) {
         EXPECT_EQ(web::CookieValue(cookies, "big"), std::string(4096, 'v'));
       }},
      {"100 cookies", sim::CookieFault::kMany,
       [](const std::string& cookies) {
         for (int i = 0; i < 100; ++i) {
           EXPECT_EQ(web::CookieValue(cookies, "c" + std::to_string(i)), std::to_string(i));
         }
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult result = Run({.cookies = c.fault});
    EXPECT_EQ(result.report.pagesFailed, 0);
    EXPECT_EQ(Titles(result.rows), all);
    EXPECT_TRUE(web::CookieValue(result.cookies, "cookie2"));  // still signed in
    c.check(result.cookies);
  }
}

}  // namespace
}  // namespace corvane
