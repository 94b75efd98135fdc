// The run store on its own: what a page keeps comes back whole and in order, where a kept run
// goes on, the items' history across runs, and the files it refuses without touching them.
#include "store/run_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "support/temp_dir.h"

namespace corvane::store {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Builds a kept page for keyword number `keyword`, page `page` of a plan of `lastPage` pages. The
// answer's pageList holds a left-out item at index 0 and then one item per key. Each row pairs its
// key with i + 1, the item's index in that list, plus eight cells. For example, keys {"5","6"}
// give list [1, 5, 6] and rows (5,1) and (6,2).
state::KeptPage Page(int keyword, long long page, long long lastPage, std::vector<std::string> keys,
                     std::vector<std::string> dropped = {}) {
  state::KeptPage kept;
  kept.keyword = keyword;
  kept.page = page;
  kept.lastPage = lastPage;
  // The answer holds an item before the kept ones that the page left out.
  std::string list = "{\"auctionId\":1,\"title\":\"left out\"}";
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::string& key = keys[i];
    list += ",{\"auctionId\":" + key + ",\"title\":\"标题 " + key + "\"}";
    kept.rows.push_back({key, static_cast<int>(i + 1),
                         state::JoinCells({"0", "title " + key, "1", "2.00", "3.50", "4", "5.00",
                                           "http://i/" + key})});
  }
  kept.answerJson = "{\"data\":{\"pageList\":[" + list + "]},\"ok\":true}";
  kept.droppedTitles = std::move(dropped);
  return kept;
}

// Reads the whole file as raw bytes. A missing file reads as an empty string.
std::string FileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class RunStoreTest : public ::testing::Test {
 protected:
  // The data subfolder does not exist yet, so the store has to create it.
  fs::path File() const { return dir.Path() / "data" / "corvane.db"; }
  testing::TempDir dir;
};

TEST_F(RunStoreTest, KeptPagesComeBackInOrderWithTheFormAndTheDroppedTitles) {
  // Cells keep tabs, line breaks, CP936 bytes and empty texts as they are.
  state::KeptPage odd = Page(1, 2, 3, {"7"});
  const ui::ReportList::Row oddCells = {"1", "a\tb\r\nc \xC1\xAC\xD2\xC2", "", "", "x", "", "", ""};
  odd.rows[0].cells = state::JoinCells(oddCells);
  const engine::FormValues form = {{"keywords", "k1\r\nk2"}, {"pages", "3"}, {"scope", "tmall"}};
  long long run;
  {
    RunStore store(File());  // the data folder is made
    // The third argument of KeepPage is the run position of the page's first row. The first page
    // is at 0 with two rows, so the odd page starts at 2.
    run = store.BeginRun(form, true);
    store.KeepPage(run, Page(1, 1, 3, {"5", "6"}, {"gone"}), 0);
    store.KeepPage(run, odd, 2);
  }
  // A second store on the same file, after the first is destroyed, shows the pages were written to
  // disk and the file released.
  RunStore store(File());
  const StoredRun stored = store.LoadRun(run);
  EXPECT_EQ(stored.formValues.size(), form.size());
  EXPECT_EQ(engine::FormValue(stored.formValues, "keywords"), "k1\r\nk2");
  EXPECT_EQ(engine::FormValue(stored.formValues, "scope"), "tmall");
  ASSERT_EQ(stored.rows.size(), 3u);
  EXPECT_EQ(stored.rows[0][1], "title 5");
  EXPECT_EQ(stored.rows[1][1], "title 6");
  EXPECT_EQ(stored.rows[2], oddCells);
  EXPECT_THAT(stored.droppedTitles, ElementsAre("gone"));
  EXPECT_EQ(stored.summary.rows, 3);
  // Each row's item is read back, every field, from its page's answer as it came.
  EXPECT_EQ(store.ItemJson(run, 1), "{\"auctionId\":6,\"title\":\"标题 6\"}");
  EXPECT_EQ(store.ItemJson(run, 2), "{\"auctionId\":7,\"title\":\"标题 7\"}");
  EXPECT_EQ(store.ItemJson(run, 3), "");
  // The run was never ended, so it still reads as running and unfinished.
  EXPECT_EQ(stored.summary.outcome, "running");
  EXPECT_TRUE(stored.summary.Unfinished());
  EXPECT_TRUE(stored.summary.newOnly);
}

