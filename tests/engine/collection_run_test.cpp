/*
 * Drives whole collection runs through StartCollection and JoinCollection against a
 * ScriptedTransport. The transport answers each search from a map of page counts per keyword and
 * gives each page fixed items. Under one mutex, the fixture records the run report at every
 * request, the report at every task status text, and every status bar text by part, so tests can
 * check what a reader sees in the middle of a run. The tests cover how the keyword box is split,
 * how the page plan comes from the page box and page 1's answer, the status texts, the keyword
 * file, a worker that fails to start, the button, stops, and rows read on the UI thread while
 * pages arrive.
 */
#include "engine/collection_run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <thread>

#include "platform/files.h"
#include "support/answer_builder.h"
#include "support/scripted_transport.h"
#include "support/temp_dir.h"
#include "text/charset.h"
#include "web/encoding.h"

namespace corvane::engine {
namespace {

using namespace std::chrono_literals;
using text::Utf8ToCp936;

// Looks for "?key=" if present, otherwise "&key=", so a key never matches the tail of another
// parameter's name. Returns "<absent>" when missing, so a missing parameter never equals a real
// value. The value runs to the next '&', or to the end when find gives npos, because substr clamps
// the length. Example: "/s?q=a&toPage=2" with key "toPage" gives the marker "&toPage=" and the
// value "2".
std::string QueryValue(const std::string& url, const std::string& key) {
  const std::string marker =
      (url.find("?" + key + "=") != std::string::npos ? "?" : "&") + key + "=";
  const auto start = url.find(marker);
  if (start == std::string::npos) return "<absent>";
  const auto begin = start + marker.size();
  return url.substr(begin, url.find('&', begin) - begin);
}

// A run against a scripted platform: every keyword has a page count (as the answers report
// it) and every page brings `itemsPerPage` new items.
class CollectionRunTest : public ::testing::Test {
 protected:
  // The keyword file is written into programDirectory, so each test gets its own temporary
  // directory.
  CollectionRunTest() {
    configuration.programDirectory = dir.Path();
    // Runs on the worker. It snapshots the report first, then calls onRequest, which may stop the
    // run, and only then builds the answer. A keyword missing from pagesByKeyword gets an answer
    // with no page count.
    transport = std::make_shared<testing::ScriptedTransport>([this](const auto& request) {
      {
        std::lock_guard lock(statusMutex);
        reportsAtRequest.push_back(state->LastRunReport());
      }
      if (onRequest) onRequest();
      const std::string page = QueryValue(request.url, "toPage");
      const std::string q = QueryValue(request.url, "q");
      const auto pages = pagesByKeyword.find(q);
      const std::string reported = pages == pagesByKeyword.end() ? "" : pages->second;
      // The same keyword and page always bring the same items.
      const int first = static_cast<int>(std::hash<std::string>()(q + "/" + page) % 100000) * 50;
      return testing::ScriptedAnswer{
          testing::AnswerJson(testing::DistinctItems(itemsPerPage, first), reported), ""};
    });
    state = std::make_unique<state::SharedState>(configuration, transport);
    form.编辑框_过滤关键词.SetText("");
    // Fires on whichever thread changes the status bar, hence the mutex. A task text also
    // snapshots the report, so a test can check what a reader woken by that text finds.
    statusSubscription = form.状态条1.PartChanged().Subscribe([this](int part) {
      std::lock_guard lock(statusMutex);
      statusTexts[part].push_back(form.状态条1.PartText(part));
      if (part == state::kStatusTask) reportsAtTaskText.push_back(state->LastRunReport());
    });
  }

  // Whatever assertion failed, no worker outlives the form it works on.
  void TearDown() override {
    // Stop comes before join, so a worker still paging ends instead of making the join wait for
    // the whole run.
    StopCollection(*state);
    JoinCollection(*state);
  }

  // With a worker that failed to start, the handle is empty and there is nothing to wait for or
  // join.
  void Run(const WorkerThread& worker = WorkerThread()) {
    StartCollection(*state, form, worker);
    if (state->workerThreadHandle) {
      ASSERT_TRUE(platform::WaitForThread(state->workerThreadHandle, 60s));
      JoinCollection(*state);
    }
  }

  // Returns a copy made under the lock, so the caller can read it while the worker goes on
  // appending.
  std::vector<std::string> Status(int part) {
    std::lock_guard lock(statusMutex);
    return statusTexts[part];
  }

