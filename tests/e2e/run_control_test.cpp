// Collection runs over real loopback HTTP against a platform whose answer depends on the
// keyword: what a run counts and says for each kind of failure, the stall guard and the size
// cap, stopping a run (also while the server is silent), the click in the gap between a run's
// enabling the start button and its last status text, and tearing everything down mid-run.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/collection_run.h"
#include "sim/sandbox_server.h"
#include "state/page_failure.h"
#include "support/answer_builder.h"
#include "support/gate.h"
#include "support/loopback.h"
#include "support/sandbox_run.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "text/charset.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using text::T;

constexpr auto kBound = 30s;

// The platform's answers, by keyword. Every keyword's pages bring items of their own.
void AnswerSearch(const httplib::Request& request, httplib::Response& response,
                  testing::Gate& release) {
  const std::string q = request.get_param_value("q");
  const int page = std::atoi(request.get_param_value("toPage").c_str());
  const auto json = [&](const std::string& body) {
    response.set_content(body, "application/json");
  };
  if (q == "html") {
    response.set_content("<html><body>Please slide to verify</body></html>", "text/html");
  } else if (q == "nologin") {
    json(R"({"data":{"head":{"status":"NOT_LOGIN"},"paginator":null,"pageList":null},)"
         R"("info":{"message":"nologin","ok":false},"ok":false,"invalidKey":null})");
  } else if (q == "busy") {
    response.status = 500;
    json(R"({"data":null,"info":{"message":"system busy","ok":false},"ok":false})");
  } else if (q == "noresult") {
    json(R"({"data":{"head":{"status":"NORESULT"},"paginator":null,"pageList":null},)"
         R"("info":{"message":null,"ok":true},"ok":true,"invalidKey":null})");
  } else if (q == "silent" || q == "stall") {
    release.Wait(kBound);  // accepted, never answered (until the test ends)
  } else if (q == "huge") {
    json(testing::AnswerJson(testing::DistinctItems(200, 900000), "1"));  // about 200 KB
  } else if (q == "endless") {
    // A JSON answer that never ends, sent as fast as the client takes it.
    const auto chunk = std::make_shared<std::string>(64 << 10, ' ');
    response.set_chunked_content_provider(
        "application/json", [chunk, started = false](std::size_t, httplib::DataSink& sink) mutable {
          if (!started) {
            started = true;
            return sink.write("{\"data\":{\"pageList\":[", 22);
          }
          return sink.write(chunk->data(), chunk->size());
        });
  } else {
    const int first = static_cast<int>(std::hash<std::string>()(q) % 1000) * 1000 + page * 10;
    json(testing::AnswerJson(testing::DistinctItems(3, first), "2"));
  }
}

class RunControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.server().Get("/items/search.json",
                        [this](const httplib::Request& request, httplib::Response& response) {
                          AnswerSearch(request, response, release);
                        });
    server.Start();
    configuration.publisherHost = "127.0.0.1:" + std::to_string(server.port());
    configuration.programDirectory = dir.Path();
    configuration.runSettings.retryWait = 10ms;
    form.编辑框_过滤关键词.SetText("");
    form.编辑框_页数.SetText("2");
  }

  // Never leaves a live worker behind, whatever assertion failed.
  void TearDown() override {
    release.Open();
    state.reset();
    server.Stop();
  }

  state::SharedState& State() {
    if (!state) state = std::make_unique<state::SharedState>(configuration);
    return *state;
  }

  void Start(const std::string& keywordLines) {
    form.编辑框_关键词.SetText(T(keywordLines));
    engine::StartCollection(State(), form);
    ASSERT_TRUE(state->workerThreadHandle);
  }

  // Runs to the end and gives the run's report.
  state::RunReport Run(const std::string& keywordLines) {
    Start(keywordLines);
    engine::JoinCollection(*state);
    return state->LastRunReport();
  }

  std::size_t RequestsFor(const std::string& keyword) const {
    std::size_t count = 0;
    for (const auto& request : server.Requests()) {
      if (request.target.find("q=" + keyword + "&") != std::string::npos) ++count;
    }
    return count;
  }

  testing::TempDir dir;
  testing::Gate release;
  testing::LoopbackServer server;
  state::Configuration configuration;
  state::MainForm form;
  std::unique_ptr<state::SharedState> state;  // after the form: it goes first, joining the run
};

