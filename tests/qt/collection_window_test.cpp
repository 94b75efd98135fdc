// Collection runs driven through the window against the in-process sandbox: the rows appear in
// the view as pages arrive, Qt's model tester finds nothing wrong while a run appends and a new
// run clears the list, and closing the window stops and joins a run that is going.
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include "engine/collection_run.h"
#include "platform/thread.h"
#include "qt/result_list_model.h"
#include "text/charset.h"
#include "window_fixture.h"

namespace corvane::testing {
namespace {

using text::T;

class CollectionWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    OpenWindow(/*withSandbox=*/true);
    view_ = Find<QTableView>("超级列表框_采集宝贝");
    start_ = Find<QPushButton>("按钮_开始采集");
  }

  // The view shows the end of the run that the form's state has reached: its model has
  // announced the list's generation (a second run's as many rows are not the first run's).
  bool RunEnded() {
    const qt::ResultListModel* model = window_->ResultModel();
    return form_->按钮_开始采集.IsEnabled() &&
           form_->状态条1.PartText(state::kStatusTask) == T("全部关键词采集完成！") &&
           start_->isEnabled() && StatusPart(0) == Q("全部关键词采集完成！") &&
           view_->model()->rowCount() == form_->超级列表框_采集宝贝.RowCount() && model &&
           model->AnnouncedExtent() == form_->超级列表框_采集宝贝.Extent();
  }

  QTableView* view_ = nullptr;
  QPushButton* start_ = nullptr;
};

TEST_F(CollectionWindowTest, StartButtonRunsTheCollectionIntoTheView) {
  WarningCollector warnings;
  QAbstractItemModelTester tester(view_->model(),
                                  QAbstractItemModelTester::FailureReportingMode::Warning);
  form_->编辑框_关键词.SetText(T("连衣裙\r\nT恤"));
  form_->编辑框_页数.SetText("2");

  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    QTest::mouseClick(start_, Qt::LeftButton);
    // The click disabled the button at once; the worker enables it again at the end.
    EXPECT_TRUE(!form_->按钮_开始采集.IsEnabled() ||
                form_->状态条1.PartText(state::kStatusTask) == T("全部关键词采集完成！"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return RunEnded(); }, kWaitMs));
    const int rows = view_->model()->rowCount();
    EXPECT_GT(rows, 40);
    EXPECT_TRUE(QTest::qWaitFor([&] { return StatusPart(1) == Q("共采集到：%1件宝贝").arg(rows); },
                                kWaitMs));
    // Cells read through the model are the list's, in UTF-8.
    const auto& list = form_->超级列表框_采集宝贝;
    EXPECT_EQ(view_->model()->index(rows - 1, 0).data().toString(), QString::number(rows));
    EXPECT_EQ(view_->model()->index(0, 1).data().toString(), qt::FromCp936(list.Cell(0, 1)));
    // The list followed the newest row.
    EXPECT_TRUE(view_->visualRect(view_->model()->index(rows - 1, 0))
                    .intersects(view_->viewport()->rect()));
    EXPECT_FALSE(view_->selectionModel()->hasSelection());
  }
  EXPECT_EQ(warnings.Warnings(), std::vector<std::string>{});
}

TEST_F(CollectionWindowTest, ClosingDuringARunStopsAndJoinsItsWorker) {
  sim::Faults slow;
  slow.latencyMs = 300;
  sandbox_->SetFaults(slow);
  form_->编辑框_关键词.SetText(T("连衣裙\r\nT恤\r\n手机壳\r\n运动鞋"));
  QTest::mouseClick(start_, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return sandbox_->SearchRequestCount() >= 2; }, kWaitMs));

  EXPECT_TRUE(window_->close());
  // The worker's routine has returned by the time the close is done; the rows it left stay.
  std::uint32_t exitCode = platform::kStillActive;
  ASSERT_TRUE(platform::GetExitCodeThread(state_->workerThreadHandle, exitCode));
  EXPECT_NE(exitCode, platform::kStillActive);
  EXPECT_EQ(form_->状态条1.PartText(state::kStatusTask), T("采集已停止！"));
  const int rows = form_->超级列表框_采集宝贝.RowCount();
  QApplication::processEvents();
  EXPECT_EQ(form_->超级列表框_采集宝贝.RowCount(), rows);
  // TearDown destroys the window, the form and the state right away (ASan watches this).
}

TEST_F(CollectionWindowTest, EscapeDuringARunStopsItToo) {
  sim::Faults slow;
  slow.latencyMs = 300;
  sandbox_->SetFaults(slow);
  QTest::mouseClick(start_, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return sandbox_->SearchRequestCount() >= 1; }, kWaitMs));
  QTest::keyClick(window_.get(), Qt::Key_Escape);
  EXPECT_FALSE(window_->isVisible());
  EXPECT_EQ(form_->状态条1.PartText(state::kStatusTask), T("采集已停止！"));
}

}  // namespace
}  // namespace corvane::testing
