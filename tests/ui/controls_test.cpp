/*
 * Tests the list, radio-button, push-button, drop-down, status-bar and edit-box control models,
 * and the subscriptions through which observers hear them change. Each test builds controls,
 * subscribes callbacks that record what they hear, drives the controls through their setters, and
 * compares the recorded notifications and the resulting state with what is expected. Out-of-range
 * indexes and unchanged values are exercised to show that they change nothing and notify no one.
 * Two tests use threads: one checks that concurrent appends keep rows whole, the other that ending
 * a subscription waits for a callback already running.
 */
#include "ui/controls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <thread>

#include "ui/report_list.h"

namespace corvane::ui {
namespace {

using Kind = ReportListChange::Kind;

// Returned by value, so each test gets its own list with three columns and no rows.
ReportList ThreeColumns() {
  return ReportList("list", {{"a", 1}, {"b", 1}, {"c", 1}});
}

TEST(ReportList, OperationsAndWhatObserversHear) {
  ReportList list("list", {{"a", 1}, {"b", 1}, {"c", 1}});
  std::vector<ReportListChange> heard;
  // The subscription is kept for the whole test because the callback writes to `heard` by
  // reference; once it is reset, nothing more is recorded.
  const Subscription subscription = list.ListChanged().Subscribe(
      [&](const ReportListChange& change) { heard.push_back(change); });

  EXPECT_EQ(list.AppendRow("1"), 0);
  // Four cells go into three columns, so the fourth is dropped; the index of the new row, 1, is
  // returned.
  EXPECT_EQ(list.AppendRowWithCells({"2", "x", "y", "dropped"}), 1);
  list.SetCell(0, 2, "z");
  // Row 5 and column 3 do not exist, so both calls are ignored and notify no one; the five changes
  // counted below depend on that.
  list.SetCell(5, 0, "ignored");
  list.SetCell(0, 3, "ignored");
  list.EnsureVisible(1);
  // Row 9 is out of range, so only the scroll to row 1 is heard.
  list.EnsureVisible(9);

  EXPECT_EQ(list.RowCount(), 2);
  EXPECT_EQ(list.Rows(), (std::vector<std::vector<std::string>>{{"1", "", "z"}, {"2", "x", "y"}}));
  EXPECT_EQ(list.Cell(1, 1), "x");
  // Reading outside the rows or columns gives empty text instead of failing.
  EXPECT_EQ(list.Cell(2, 0), "");
  EXPECT_EQ(list.Cell(0, -1), "");
  EXPECT_EQ(list.ColumnTexts(2), (std::vector<std::string>{"z", "y"}));

  list.DeleteAllRows();
  EXPECT_EQ(list.RowCount(), 0);
  // Five changes: two appends, one cell change, one scroll and one delete, with nothing from the
  // ignored calls.
  ASSERT_EQ(heard.size(), 5u);
  EXPECT_EQ(heard[0].kind, Kind::RowsAppended);
  EXPECT_EQ(heard[1].row, 1);
  EXPECT_EQ(heard[2].kind, Kind::CellChanged);
  EXPECT_EQ(heard[2].column, 2);
  EXPECT_EQ(heard[3].kind, Kind::ScrolledTo);
  EXPECT_EQ(heard[4].kind, Kind::AllRowsDeleted);
}

// A view follows the list by its extent: growth keeps the generation, a delete or a
// replacement starts a new one, and a batch of rows is one change.
TEST(ReportList, ExtentTellsGrowthFromARefill) {
  ReportList list = ThreeColumns();
  std::vector<ReportListChange> heard;
  const Subscription subscription = list.ListChanged().Subscribe(
      [&](const ReportListChange& change) { heard.push_back(change); });
  const ReportListExtent start = list.Extent();
  EXPECT_EQ(start.rowCount, 0);

  // AppendRows returns the index of its first new row: 0 here, and 3 for the empty batch, which
  // sends no change; short rows are padded with empty cells and long ones cut to three.
  EXPECT_EQ(list.AppendRows({{"1"}, {"2", "b"}, {"3", "b", "c", "dropped"}}), 0);
  EXPECT_EQ(list.AppendRows({}), 3);  // nothing to tell
  EXPECT_EQ(list.Extent(), (ReportListExtent{start.generation, 3}));
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].kind, Kind::RowsAppended);
  EXPECT_EQ(heard[0].count, 3);
  EXPECT_EQ(heard[0].generation, start.generation);
  EXPECT_EQ(list.Rows()[2], (ReportList::Row{"3", "b", "c"}));