// Each failure kind is counted once (however often its page was asked), the next keyword's
// pages still arrive, and the end text names the failures; an empty result is not a failure.
TEST_F(RunControlTest, EveryKindOfFailedPageIsCountedAndNamed) {
  struct Case {
    std::string keyword;
    int failed;
    int failedForSession;
    const char* endText;
    const char* kinds;
    std::size_t requests;  // for the keyword: a failed page is asked three times
  };
  const std::vector<Case> cases = {
      {"html", 1, 0, "全部关键词采集完成，但有1页请求失败！", "1 not JSON", 3},
      {"busy", 1, 0, "全部关键词采集完成，但有1页请求失败！", "1 HTTP status 500", 3},
      {"nologin", 1, 1, "全部关键词采集完成，但登录已失效，有1页未取到！", "1 signed out", 1},
      {"noresult", 0, 0, "全部关键词采集完成！", "", 1},
  };
  for (const auto& c : cases) {
    const state::RunReport report = Run(c.keyword + "\r\ngood");
    EXPECT_TRUE(report.finished) << c.keyword;
    EXPECT_FALSE(report.stopped) << c.keyword;
    EXPECT_EQ(report.pagesRequested, 3) << c.keyword;  // page 1 of the keyword, 2 of "good"
    EXPECT_EQ(report.pagesFailed, c.failed) << c.keyword;
    EXPECT_EQ(report.pagesFailedForSession, c.failedForSession) << c.keyword;
    EXPECT_EQ(form.超级列表框_采集宝贝.RowCount(), 6) << c.keyword;
    EXPECT_EQ(form.状态条1.PartText(state::kStatusTask), T(c.endText)) << c.keyword;
    EXPECT_EQ(state::FailureCountsText(report.failures), c.kinds) << c.keyword;
    EXPECT_EQ(RequestsFor(c.keyword), c.requests) << c.keyword;
    EXPECT_TRUE(form.按钮_开始采集.IsEnabled());
  }
}

TEST_F(RunControlTest, ARefusedConnectionFailsEveryPage) {
  testing::RefusingPort refusing;
  configuration.publisherHost = "127.0.0.1:" + std::to_string(refusing.port());
  const state::RunReport report = Run("a\r\nb");
  EXPECT_EQ(report.pagesRequested, 2);
  EXPECT_EQ(report.pagesFailed, 2);
  EXPECT_EQ(state::FailureCountsText(report.failures), "2 no connection");
  EXPECT_EQ(form.状态条1.PartText(state::kStatusTask), T("全部关键词采集完成，但有2页请求失败！"));
}

// A page that never comes and a page too big to hold each cost only themselves.
TEST_F(RunControlTest, StalledAndOversizedAnswersAreAbandoned) {
  configuration.runSettings.searchStallLimit = 300ms;
  configuration.maxAnswerBytes = 64 << 10;
  const state::RunReport report = Run("stall\r\nhuge\r\ngood");
  EXPECT_EQ(report.pagesRequested, 4);
  EXPECT_EQ(report.pagesFailed, 2);
  EXPECT_EQ(state::FailureCountsText(report.failures), "1 stalled, 1 over the size cap");
  EXPECT_EQ(form.超级列表框_采集宝贝.RowCount(), 6);
  EXPECT_EQ(RequestsFor("good"), 2u);
  EXPECT_EQ(form.状态条1.PartText(state::kStatusTask), T("全部关键词采集完成，但有2页请求失败！"));
}

long PeakResidentKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

// An answer that never ends is cut off at the cap: the page fails, the run goes on, and memory
// grows by no more than the cap allows.
TEST_F(RunControlTest, AnEndlessAnswerIsCutAtTheCapAndCostsNoMemory) {
  configuration.maxAnswerBytes = 4 << 20;
  // One try: each further try is cut at the cap the same way, but under AddressSanitizer the
  // memory a try frees is held back in quarantine, so the figure would count every try.
  configuration.runSettings.retries = 0;
  const long before = PeakResidentKb();
  const state::RunReport report = Run("endless\r\ngood");
  EXPECT_EQ(report.pagesRequested, 3);
  EXPECT_EQ(report.pagesFailed, 1);
  EXPECT_EQ(form.超级列表框_采集宝贝.RowCount(), 6);
  EXPECT_LT(PeakResidentKb() - before, 64 << 10);  // kB: 64 MB
}

TEST_F(RunControlTest, AStopAbortsASilentTransferAtOnce) {
  Start("silent\r\ngood");
  ASSERT_TRUE(testing::WaitUntil([&] { return RequestsFor("silent") == 1; }));
  const auto stopped = Clock::now();
  engine::StopCollection(*state);
  engine::JoinCollection(*state);
  // The stall guard would take 60 s; the stop takes milliseconds (a generous bound here).
  EXPECT_LT(Clock::now() - stopped, 500ms);
  const state::RunReport report = state->LastRunReport();
  EXPECT_TRUE(report.stopped);
  EXPECT_TRUE(report.finished);
  EXPECT_EQ(report.pagesFailed, 0);  // the aborted page is the stop's, not a failure
  EXPECT_EQ(RequestsFor("good"), 0u);
  EXPECT_TRUE(form.按钮_开始采集.IsEnabled());
  EXPECT_EQ(form.状态条1.PartText(state::kStatusTask), T("采集已停止！"));
}

