// Whole runs against the sandbox with one keyword meeting a platform fault (the last of three,
// so the good keywords' rows can be compared with a clean run): the run goes on and ends with
// the right end text, the good pages' rows are all there exactly once, the failed pages are
// counted, and nothing hangs.
#include <gtest/gtest.h>

#include <set>

#include "state/page_failure.h"
#include "support/sandbox_run.h"
#include "text/charset.h"
#include "web/cookie_text.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using testing::RunOutcome;
using text::T;

constexpr const char* kFaultyKeyword = "T恤";

class PlatformFaultsTest : public testing::SandboxRunTest {
 protected:
  void SetUp() override {
    SandboxRunTest::SetUp();
    // Short guards, so that the stalled and oversized pages are abandoned quickly.
    configuration.runSettings.searchStallLimit = 500ms;
    configuration.maxAnswerBytes = 1 << 20;
    // A failed page is asked again after a short wait, so a faulty keyword costs little time.
    configuration.runSettings.retryWait = 10ms;
  }

  // Two pages of three keywords, the faults only on the last one's searches.
  RunOutcome Run(sim::Faults faults) {
    faults.keywords = {kFaultyKeyword};
    return RunWith(faults);
  }
  RunOutcome RunWith(const sim::Faults& faults) {
    sandbox.SetFaults(faults);
    const auto before = sandbox.SearchRequestCount();
    RunOutcome result =
        SandboxRunTest::Run(std::string("连衣裙\r\n手机壳\r\n") + kFaultyKeyword, "2");
    searchesSent = sandbox.SearchRequestCount() - before;
    sandbox.SetFaults({});
    return result;
  }

  std::uint64_t searchesSent = 0;  // by the last run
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
  const RunOutcome clean = Run({});
  ASSERT_EQ(clean.report.pagesFailed, 0);
  const std::vector<std::string> all = Titles(clean.rows);
  // The rows the good keywords brought: those before the faulty keyword's.
  const RunOutcome noFaultyKeyword = [&] {
    sim::Faults faults;
    faults.failStatus = 500;
    return Run(faults);
  }();
  const std::vector<std::string> good = Titles(noFaultyKeyword.rows);
  ASSERT_LT(good.size(), all.size());
  ASSERT_TRUE(std::equal(good.begin(), good.end(), all.begin()));

  constexpr int kAnyResends = -1;  // a redirect loop is followed a number of times
  struct Case {
    const char* name;
    sim::Faults faults;
    bool pageFails;
    // Searches the run may send beyond its pages and their retries: the transport sends a
    // request again once when its reused connection was closed under it.
    int resends;
    const char* kind;        // how the failed page is named
    bool askedAgain = true;  // a failed page is asked again unless retrying cannot help
  };
  const std::vector<Case> cases = {
      {"connection reset", {.resetConnection = true}, true, 3, "connection lost"},
      {"error status", {.failStatus = 503}, true, 0, "busy (HTTP status 503)"},
      {"HTML page with status 200", {.nonJsonBody = true}, true, 0, "not JSON"},
      {"truncated body", {.truncateBody = true}, true, 0, "connection lost"},
      {"answer over the size cap", {.hugeBodyBytes = 4 << 20}, true, 0, "over the size cap", false},
      {"redirect loop", {.redirectLoop = true}, true, kAnyResends, "too many redirects"},
      {"silent connection", {.silent = true}, true, 0, "stalled"},
      {"latency", {.latencyMs = 30}, false, 0, ""},
      {"slow drip", {.dripDelayMs = 2}, false, 0, ""},
      // Such a page repeats its items: the repeats are left out.
      {"large answer under the size cap", {.hugeBodyBytes = 512 << 10}, false, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RunOutcome result = Run(c.faults);
    // A failed page is asked for once and then again for each retry.
    const auto pages = static_cast<std::uint64_t>(result.report.pagesRequested) +
                       static_cast<std::uint64_t>(result.report.retries);
    EXPECT_EQ(result.report.retries,
              c.pageFails && c.askedAgain ? configuration.runSettings.retries : 0);
    EXPECT_GE(searchesSent, pages);
    if (c.resends != kAnyResends) {
      EXPECT_LE(searchesSent, pages + c.resends);
    }
    if (c.pageFails) {
      // The faulty keyword: page 1 only.
      EXPECT_EQ(result.report.pagesRequested, noFaultyKeyword.report.pagesRequested);
      EXPECT_EQ(result.report.pagesFailed, 1);
      // Counted once, under the kind of its last try.
      EXPECT_EQ(state::FailureCountsText(result.report.failures), std::string("1 ") + c.kind);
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
    const RunOutcome result = Run({.cookies = c.fault});
    EXPECT_EQ(result.report.pagesFailed, 0);
    EXPECT_EQ(Titles(result.rows), all);
    EXPECT_TRUE(web::CookieValue(result.cookies, "cookie2"));  // still signed in
    c.check(result.cookies);
  }
}

// Faults on every third search, whichever the keyword: asked again, every page is answered and
// the rows are a healthy run's; asked once, only the failed pages' rows are missing, and the rows
// that came are numbered without gaps.
TEST_F(PlatformFaultsTest, FaultsOnAnyKeywordCostOnlyTheirOwnRows) {
  const RunOutcome healthy = RunWith({});
  ASSERT_EQ(healthy.report.pagesFailed, 0);
  EXPECT_EQ(healthy.report.retries, 0);
  const RunOutcome recovered = RunWith({.failStatus = 500, .faultEvery = 3});
  EXPECT_EQ(recovered.report.pagesFailed, 0);
  EXPECT_GT(recovered.report.retries, 0);
  EXPECT_EQ(recovered.rows, healthy.rows);

  configuration.runSettings.retries = 0;
  const RunOutcome result = RunWith({.failStatus = 500, .faultEvery = 3});
  EXPECT_GT(result.report.pagesFailed, 0);
  EXPECT_LT(result.report.pagesFailed, result.report.pagesRequested);
  EXPECT_GT(result.rows.size(), 0u);
  EXPECT_LT(result.rows.size(), healthy.rows.size());
  Titles(result.rows);
}

}  // namespace
}  // namespace corvane
