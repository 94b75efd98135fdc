// The result list's table model on its own: growth from another thread is announced in one
// insertion per refresh, a new generation resets the model, and Qt's model tester stays silent
// while a thread appends and clears.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <thread>

#include "qt/result_list_model.h"
#include "text/charset.h"
#include "window_fixture.h"

namespace corvane::testing {
namespace {

using text::T;

ui::ReportList MakeList() {
  return ui::ReportList("list", {{"a", 10}, {"b", 10}});
}

std::vector<ui::ReportList::Row> Rows(int count, const std::string& title) {
  return std::vector<ui::ReportList::Row>(count, ui::ReportList::Row{"n", title});
}

TEST(ResultListModelTest, ManyBatchesFromAWorkerAreOneInsertionPerRefresh) {
  ui::ReportList list = MakeList();
  qt::ResultListModel model(list);
  QApplication::processEvents();
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

  // The UI thread is busy while a worker appends 1,000 pages.
  std::thread([&] {
    for (int page = 0; page < 1000; ++page) list.AppendRows(Rows(10, T("连衣裙")));
  }).join();
  EXPECT_EQ(model.rowCount(), 0);  // nothing is announced behind the views' back
  const int refreshesBefore = model.RefreshCount();
  EXPECT_TRUE(QTest::qWaitFor([&] { return model.rowCount() == 10000; }, kWaitMs));
  EXPECT_EQ(model.RefreshCount() - refreshesBefore, 1);
  ASSERT_EQ(inserted.count(), 1);
  EXPECT_EQ(inserted[0][1].toInt(), 0);
  EXPECT_EQ(inserted[0][2].toInt(), 9999);
  EXPECT_EQ(model.rowCount(), 10000);
  EXPECT_EQ(model.index(9999, 1).data().toString(), Q("连衣裙"));

  // A delete-and-refill, however many rows it brings back, is a reset.
  std::thread([&] {
    list.DeleteAllRows();
    list.AppendRows(Rows(20000, "x"));
  }).join();
  EXPECT_TRUE(QTest::qWaitFor([&] { return reset.count() > 0; }, kWaitMs));
  EXPECT_EQ(reset.count(), 1);
  EXPECT_EQ(inserted.count(), 1);
  EXPECT_EQ(model.rowCount(), 20000);
  EXPECT_EQ(model.AnnouncedExtent(), list.Extent());
}

TEST(ResultListModelTest, ModelTesterIsSilentWhileAWorkerAppendsAndClears) {
  WarningCollector warnings;
  ui::ReportList list = MakeList();
  qt::ResultListModel model(list);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
  std::atomic<bool> done{false};
  std::thread worker([&] {
    for (int round = 0; round < 4; ++round) {
      list.DeleteAllRows();
      for (int page = 0; page < 200; ++page) list.AppendRows(Rows(7, "t"));
      list.SetCell(0, 1, "changed");
      list.EnsureVisible(list.RowCount() - 1);
    }
    done = true;
  });
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return done && model.AnnouncedExtent() == list.Extent(); }, kWaitMs));
  worker.join();
  EXPECT_EQ(model.rowCount(), 1400);
  EXPECT_EQ(model.index(0, 1).data().toString(), Q("changed"));
  EXPECT_EQ(warnings.Warnings(), std::vector<std::string>{});
}

// Between a delete-and-refill and the refresh that announces it, the rows the model announced
// are gone: it answers nothing for them, never the new generation's cells.
TEST(ResultListModelTest, CellsAreReadThroughTheAnnouncedGeneration) {
  ui::ReportList list = MakeList();
  qt::ResultListModel model(list);
  list.AppendRows(Rows(3, "old"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return model.rowCount() == 3; }, kWaitMs));
  EXPECT_EQ(model.index(2, 1).data().toString(), Q("old"));

  list.ReplaceAllRows(Rows(5, "new"));
  EXPECT_EQ(model.rowCount(), 3);
  EXPECT_FALSE(model.index(2, 1).data().isValid());
  ASSERT_TRUE(QTest::qWaitFor([&] { return model.AnnouncedExtent() == list.Extent(); }, kWaitMs));
  EXPECT_EQ(model.index(2, 1).data().toString(), Q("new"));
  EXPECT_EQ(model.index(4, 1).data().toString(), Q("new"));
}

// Cells and headings sit as their column says.
TEST(ResultListModelTest, CellsAndHeadingsTakeTheirColumnsAlignment) {
  ui::ReportList list(
      "list",
      {{"a", 10}, {"b", 10, ui::ColumnAlignment::kRight}, {"c", 10, ui::ColumnAlignment::kCenter}});
  qt::ResultListModel model(list);
  list.AppendRows({{"1", "2", "3"}});
  ASSERT_TRUE(QTest::qWaitFor([&] { return model.rowCount() == 1; }, kWaitMs));
  const Qt::Alignment expected[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
  for (int column = 0; column < 3; ++column) {
    const Qt::Alignment alignment = expected[column] | Qt::AlignVCenter;
    EXPECT_EQ(qvariant_cast<Qt::Alignment>(model.index(0, column).data(Qt::TextAlignmentRole)),
              alignment)
        << column;
    EXPECT_EQ(qvariant_cast<Qt::Alignment>(
                  model.headerData(column, Qt::Horizontal, Qt::TextAlignmentRole)),
              alignment)
        << column;
  }
}

TEST(ResultListModelTest, ScrollRequestsFollowTheAnnouncedRows) {
  ui::ReportList list = MakeList();
  qt::ResultListModel model(list);
  QSignalSpy scrolled(&model, &qt::ResultListModel::scrollRequested);
  list.AppendRows(Rows(5, "t"));
  list.EnsureVisible(4);
  list.EnsureVisible(99);  // out of range: nothing
  ASSERT_TRUE(QTest::qWaitFor([&] { return scrolled.count() > 0; }, kWaitMs));
  QApplication::processEvents();
  ASSERT_EQ(scrolled.count(), 1);
  EXPECT_EQ(scrolled[0][0].toInt(), 4);
}

}  // namespace
}  // namespace corvane::testing