  list.ReplaceAllRows({{"x"}});
  const ReportListExtent replaced = list.Extent();
  EXPECT_NE(replaced.generation, start.generation);
  EXPECT_EQ(replaced.rowCount, 1);
  EXPECT_EQ(list.Rows(), (std::vector<ReportList::Row>{{"x", "", ""}}));
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[1].kind, Kind::RowsReplaced);
  EXPECT_EQ(heard[1].generation, replaced.generation);

  // Deleting an empty list is still a new generation: a view may have missed the rows.
  list.DeleteAllRows();
  list.DeleteAllRows();
  EXPECT_EQ(list.Extent().rowCount, 0);
  // Two deletes after the replacement put the generation two steps past it.
  EXPECT_EQ(list.Extent().generation, replaced.generation + 2);
}

TEST(ReportList, AppendsFromTwoThreadsStayWhole) {
  ReportList list = ThreeColumns();
  auto append = [&](const std::string& tag) {
    // Every row holds one tag in all three cells, so a row with mixed cells would mean that two
    // appends wrote into it together.
    for (int i = 0; i < 5000; ++i) list.AppendRowWithCells({tag, tag, tag});
  };
  std::thread other(append, "b");
  append("a");
  other.join();
  const auto rows = list.Rows();
  ASSERT_EQ(rows.size(), 10000u);
  for (const auto& row : rows) EXPECT_TRUE(row[0] == row[1] && row[1] == row[2]);
}

TEST(RadioButton, CheckingOneClearsTheOthers) {
  auto group = std::make_shared<RadioGroup>();
  // The three buttons share one group and hold its indexes 0, 1 and 2.
  RadioButton all("all", "all", group, 0), taobao("taobao", "taobao", group, 1),
      tmall("tmall", "tmall", group, 2);
  EXPECT_FALSE(all.IsChecked() || taobao.IsChecked() || tmall.IsChecked());
  taobao.SetChecked(true);
  tmall.SetChecked(true);
  EXPECT_TRUE(tmall.IsChecked());
  EXPECT_FALSE(taobao.IsChecked());
  taobao.SetChecked(false);  // not checked: nothing changes
  EXPECT_TRUE(tmall.IsChecked());
  tmall.SetChecked(false);
  // Unchecking the checked button leaves the group with none checked, shown as -1.
  EXPECT_EQ(group->CheckedIndex(), -1);
}

// Each button's own observers hear its checked state change, whichever button was clicked.
TEST(RadioButton, ObserversHearTheirButtonsCheckedStateChange) {
  auto group = std::make_shared<RadioGroup>();
  RadioButton all("all", "all", group, 0), taobao("taobao", "taobao", group, 1),
      tmall("tmall", "tmall", group, 2);
  std::map<std::string, int> heard;
  std::vector<Subscription> subscriptions;
  for (RadioButton* button : {&all, &taobao, &tmall}) {
    // Each callback captures its own button, so the counts are kept by button name; the vector
    // keeps the subscriptions alive.
    subscriptions.push_back(button->Changed().Subscribe(
        [&heard, button](const ControlChanged&) { ++heard[button->Name()]; }));
  }
  all.SetChecked(true);
  tmall.SetChecked(true);
  tmall.SetChecked(true);  // already checked: nothing changes
  // "all" hears twice, when it is checked and when checking "tmall" clears it; "taobao" never
  // changes, so it has no entry.
  EXPECT_EQ(heard, (std::map<std::string, int>{{"all", 2}, {"tmall", 1}}));
}