  // (q value, toPage value) of every request, in order.
  std::vector<std::pair<std::string, std::string>> Requests() {
    std::vector<std::pair<std::string, std::string>> seen;
    for (const auto& request : transport->Requests()) {
      seen.emplace_back(QueryValue(request.url, "q"), QueryValue(request.url, "toPage"));
    }
    return seen;
  }

  testing::TempDir dir;
  state::Configuration configuration;
  std::shared_ptr<testing::ScriptedTransport> transport;
  // Keyed by the q value exactly as it appears in the URL. A keyword missing from the map is
  // answered without a page count.
  std::map<std::string, std::string> pagesByKeyword;  // by encoded keyword
  int itemsPerPage = 3;
  std::unique_ptr<state::SharedState> state;
  state::MainForm form;
  std::mutex statusMutex;
  std::map<int, std::vector<std::string>> statusTexts;
  std::vector<state::RunReport> reportsAtRequest;   // guarded by statusMutex
  std::vector<state::RunReport> reportsAtTaskText;  // guarded by statusMutex
  std::function<void()> onRequest;                  // on the worker, before each answer
  ui::Subscription statusSubscription;
};

// An empty box still ends as a run: old rows are cleared, the button comes back, the end text
// shows, and the keyword file is written empty.
TEST_F(CollectionRunTest, AnEmptyKeywordBoxMakesNoRequest) {
  form.编辑框_关键词.SetText("");
  form.超级列表框_采集宝贝.AppendRow("old");
  Run();
  EXPECT_TRUE(transport->Requests().empty());
  EXPECT_EQ(form.超级列表框_采集宝贝.RowCount(), 0);
  EXPECT_TRUE(form.按钮_开始采集.IsEnabled());
  EXPECT_EQ(form.状态条1.PartText(0), Utf8ToCp936("全部关键词采集完成！"));
  EXPECT_EQ(platform::ReadWholeFile(dir.Path() / kKeywordFileName), "");
}

// Only CRLF splits the box. Each keyword brings one progress text on part 0, and the end text
// follows. The page box is empty, so each keyword asks one page.
TEST_F(CollectionRunTest, KeywordsAreTheLinesOfTheBox) {
  struct Case {
    std::string box;
    std::vector<std::string> keywords;
  };
  const std::vector<Case> cases = {
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\r\n", {"a"}},
      {" a \nb\r", {" a \nb\r"}},  // lone LF and CR are part of the keyword, blanks are kept
      {"连衣裙\r\nT恤", {"连衣裙", "T恤"}},
  };
  form.编辑框_页数.SetText("");
  for (const auto& c : cases) {
    statusTexts.clear();
    // The transport keeps requests across cases, so each case counts from what was there before
    // it.
    const std::size_t before = transport->Requests().size();
    form.编辑框_关键词.SetText(Utf8ToCp936(c.box));
    Run();
    const auto requests = Requests();
    ASSERT_EQ(requests.size() - before, c.keywords.size()) << c.box;
    const auto progress = Status(0);
    ASSERT_EQ(progress.size(), c.keywords.size() + 1);
    for (std::size_t i = 0; i < c.keywords.size(); ++i) {
      const std::string keyword = Utf8ToCp936(c.keywords[i]);
      // The q parameter is the CP936 keyword run through UrlEncode with both flags set, compared
      // byte for byte.
      EXPECT_EQ(requests[before + i].first, web::UrlEncode(keyword, true, true));
      EXPECT_EQ(progress[i],
                Utf8ToCp936("正在采集[联盟采集]任务的第[" + std::to_string(i + 1) + "]个关键词：") +
                    keyword);
    }
    EXPECT_EQ(progress.back(), Utf8ToCp936("全部关键词采集完成！"));
  }
}

// The plan is the page box limited by the count in page 1's answer: "3" with 10 gives 3, "3" with
// 2 gives 2. An empty, zero, negative or non-numeric box gives 1, as does an answer with no count.
// "2abc" gives 2. Pages are always asked from 1 upward in order.
TEST_F(CollectionRunTest, ThePagePlanFollowsThePageBoxAndTheFirstAnswer) {
  struct Case {
    std::string pageBox;
    std::string reportedPages;  // empty: the answer has no page count
    int expectedPages;
  };
  const std::vector<Case> cases = {
      {"", "10", 1},   {"3", "10", 3},   {"3", "2", 2}, {"3", "3", 3},    {"0", "10", 1},
      {"-2", "10", 1}, {"abc", "10", 1}, {"3", "", 1},  {"2abc", "9", 2}, {"\xA3\xB2", "9", 2},
  };
  form.编辑框_关键词.SetText("k");
  for (const auto& c : cases) {
    pagesByKeyword["k"] = c.reportedPages;
    form.编辑框_页数.SetText(c.pageBox);
    const std::size_t before = transport->Requests().size();
    Run();
    const auto requests = Requests();
    ASSERT_EQ(requests.size() - before, static_cast<std::size_t>(c.expectedPages))
        << "page box " << c.pageBox << ", answer " << c.reportedPages;
    for (int p = 0; p < c.expectedPages; ++p) {
      EXPECT_EQ(requests[before + p].second, std::to_string(p + 1));
    }
  }
}

// Page 1 reports 8 and every later page reports 1. All 4 planned pages are still asked, while
// totalPagesText ends with the last answer's "1".
TEST_F(CollectionRunTest, ThePlanIsFixedAfterTheFirstPage) {
  // Every answer but the first reports a single page; the plan made from page 1 holds.
  auto shrinking = std::make_shared<testing::ScriptedTransport>([](const auto& request) {
    const bool first = QueryValue(request.url, "toPage") == "1";
    return testing::ScriptedAnswer{
        testing::AnswerJson(testing::DistinctItems(1, std::stoi(QueryValue(request.url, "toPage"))),
                            first ? "8" : "1"),
        ""};
  });
  state = std::make_unique<state::SharedState>(configuration, shrinking);
  form.编辑框_关键词.SetText("k");
  form.编辑框_页数.SetText("4");
  Run();
  EXPECT_EQ(shrinking->Requests().size(), 4u);
  EXPECT_EQ(state->totalPagesText, "1");
}

TEST_F(CollectionRunTest, ProgressAndCountTexts) {
  itemsPerPage = 40;
  form.编辑框_关键词.SetText(Utf8ToCp936("连衣裙"));
  form.编辑框_页数.SetText("");
  Run();
  EXPECT_EQ(Status(0).front(), Utf8ToCp936("正在采集[联盟采集]任务的第[1]个关键词：连衣裙"));
  // After the request and once more when the keyword ends.
  EXPECT_EQ(Status(1), std::vector<std::string>(2, Utf8ToCp936("共采集到：40件宝贝")));
}

// Two keywords with one page of 3 items each give 6 rows. The second run must replace these rows,
// and the mirror in resultColumns, rather than add to them.
TEST_F(CollectionRunTest, ASecondRunCollectsTheSameItemsAgain) {
  form.编辑框_关键词.SetText("a\r\nb");
  form.编辑框_页数.SetText("");
  Run();
  const auto first = form.超级列表框_采集宝贝.Rows();
  ASSERT_EQ(first.size(), 6u);
  Run();
  EXPECT_EQ(form.超级列表框_采集宝贝.Rows(), first);
  EXPECT_EQ(state->resultColumns[6].size(), 6u);
}

TEST_F(CollectionRunTest, TheKeywordFileHoldsTheBoxByteForByte) {
  // The file must keep the spaces, the CRLFs and the trailing blank line as they are in the box.
  const std::string box = Utf8ToCp936("连衣裙\r\n T恤 \r\n\r\n");
  form.编辑框_关键词.SetText(box);
  form.编辑框_页数.SetText("");
  Run();
  EXPECT_EQ(platform::ReadWholeFile(dir.Path() / kKeywordFileName), box);
}

TEST_F(CollectionRunTest, AnUnwritableKeywordFileDoesNotStopTheRun) {
  // The directory does not exist, so writing the keyword file fails, yet the 3 rows of keyword "a"
  // still arrive.
  configuration.programDirectory = dir.Path() / "missing";
  state = std::make_unique<state::SharedState>(configuration, transport);
  form.编辑框_关键词.SetText("a");
  form.编辑框_页数.SetText("");
  Run();
  EXPECT_EQ(form.超级列表框_采集宝贝.RowCount(), 3);
}

// Leaves the handle empty and starts nothing. StartCollection must then give back the button, show
// the failure text and keep the state NotStarted.
class FailingWorker : public WorkerThread {
 public:
  void Create(platform::ThreadRoutine, std::uintptr_t, platform::ThreadHandle& handle, bool, bool,
              std::uint32_t*) const override {
    handle.reset();
  }
};

TEST_F(CollectionRunTest, AWorkerThatCannotStartGivesTheButtonBack) {
  form.编辑框_关键词.SetText("a");
  Run(FailingWorker());
  EXPECT_TRUE(form.按钮_开始采集.IsEnabled());
  EXPECT_EQ(form.状态条1.PartText(0), Utf8ToCp936("启动采集失败！"));
  EXPECT_TRUE(transport->Requests().empty());
  EXPECT_EQ(state->LastRunReport().runState, state::RunState::NotStarted);
}

TEST_F(CollectionRunTest, TheButtonStaysDisabledWhileTheRunGoes) {
  std::atomic<bool> enabledDuringRun = false;
  // Checked on the worker at every request, so a button enabled at any point of the run is caught.
  auto watching = std::make_shared<testing::ScriptedTransport>([&](const auto&) {
    if (form.按钮_开始采集.IsEnabled()) enabledDuringRun = true;
    return testing::ScriptedAnswer{testing::AnswerJson(testing::DistinctItems(1), "1"), ""};
  });
  state = std::make_unique<state::SharedState>(configuration, watching);
  form.编辑框_关键词.SetText("a\r\nb");
  Run();
  EXPECT_FALSE(enabledDuringRun);
  EXPECT_TRUE(form.按钮_开始采集.IsEnabled());
}

// Where the run is, as a reader sees it: at every request the report names the keyword and the
// page being asked, and the plan's last page from the keyword's second request on (page 1's
// answer fixes it); a reader woken by a keyword's status text already sees that keyword.
TEST_F(CollectionRunTest, TheReportSaysWhichKeywordAndPageAreAsked) {
  // The report expected at one request. In the first case below the page box is 3 and "a" reports
  // 2. The second request therefore shows page 2 with lastPage 2 and 1 page done. For "b", which
  // reports 10, lastPage is min(3, 10) = 3.
  struct Asked {
    int keyword;
    long long page, lastPage, pagesDone;
  };
  struct Case {
    std::string name, pageBox, pagesOfA, pagesOfB;
    std::vector<Asked> asked;  // the report at each request
    long long lastPageAtEnd;
  };
  const std::vector<Case> cases = {
      {"the first answer says fewer pages than the box",
       "3",
       "2",
       "10",
       {{1, 1, 0, 0}, {1, 2, 2, 1}, {2, 1, 0, 0}, {2, 2, 3, 1}, {2, 3, 3, 2}},
       3},
      {"an empty page box", "", "10", "10", {{1, 1, 0, 0}, {2, 1, 0, 0}}, 1},
      {"answers without a page count", "5", "", "", {{1, 1, 0, 0}, {2, 1, 0, 0}}, 1},
  };
  form.编辑框_关键词.SetText("a\r\nb");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    form.编辑框_页数.SetText(c.pageBox);
    pagesByKeyword = {{"a", c.pagesOfA}, {"b", c.pagesOfB}};
    {
      std::lock_guard lock(statusMutex);
      reportsAtRequest.clear();
      reportsAtTaskText.clear();
    }
    Run();
    std::lock_guard lock(statusMutex);
    ASSERT_EQ(reportsAtRequest.size(), c.asked.size());
    for (std::size_t i = 0; i < c.asked.size(); ++i) {
      const state::RunReport& report = reportsAtRequest[i];
      SCOPED_TRACE("request " + std::to_string(i + 1));
      EXPECT_EQ(report.runState, state::RunState::Running);
      EXPECT_EQ(report.keyword, c.asked[i].keyword);
      EXPECT_EQ(report.keywordCount, 2);
      EXPECT_EQ(report.keywordText, c.asked[i].keyword == 1 ? "a" : "b");
      EXPECT_EQ(report.page, c.asked[i].page);
      EXPECT_EQ(report.lastPage, c.asked[i].lastPage);
      EXPECT_EQ(report.keywordPagesDone, c.asked[i].pagesDone);
      // At a request, earlier pages are all done, and each of them added itemsPerPage new rows.
      EXPECT_EQ(report.pagesRequested, static_cast<int>(i));
      EXPECT_EQ(report.rows, static_cast<int>(i) * itemsPerPage);
    }
    // The keywords' status texts, then the end text.
    ASSERT_EQ(reportsAtTaskText.size(), 3u);
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(reportsAtTaskText[k].keyword, k + 1);
      EXPECT_EQ(reportsAtTaskText[k].page, 0);
      EXPECT_EQ(reportsAtTaskText[k].lastPage, 0);
    }
    const state::RunReport end = state->LastRunReport();
    EXPECT_EQ(end.runState, state::RunState::Finished);
    EXPECT_TRUE(end.finished);
    EXPECT_FALSE(end.stopped);
    EXPECT_EQ(end.keyword, 2);
    EXPECT_EQ(end.lastPage, c.lastPageAtEnd);
    EXPECT_EQ(end.keywordPagesDone, c.lastPageAtEnd);
    EXPECT_EQ(end.pagesRequested, static_cast<int>(c.asked.size()));
    EXPECT_EQ(end.rows, form.超级列表框_采集宝贝.RowCount());
  }
}