// Where a run goes on: the page after the last kept one, or the next keyword's first page.
TEST_F(RunStoreTest, ARunGoesOnAfterItsLastKeptPage) {
  struct Case {
    const char* name;
    std::vector<state::KeptPage> pages;
    engine::ResumePoint expected;
  };
  state::KeptPage failed = Page(2, 1, 1, {});
  failed.failed = failed.failedForSession = true;
  // With a two-page plan whose last page was kept, the run moves on to the next keyword's page 1
  // and lastPage stays at its default. A failed page is counted as requested and moves the run on
  // like any other.
  const Case cases[] = {
      {"nothing kept", {}, {.keyword = 1, .page = 1}},
      {"inside the plan",
       {Page(1, 1, 3, {"1"}), Page(1, 2, 3, {"2"})},
       {.keyword = 1, .page = 3, .lastPage = 3, .pagesRequested = 2}},
      {"the plan's last page",
       {Page(1, 1, 2, {"1"}), Page(1, 2, 2, {})},
       {.keyword = 2, .page = 1, .pagesRequested = 2}},
      {"a failed page counts",
       {Page(1, 1, 1, {"1"}), failed},
       {.keyword = 3,
        .page = 1,
        .pagesRequested = 2,
        .pagesFailed = 1,
        .pagesFailedForSession = 1}},
  };
  RunStore store(File());
  for (const Case& c : cases) {
    // Each case gets its own run in the same store, so kept pages never mix between cases.
    const long long run = store.BeginRun({}, false);
    long long position = 0;
    for (const state::KeptPage& page : c.pages) {
      store.KeepPage(run, page, position);
      // The next page's first position is the previous one plus its row count.
      position += static_cast<long long>(page.rows.size());
    }
    const engine::ResumePoint at = store.LoadRun(run).resumeAt;
    EXPECT_EQ(at.keyword, c.expected.keyword) << c.name;
    EXPECT_EQ(at.page, c.expected.page) << c.name;
    EXPECT_EQ(at.lastPage, c.expected.lastPage) << c.name;
    EXPECT_EQ(at.pagesRequested, c.expected.pagesRequested) << c.name;
    EXPECT_EQ(at.pagesFailed, c.expected.pagesFailed) << c.name;
    EXPECT_EQ(at.pagesFailedForSession, c.expected.pagesFailedForSession) << c.name;
  }
}

TEST_F(RunStoreTest, ItemsAreKnownAcrossRunsAndEndedRunsAreListed) {
  RunStore store(File());
  const long long first = store.BeginRun({{"keywords", "a"}}, false);
  store.KeepPage(first, Page(1, 1, 1, {"1", "2"}), 0);
  state::RunReport finished;
  finished.runState = state::RunState::Finished;
  store.EndRun(first, finished);
  const long long second = store.BeginRun({{"keywords", "b"}}, true);
  store.KeepPage(second, Page(1, 1, 1, {"2", "3"}), 0);
  state::RunReport stopped;
  stopped.runState = state::RunState::Stopped;
  store.EndRun(second, stopped);

  // An item collected by both runs lists both, in the order the runs began.
  EXPECT_THAT(store.RunsOfItem("2"), ElementsAre(first, second));
  EXPECT_THAT(store.RunsOfItem("3"), ElementsAre(second));
  EXPECT_TRUE(store.RunsOfItem("4").empty());
  // What runs before the second collected: only the first run's items.
  const auto before = store.ItemsCollectedBefore(second);
  EXPECT_EQ(before, (std::unordered_set<std::string>{"1", "2"}));
  // The first run has nothing before it, so it sees no earlier items.
  EXPECT_TRUE(store.ItemsCollectedBefore(first).empty());

  const std::vector<RunSummary> runs = store.Runs();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].outcome, "finished");
  EXPECT_FALSE(runs[0].ended.empty());
  EXPECT_EQ(runs[0].keywords, "a");
  EXPECT_EQ(runs[1].outcome, "stopped");
  // A stopped run counts as unfinished, so it can be continued.
  EXPECT_TRUE(runs[1].Unfinished());
  EXPECT_EQ(store.LatestRun()->id, second);
  // Continuing puts the run back to running.
  store.ContinueRun(second);
  EXPECT_EQ(store.LatestRun()->outcome, "running");
}

// A run made part of the history while unfinished, then continued, adds the items of its
// later pages too.
TEST_F(RunStoreTest, AContinuedRunsLaterItemsJoinTheHistory) {
  RunStore store(File());
  const long long cut = store.BeginRun({{"keywords", "a"}}, false);
  store.KeepPage(cut, Page(1, 1, 2, {"1"}), 0);
  const long long next = store.BeginRun({{"keywords", "b"}}, true);
  // The cut run never ended, yet its items already count as collected for runs begun after it.
  EXPECT_EQ(store.ItemsCollectedBefore(next), (std::unordered_set<std::string>{"1"}));
  store.ContinueRun(cut);
  store.KeepPage(cut, Page(1, 2, 2, {"2"}), 1);
  state::RunReport finished;
  finished.runState = state::RunState::Finished;
  store.EndRun(cut, finished);
  const long long last = store.BeginRun({{"keywords", "c"}}, true);
  // Items kept after the run was continued join its history too, so the last run sees both.
  EXPECT_EQ(store.ItemsCollectedBefore(last), (std::unordered_set<std::string>{"1", "2"}));
}

