// Whole runs on the sandbox with the store: a run cut short and continued ends with exactly the
// rows of an uninterrupted run, "only new items" leaves out what earlier runs collected, and a
// store that fails on the way costs the run nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include "engine/collection_run.h"
#include "platform/thread.h"
#include "store/run_restore.h"
#include "store/store_recorder.h"
#include "support/sandbox_run.h"
#include "text/charset.h"

namespace corvane::store {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using Rows = std::vector<ui::ReportList::Row>;

constexpr std::string_view kKeywords = "连衣裙\r\nT恤\r\n手机壳";

// Stops the run as soon as it has kept `stopAfter` pages, as a closed window or Ctrl-C would
// between two pages.
class StoppingRecorder : public StoreRecorder {
 public:
  StoppingRecorder(std::shared_ptr<RunStore> store, state::SharedState& state, int stopAfter)
      : StoreRecorder(std::move(store)), state_(state), stopAfter_(stopAfter) {}
  void PageKept(state::KeptPage page, Show show) override {
    StoreRecorder::PageKept(std::move(page), std::move(show));
    if (++kept_ == stopAfter_) engine::StopCollection(state_);
  }

 private:
  state::SharedState& state_;
  int stopAfter_;
  int kept_ = 0;
};

class StoredRunTest : public testing::SandboxRunTest {
 protected:
  std::shared_ptr<RunStore> Store(StoreLimits limits = {}) {
    return std::make_shared<RunStore>(dir.Path() / "data" / "corvane.db", limits);
  }

  // The form of every run here: three keywords, three pages each, and a filter keyword that
  // drops some titles (so the seen titles hold more than the kept rows); no other filter, so
  // every keyword has its three pages.
  std::unique_ptr<state::MainForm> RunForm() {
    auto form = Form(kKeywords, "3");
    for (ui::EditBox* box : {&form->编辑框_佣金比例, &form->编辑框_推广数小, &form->编辑框_价格小,
                             &form->编辑框_价格大}) {
      box->SetText("");
    }
    form->编辑框_过滤关键词.SetText(text::Utf8ToCp936("红色|纯棉"));
    form->searchCouponsOnly = couponsOnly_;
    return form;
  }

  // Runs to the end (or the stop) with `recorder` (none: in memory only); `resume` continues
  // the store's latest run.
  struct Ended {
    Rows rows;
    std::string endText;
    state::RunReport report;
  };
  Ended RunWith(std::shared_ptr<state::RunRecorder> recorder, state::SharedState& shared,
                const StoredRun* resume = nullptr) {
    const auto form = RunForm();
    shared.runRecorder = std::move(recorder);
    if (resume) {
      form->searchCouponsOnly = false;  // as a fresh start's form: the run brings its own
      ContinueStoredRun(*resume, dynamic_cast<StoreRecorder&>(*shared.runRecorder), shared, *form);
    } else {
      engine::StartCollection(shared, *form);
    }
    EXPECT_TRUE(platform::WaitForThread(shared.workerThreadHandle, 60s));
    engine::JoinCollection(shared);
    return {form->超级列表框_采集宝贝.Rows(), form->状态条1.PartText(state::kStatusTask),
            shared.LastRunReport()};
  }

  Ended Uninterrupted() {
    const auto shared = SignedInState();
    return RunWith(nullptr, *shared);
  }