// A stop shows in the state; the end is published only after the end text, so whoever is told
// of the end finds that text in the status bar.
TEST_F(CollectionRunTest, TheReportEndsStoppedOrFinishedAfterTheEndText) {
  struct Case {
    std::string name;
    // onRequest runs on the worker before the answer is returned, so a stop at request 2 comes
    // while a's second page is being asked. The table still expects that page counted as done, and
    // none failed.
    int stopAtRequest;  // 0: no stop
    state::RunState state;
    std::string endText;
    int keyword;
    long long page, pagesDone;
  };
  const std::vector<Case> cases = {
      {"no stop", 0, state::RunState::Finished, "全部关键词采集完成！", 2, 2, 2},
      {"stopped during page 2", 2, state::RunState::Stopped, "采集已停止！", 1, 2, 2},
      {"stopped during the last page", 4, state::RunState::Stopped, "采集已停止！", 2, 2, 2},
  };
  form.编辑框_关键词.SetText("a\r\nb");
  form.编辑框_页数.SetText("2");
  pagesByKeyword = {{"a", "2"}, {"b", "2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<int> requests = 0;
    onRequest = [&] {
      if (++requests == c.stopAtRequest) StopCollection(*state);
    };
    std::mutex endMutex;
    std::vector<std::string> taskTextsAtEnd;
    // Records the task text each time a finished report is published. A single entry equal to the
    // end text shows that the end is published once, after that text is set.
    ui::Subscription ends = state->RunReportChanged().Subscribe([&](const state::RunReport& r) {
      if (!r.finished) return;
      std::lock_guard lock(endMutex);
      taskTextsAtEnd.push_back(form.状态条1.PartText(state::kStatusTask));
    });
    Run();
    // Stops recording before the report is read, so nothing is appended during the checks.
    ends.Reset();
    const state::RunReport end = state->LastRunReport();
    EXPECT_EQ(end.runState, c.state);
    EXPECT_EQ(end.stopped, c.state == state::RunState::Stopped);
    EXPECT_TRUE(end.finished);
    EXPECT_EQ(end.keyword, c.keyword);
    EXPECT_EQ(end.page, c.page);
    EXPECT_EQ(end.keywordPagesDone, c.pagesDone);
    EXPECT_EQ(end.pagesFailed, 0);  // the page cut short is the stop's
    EXPECT_EQ(taskTextsAtEnd, std::vector<std::string>{Utf8ToCp936(c.endText)});
  }
}

// While a run appends pages, the UI thread reads the rows as the keyword filter and the
// export do: under the results lock the list and its mirrors always agree.
TEST_F(CollectionRunTest, ReadersOnTheUiThreadSeeWholePages) {
  // 20 keywords, 3 pages each, 40 items per page: 2400 rows at the end.
  itemsPerPage = 40;
  std::string keywords;
  for (int k = 0; k < 20; ++k) keywords += "k" + std::to_string(k) + "\r\n";
  for (int k = 0; k < 20; ++k) pagesByKeyword["k" + std::to_string(k)] = "3";
  form.编辑框_关键词.SetText(keywords);
  StartCollection(*state, form);
  ASSERT_TRUE(state->workerThreadHandle);
  int checks = 0;
  // A zero timeout only polls, so the loop reads the rows again and again until the worker ends.
  // Under resultsMutex, the list's row count must equal the mirror's size and be a whole number of
  // 40-row pages.
  while (!platform::WaitForThread(state->workerThreadHandle, 0ms)) {
    {
      std::lock_guard lock(state->resultsMutex);
      const int rows = form.超级列表框_采集宝贝.RowCount();
      ASSERT_EQ(static_cast<int>(state->resultColumns[0].size()), rows);
      ASSERT_EQ(rows % 40, 0);
      if (rows > 0) {
        // Mirror column 6 holds what the list shows in column 7, so the last row of each must
        // agree.
        ASSERT_EQ(state->resultColumns[6].back(), form.超级列表框_采集宝贝.Cell(rows - 1, 7));
      }
    }
    ++checks;
    std::this_thread::yield();
  }
  EXPECT_GT(checks, 0);
  EXPECT_EQ(form.超级列表框_采集宝贝.RowCount(), 20 * 3 * 40);
}

}  // namespace
}  // namespace corvane::engine