// A file the store cannot use is reported and left exactly as it was.
TEST_F(RunStoreTest, AFileItCannotUseIsRefusedAndLeftAlone) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> prepare;
    const char* problem;
  };
  const Case cases[] = {
      {"garbage",
       [](const fs::path& file) {
         // 5000 'x' bytes followed by text, which is not a database file at all.
         std::ofstream(file, std::ios::binary) << std::string(5000, 'x') << "not a database";
       },
       "not a database"},
      {"another program's database",
       [](const fs::path& file) {
         // A valid SQLite file whose only table is unrelated to the store.
         sqlite3* db = nullptr;
         sqlite3_open(file.c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES (1);", nullptr, nullptr,
                      nullptr);
         sqlite3_close(db);
       },
       "another program's database"},
  };
  for (const Case& c : cases) {
    testing::TempDir folder;
    const fs::path file = folder.Path() / "corvane.db";
    c.prepare(file);
    const std::string before = FileBytes(file);
    try {
      RunStore store(file);
      // Reached only if the constructor did not throw.
      ADD_FAILURE() << c.name << ": opened";
    } catch (const StoreError& error) {
      EXPECT_THAT(error.what(), HasSubstr(c.problem)) << c.name;
    }
    EXPECT_EQ(FileBytes(file), before) << c.name;
    // The folder must still hold only the file: the store made no journal or other file beside it.
    EXPECT_THAT(std::vector<fs::path>(fs::directory_iterator(folder.Path()), {}), ElementsAre(file))
        << c.name << ": nothing put beside it";
  }
}

TEST_F(RunStoreTest, AFolderWhereNoFileCanBeMadeIsAProblem) {
  // /proc takes no new files, whoever asks; a folder without write permission only stops
  // those who are not root.
  std::vector<fs::path> places = {"/proc/self/corvane/corvane.db"};
  // Root passes permission checks, so the locked folder can only be expected to fail for other
  // users.
  if (geteuid() != 0) {
    fs::create_directories(dir.Path() / "locked");
    chmod((dir.Path() / "locked").c_str(), 0555);
    // The data subfolder would have to be made inside the read-only folder.
    places.push_back(dir.Path() / "locked" / "data" / "corvane.db");
  }
  for (const fs::path& file : places) {
    EXPECT_THROW(RunStore{file}, StoreError) << file;
  }
  // Restores write permission so the temporary folder can be removed. EXPECT failures above do not
  // return early, so this line always runs.
  chmod((dir.Path() / "locked").c_str(), 0755);
}

TEST_F(RunStoreTest, OneStoreAtATimeHoldsTheFile) {
  auto first = std::make_unique<RunStore>(File());
  const long long run = first->BeginRun({}, false);
  try {
    RunStore second(File());
    ADD_FAILURE() << "a second store opened the held file";
  } catch (const StoreError& error) {
    // While the first store is alive, a second one on the same file is refused with a message
    // naming the lock.
    EXPECT_THAT(error.what(), HasSubstr("locked"));
  }
  // Destroying the first store releases the file. Its run is then found by the new store.
  first.reset();
  RunStore again(File());
  EXPECT_EQ(again.LatestRun()->id, run);
}

// A full disk fails the page's transaction as a whole; what was kept before stays.
TEST_F(RunStoreTest, AFullDiskFailsThePageAndKeepsThePagesBefore) {
  long long run;
  long long keptRows = 0;
  {
    // The page-count limit makes the file fill up after a few pages.
    RunStore store(File(), StoreLimits{.maxPageCount = 40});
    run = store.BeginRun({}, false);
    bool full = false;
    for (int page = 1; page <= 1000 && !full; ++page) {
      std::vector<std::string> keys;
      // Keys are page * 100 + i, so pages never share an item. Page 3, for example, gives 300 to
      // 339.
      for (int i = 0; i < 40; ++i) keys.push_back(std::to_string(page * 100 + i));
      try {
        store.KeepPage(run, Page(1, page, 1000, keys), keptRows);
        // Rows are counted only after KeepPage succeeds, so keptRows stays exactly what the store
        // holds.
        keptRows += 40;
      } catch (const StoreError& error) {
        EXPECT_THAT(error.what(), HasSubstr("full"));
        full = true;
      }
    }
    ASSERT_TRUE(full);
    ASSERT_GT(keptRows, 0);
  }
  RunStore store(File());
  const StoredRun stored = store.LoadRun(run);
  EXPECT_EQ(static_cast<long long>(stored.rows.size()), keptRows);
  // Only whole pages were kept, so the run resumes one page past them. For example, 5 pages kept
  // means 200 rows and a resume at page 6.
  EXPECT_EQ(stored.resumeAt.page, keptRows / 40 + 1);
}

}  // namespace
}  // namespace corvane::store