  bool couponsOnly_ = false;  // the runs ask only for items with a coupon
};

TEST_F(StoredRunTest, ARunStoppedAnywhereAndContinuedEndsWithTheRowsOfAnUninterruptedRun) {
  const Ended whole = Uninterrupted();
  ASSERT_GT(whole.rows.size(), 100u);
  ASSERT_EQ(whole.report.pagesRequested, 9);
  // After page 1 of the first keyword, inside a keyword's plan, at a keyword's last page, one
  // page before the end, and after the very last page.
  for (const int stopAfter : {1, 2, 3, 5, 8, 9}) {
    testing::TempDir folder;
    configuration.programDirectory = folder.Path();
    const auto store = std::make_shared<RunStore>(folder.Path() / "corvane.db");
    {
      const auto shared = SignedInState();
      const Ended cut =
          RunWith(std::make_shared<StoppingRecorder>(store, *shared, stopAfter), *shared);
      ASSERT_LE(cut.rows.size(), whole.rows.size()) << stopAfter;
    }
    const StoredRun stored = store->LoadRun(store->LatestRun()->id);
    EXPECT_EQ(stored.summary.outcome, "stopped") << stopAfter;
    const auto shared = SignedInState();
    const Ended continued = RunWith(std::make_shared<StoreRecorder>(store), *shared, &stored);
    EXPECT_EQ(continued.rows, whole.rows) << "stopped after " << stopAfter << " pages";
    EXPECT_EQ(continued.endText, whole.endText) << stopAfter;
    EXPECT_EQ(continued.report.pagesRequested, whole.report.pagesRequested) << stopAfter;
    // The store holds the whole run too, as one run.
    EXPECT_EQ(store->Runs().size(), 1u);
    EXPECT_EQ(store->LoadRun(stored.summary.id).rows.size(), whole.rows.size()) << stopAfter;
    EXPECT_EQ(store->LatestRun()->outcome, "finished") << stopAfter;
    // Every field the answer gave for a row's item is kept: its id and link among them.
    for (const std::size_t position : {std::size_t{0}, whole.rows.size() - 1}) {
      const std::string item = store->ItemJson(stored.summary.id, static_cast<long long>(position));
      EXPECT_THAT(item, HasSubstr("\"auctionId\":")) << position;
      EXPECT_THAT(item, HasSubstr("\"zkPrice\":")) << position;
      EXPECT_THAT(item, HasSubstr(whole.rows[position][state::kColumnLink])) << position;
    }
  }
}

// A run that asked only for items with a coupon goes on asking so when it is continued.
TEST_F(StoredRunTest, ARunForItemsWithACouponIsContinuedAsOne) {
  couponsOnly_ = true;
  const Ended whole = Uninterrupted();
  ASSERT_FALSE(whole.rows.empty());
  const auto store = Store();
  {
    const auto shared = SignedInState();
    RunWith(std::make_shared<StoppingRecorder>(store, *shared, 2), *shared);
  }
  const StoredRun stored = store->LoadRun(store->LatestRun()->id);
  const auto shared = SignedInState();
  EXPECT_EQ(RunWith(std::make_shared<StoreRecorder>(store), *shared, &stored).rows, whole.rows);
}

std::set<std::string> Links(const Rows& rows) {
  std::set<std::string> links;
  for (const auto& row : rows) links.insert(row[state::kColumnLink]);
  return links;
}

TEST_F(StoredRunTest, OnlyNewItemsLeavesOutWhatEarlierRunsCollected) {
  const auto store = Store();
  const auto recorder = std::make_shared<StoreRecorder>(store);
  const Ended first = RunWith(recorder, *SignedInState());
  ASSERT_FALSE(first.rows.empty());

  recorder->SetNewOnly(true);
  const Ended again = RunWith(recorder, *SignedInState());
  EXPECT_TRUE(again.rows.empty());
  EXPECT_EQ(again.endText, first.endText);

  // The platform's catalogue changes: the new run gives exactly the items the first did not
  // have, in the order an ordinary run shows them.
  sim::Faults changed;
  changed.newItems = 25;
  sandbox.SetFaults(changed);
  const Ended all = Uninterrupted();
  const Ended fresh = RunWith(recorder, *SignedInState());
  const std::set<std::string> known = Links(first.rows);
  std::vector<std::string> expected, got;
  for (const auto& row : all.rows) {
    if (!known.contains(row[state::kColumnLink])) expected.push_back(row[state::kColumnLink]);
  }
  for (const auto& row : fresh.rows) got.push_back(row[state::kColumnLink]);
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(got, expected);
  EXPECT_EQ(fresh.rows.back()[state::kColumnSequence], std::to_string(fresh.rows.size()));

  const auto runs = store->Runs();
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_TRUE(runs[2].newOnly);
  EXPECT_EQ(runs[2].rows, static_cast<long long>(fresh.rows.size()));
}

// A store that fills up during the run: the run keeps every row, the problem is told once and
// names the file; the pages kept before the failure stay in the store.
TEST_F(StoredRunTest, AStoreThatFailsOnTheWayCostsTheRunNothing) {
  const Ended whole = Uninterrupted();
  auto store = Store(StoreLimits{.maxPageCount = 120});
  std::vector<std::string> told;
  const auto recorder = std::make_shared<StoreRecorder>(
      store, [&](const std::string& problem) { told.push_back(problem); });
  const Ended run = RunWith(recorder, *SignedInState());
  EXPECT_EQ(run.rows, whole.rows);
  EXPECT_EQ(run.endText, whole.endText);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_THAT(told[0], HasSubstr((dir.Path() / "data" / "corvane.db").string()));
  EXPECT_THAT(told[0], HasSubstr("full"));
  EXPECT_EQ(recorder->Problem(), told[0]);
  const long long kept = store->LatestRun()->rows;
  EXPECT_GT(kept, 0);
  EXPECT_LT(kept, static_cast<long long>(whole.rows.size()));
}

}  // namespace
}  // namespace corvane::store