TEST(PushButton, ADisabledButtonIgnoresClicks) {
  PushButton button("start", "start");
  int clicks = 0;
  // Click returns whether a handler ran: false with none bound or while the button is disabled.
  EXPECT_FALSE(button.Click());  // no handler bound
  button.SetClickHandler([&] { ++clicks; });
  EXPECT_TRUE(button.Click());
  button.SetEnabled(false);
  EXPECT_FALSE(button.Click());
  EXPECT_EQ(clicks, 1);
}

TEST(SimpleControls, RangesAndNotifications) {
  DropDownList levels("levels", {"a", "b"});
  EXPECT_EQ(levels.SelectedIndex(), -1);
  levels.SetSelectedIndex(1);
  EXPECT_EQ(levels.SelectedIndex(), 1);
  // An index past the two items clears the selection instead of being ignored.
  levels.SetSelectedIndex(2);
  EXPECT_EQ(levels.SelectedIndex(), -1);

  StatusBar status("status", {"0", "1", "2"});
  std::vector<int> parts;
  const Subscription subscription =
      status.PartChanged().Subscribe([&](int part) { parts.push_back(part); });
  status.SetStatusText(1, "count");
  // Parts 3 and -1 are outside the three parts, so no text is set and PartChanged is not raised.
  status.SetStatusText(3, "ignored");
  status.SetStatusText(-1, "ignored");
  EXPECT_EQ(status.PartText(1), "count");
  EXPECT_EQ(status.PartText(3), "");
  EXPECT_EQ(parts, std::vector<int>{1});

  EditBox box("box", "initial");
  int changes = 0;
  Subscription subscription2 = box.Changed().Subscribe([&](const ControlChanged&) { ++changes; });
  box.SetText("initial");  // unchanged: nothing to tell
  box.SetText("new");
  subscription2.Reset();
  box.SetText("newer");
  EXPECT_EQ(box.Text(), "newer");
  EXPECT_EQ(changes, 1);
}

// Once a subscription is gone its callback is not running and never runs again, even while
// another thread is in the middle of notifying; a callback may end its own subscription.
TEST(Subscription, NoCallbackAfterTheSubscriptionIsGone) {
  EditBox box("box", "");
  std::atomic<bool> inCallback{false}, release{false}, calledAfterReset{false};
  std::atomic<bool> resetDone{false};
  auto subscription =
      std::make_unique<Subscription>(box.Changed().Subscribe([&](const ControlChanged&) {
        // resetDone is set only after reset() returns, so a call that sees it set is a callback
        // after the subscription was gone.
        if (resetDone) calledAfterReset = true;
        inCallback = true;
        while (!release) std::this_thread::yield();
      }));
  // The notifier stays inside the callback until `release` is set, which keeps a call in flight
  // while the reset is tried.
  std::thread notifier([&] { box.SetText("a"); });
  while (!inCallback) std::this_thread::yield();
  // The reset must wait for the call in flight.
  std::thread resetter([&] {
    subscription.reset();
    resetDone = true;
  });
  // Gives the resetter time to finish if it did not wait; resetDone still false shows that it is
  // blocked on the running call.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(resetDone);
  release = true;
  resetter.join();
  notifier.join();
  box.SetText("b");
  EXPECT_FALSE(calledAfterReset);

  int calls = 0;
  Subscription self;
  // The callback ends its own subscription during the call, so "d" reaches no one and only one
  // call is counted.
  self = box.Changed().Subscribe([&](const ControlChanged&) {
    ++calls;
    self.Reset();
  });
  box.SetText("c");
  box.SetText("d");
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace corvane::ui