// A stop between pages keeps every row collected so far, and the next run starts afresh.
TEST_F(RunControlTest, AStopBetweenPagesKeepsTheRows) {
  // Stop as soon as the first page's rows are in the list: the worker sees it before page 2.
  ui::Subscription stopper =
      form.超级列表框_采集宝贝.ListChanged().Subscribe([this](const ui::ReportListChange& change) {
        if (change.kind == ui::ReportListChange::Kind::RowsAppended) engine::StopCollection(*state);
      });
  const state::RunReport report = Run("a\r\nb");
  stopper.Reset();
  EXPECT_TRUE(report.stopped);
  EXPECT_EQ(report.pagesRequested, 1);
  EXPECT_EQ(form.超级列表框_采集宝贝.RowCount(), 3);
  EXPECT_EQ(form.状态条1.PartText(state::kStatusTask), T("采集已停止！"));

  const state::RunReport next = Run("a\r\nb");
  EXPECT_FALSE(next.stopped);
  EXPECT_EQ(next.pagesRequested, 4);
  EXPECT_EQ(form.超级列表框_采集宝贝.RowCount(), 12);
}

// One page of rows is one change of the list, and the list follows its last row.
TEST_F(RunControlTest, OnePageIsOneChangeOfTheList) {
  std::mutex mutex;
  std::vector<ui::ReportListChange> heard;
  const ui::Subscription subscription =
      form.超级列表框_采集宝贝.ListChanged().Subscribe([&](const ui::ReportListChange& change) {
        std::lock_guard lock(mutex);
        heard.push_back(change);
      });
  Run("a\r\nb");
  std::lock_guard lock(mutex);
  using Kind = ui::ReportListChange::Kind;
  std::vector<std::pair<Kind, int>> kinds;
  for (const auto& change : heard) {
    kinds.emplace_back(change.kind, change.kind == Kind::ScrolledTo ? change.row : change.count);
  }
  const std::vector<std::pair<Kind, int>> expected = {
      {Kind::AllRowsDeleted, 0}, {Kind::RowsAppended, 3}, {Kind::ScrolledTo, 2},
      {Kind::RowsAppended, 3},   {Kind::ScrolledTo, 5},   {Kind::RowsAppended, 3},
      {Kind::ScrolledTo, 8},     {Kind::RowsAppended, 3}, {Kind::ScrolledTo, 11}};
  EXPECT_EQ(kinds, expected);
}

// The worker enables the button just before its last status text. A click in that gap waits
// for the old worker, so its end text never lands in the middle of the new run.
TEST_F(RunControlTest, AClickInTheGapWaitsForTheOldWorker) {
  form.按钮_开始采集.SetClickHandler([this] { engine::StartCollection(State(), form); });
  testing::Gate inGap, leaveGap;
  std::atomic<int> enabledCount{0};
  ui::Subscription holder = form.按钮_开始采集.Changed().Subscribe([&](const ui::ControlChanged&) {
    // The first run's worker, right after enabling the button: held in the gap (its
    // subscription ended first, so the click's own notification does not wait for it).
    if (form.按钮_开始采集.IsEnabled() && enabledCount++ == 0) {
      holder.Reset();
      inGap.Open();
      leaveGap.Wait(kBound);
    }
  });
  std::mutex mutex;
  std::vector<std::string> part0;
  const ui::Subscription recorder = form.状态条1.PartChanged().Subscribe([&](int part) {
    if (part != state::kStatusTask) return;
    std::lock_guard lock(mutex);
    part0.push_back(form.状态条1.PartText(part));
  });

  Start("a");
  ASSERT_TRUE(inGap.Wait(kBound));
  testing::Gate clicked;
  std::thread clicker([&] {
    form.按钮_开始采集.Click();
    clicked.Open();
  });
  // The click is taken, but the new run waits while the old worker is still in the gap.
  EXPECT_TRUE(testing::WaitUntil([&] { return !form.按钮_开始采集.IsEnabled(); }));
  EXPECT_FALSE(clicked.Wait(200ms));
  leaveGap.Open();
  clicker.join();
  engine::JoinCollection(*state);
  holder.Reset();

  std::lock_guard lock(mutex);
  const std::string progress = T("正在采集[联盟采集]任务的第[1]个关键词：a");
  const std::string done = T("全部关键词采集完成！");
  EXPECT_EQ(part0, (std::vector<std::string>{progress, done, progress, done}));
  EXPECT_TRUE(form.按钮_开始采集.IsEnabled());
}

// Destroying the shared state during a busy run stops and joins the worker first; nothing
// touches the state or the form afterwards (the sanitizer stages check this).
using RunShutdown = testing::SandboxRunTest;

TEST_F(RunShutdown, DestroyingTheStateMidRunIsClean) {
  sandbox.SetFaults({.latencyMs = 5});
  auto form = Form("连衣裙\r\nT恤\r\n手机壳\r\nabc", "20");
  auto shared = SignedInState();
  engine::StartCollection(*shared, *form);
  ASSERT_TRUE(testing::WaitUntil([&] { return form->超级列表框_采集宝贝.RowCount() > 0; }));
  const auto closing = Clock::now();
  shared.reset();
  EXPECT_LT(Clock::now() - closing, 2s);
  EXPECT_EQ(form->状态条1.PartText(state::kStatusTask), T("采集已停止！"));
  form.reset();
}

}  // namespace
}  // namespace corvane
