// The fetch, keyword filter and export buttons clicked in the window: each does its job and
// the view shows the result.
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include "engine/result_rows.h"
#include "platform/files.h"
#include "qt/range_bound_marks.h"
#include "sim/pages.h"
#include "text/charset.h"
#include "window_fixture.h"

namespace corvane::testing {
namespace {

using text::T;

class FilterButtonsWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    OpenWindow(/*withSandbox=*/true);
    view_ = Find<QTableView>("超级列表框_采集宝贝");
    // Three rows as a run would have left them.
    std::lock_guard lock(state_->resultsMutex);
    form_->超级列表框_采集宝贝.ReplaceAllRows(
        {{"1", T("二手手机 九成新"), "5", "1.00", "9.90", "0.99", "10.00", "http://i/1"},
         {"2", T("新款手机壳"), "7", "2.00", "19.90", "1.99", "10.00", "http://i/2"},
         {"3", T("清仓 手机膜"), "9", "3.00", "29.90", "2.99", "10.00", "http://i/3"}});
    engine::SnapshotResultColumns(state_->resultColumns, form_->超级列表框_采集宝贝);
  }

  QTableView* view_ = nullptr;
};

TEST_F(FilterButtonsWindowTest, FetchThenFilterLeavesTheRowsWithoutTheKeywords) {
  ASSERT_TRUE(QTest::qWaitFor([&] { return view_->model()->rowCount() == 3; }, kWaitMs));
  auto* fetch = Find<QPushButton>("按钮_在线获取");
  QTest::mouseClick(fetch, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return StatusPart(0) == Q("获取过滤关键词完成！"); }, kWaitMs));
  // Each widget follows its own model: the status label may be refreshed before the others.
  EXPECT_TRUE(QTest::qWaitFor([&] { return fetch->isEnabled(); }, kWaitMs));
  const QString fetched =
      QString::fromUtf8(sim::kFilterKeywordsUtf8.data(), sim::kFilterKeywordsUtf8.size());
  auto* keywords = Find<QPlainTextEdit>("编辑框_过滤关键词");
  EXPECT_TRUE(QTest::qWaitFor([&] { return keywords->toPlainText() == fetched; }, kWaitMs));
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return StatusPart(1) == Q("共获取到：8个过滤关键词！"); }, kWaitMs));

  QTest::mouseClick(Find<QPushButton>("按钮_关键词过滤"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return view_->model()->rowCount() == 1; }, kWaitMs));
  EXPECT_EQ(view_->model()->index(0, 0).data().toString(), Q("1"));
  EXPECT_EQ(view_->model()->index(0, 1).data().toString(), Q("新款手机壳"));
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return StatusPart(1) == Q("过滤后还有：1件宝贝！"); }, kWaitMs));
}

// The bounds typed into the boxes of "过滤设置" narrow the view; a bound that is no number
// leaves it as it is and asks for one.
TEST_F(FilterButtonsWindowTest, RangeFiltersNarrowTheViewByTheTypedBounds) {
  ASSERT_TRUE(QTest::qWaitFor([&] { return view_->model()->rowCount() == 3; }, kWaitMs));
  const auto type = [&](const char* box, const char* text) {
    auto* edit = Find<QLineEdit>(box);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    // Key by key, with the character each key types (full-width ones have no key of their own).
    for (const QChar c : Q(text)) {
      QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  };
  type("编辑框_佣金过滤3", "2.5");  // paid commission 1.00, 2.00, 3.00
  type("编辑框_佣金过滤4", "x");
  QTest::mouseClick(Find<QPushButton>("按钮_支出过滤"), Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return StatusPart(0) == Q("请输入正确的数字！"); }, kWaitMs));
  EXPECT_EQ(form_->超级列表框_采集宝贝.RowCount(), 3);
  // A running collection soon writes its own text into part 0; the box that is no number
  // stays marked, with the answer as its tooltip, until it is edited.
  form_->状态条1.SetStatusText(0, T("正在采集[联盟采集]任务的第[2]个关键词：T恤"));
  EXPECT_TRUE(qt::HasBadBoundMark(Find<QLineEdit>("编辑框_佣金过滤4")));
  EXPECT_EQ(Find<QLineEdit>("编辑框_佣金过滤4")->toolTip(), Q("请输入正确的数字！"));
  EXPECT_FALSE(qt::HasBadBoundMark(Find<QLineEdit>("编辑框_佣金过滤3")));

  type("编辑框_佣金过滤4", "");
  EXPECT_FALSE(qt::HasBadBoundMark(Find<QLineEdit>("编辑框_佣金过滤4")));
  EXPECT_TRUE(Find<QLineEdit>("编辑框_佣金过滤4")->toolTip().isEmpty());
  type("编辑框_佣金过滤1", "１.５");  // commission 0.99, 1.99, 2.99; full-width digits
  QTest::mouseClick(Find<QPushButton>("按钮_佣金过滤"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return view_->model()->rowCount() == 2; }, kWaitMs));
  EXPECT_EQ(view_->model()->index(0, 0).data().toString(), Q("1"));
  EXPECT_EQ(view_->model()->index(0, 1).data().toString(), Q("新款手机壳"));
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return StatusPart(1) == Q("过滤后还有：2件宝贝！"); }, kWaitMs));

  QTest::mouseClick(Find<QPushButton>("按钮_支出过滤"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return view_->model()->rowCount() == 1; }, kWaitMs));
  EXPECT_EQ(view_->model()->index(0, 1).data().toString(), Q("清仓 手机膜"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return StatusPart(0) == Q("支出过滤完成！"); }, kWaitMs));
}

// The export asks with the Qt save dialog; a name typed without an extension gets ".txt".
TEST_F(FilterButtonsWindowTest, ExportWritesTheLinksThroughTheSaveDialog) {
  const std::filesystem::path chosen = dir_.Path() / "links";
  bool dialogSeen = false;
  QTimer::singleShot(0, [&] {
    (void)QTest::qWaitFor(
        [] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; },
        kWaitMs);
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    dialogSeen = true;
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(QDir(dialog->directory()).absolutePath(),
              QDir(QString::fromStdString(dir_.Path().string())).absolutePath());
    EXPECT_EQ(dialog->nameFilters(), QStringList{Q("文本文档 (*.txt)")});
    dialog->selectFile(QString::fromStdString(chosen.string()));
    QMetaObject::invokeMethod(dialog, "accept");
  });
  QTest::mouseClick(Find<QPushButton>("按钮_导出网址"), Qt::LeftButton);
  EXPECT_TRUE(dialogSeen);
  EXPECT_EQ(platform::ReadWholeFile(dir_.Path() / "links.txt"),
            "http://i/1\r\nhttp://i/2\r\nhttp://i/3\r\n");
}

}  // namespace
}  // namespace corvane::testing
