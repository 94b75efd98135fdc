// The result list's header, driven offscreen: its menu shows and hides columns, a click on a
// heading sorts what the view shows (numbers as numbers) while the list, its numbers and what
// the list's menu copies keep to the rows the user sees.
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>

#include "engine/result_rows.h"
#include "qt/result_list_header.h"
#include "qt/result_list_menu.h"
#include "qt/result_sort_model.h"
#include "text/charset.h"
#include "window_fixture.h"

namespace corvane::testing {
namespace {

using text::T;

class ResultListHeaderTest : public WindowTest {
 protected:
  void SetUp() override {
    OpenWindow();
    view_ = Find<QTableView>("超级列表框_采集宝贝");
    header_ = view_->horizontalHeader();
  }

  void Fill(std::vector<ui::ReportList::Row> rows) {
    const int count = static_cast<int>(rows.size());
    {
      std::lock_guard lock(state_->resultsMutex);
      form_->超级列表框_采集宝贝.ReplaceAllRows(std::move(rows));
      engine::SnapshotResultColumns(state_->resultColumns, form_->超级列表框_采集宝贝);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return view_->model()->rowCount() == count; }, kWaitMs));
  }

  // Prices whose text order is not their number order, and one row without a price.
  void FillPrices() {
    Fill({{"1", T("甲"), "5", "1", "9.9", "1", "10", "http://i/1"},
          {"2", T("乙"), "7", "2", "100.5", "2", "10", "http://i/2"},
          {"3", T("丙"), "9", "3", "", "3", "10", "http://i/3"},
          {"4", T("丁"), "1", "4", "10", "4", "10", "http://i/4"}});
  }

  void ClickHeading(int column) {
    const int x = header_->sectionViewportPosition(column) + header_->sectionSize(column) / 2;
    QTest::mouseClick(header_->viewport(), Qt::LeftButton, {}, QPoint(x, header_->height() / 2));
  }

  // The view's column, top to bottom.
  QStringList Shown(int column) {
    QStringList cells;
    for (int row = 0; row < view_->model()->rowCount(); ++row) {
      cells.push_back(view_->model()->index(row, column).data().toString());
    }
    return cells;
  }

  void OpenHeaderMenu() {
    QMenu* menu = window_->ResultHeader()->Menu();
    const QPoint pos(header_->sectionViewportPosition(1) + 5, header_->height() / 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, header_->mapToGlobal(pos));
    QApplication::sendEvent(header_->viewport(), &event);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, kWaitMs));
  }

  QAction* HeaderAction(const char* name) {
    return window_->ResultHeader()->Menu()->findChild<QAction*>(Q(name));
  }

  QTableView* view_ = nullptr;
  QHeaderView* header_ = nullptr;
};

TEST_F(ResultListHeaderTest, ClicksSortTheViewByNumberThenBackToTheListsOrder) {
  FillPrices();
  const int price = state::kColumnUnitPrice;
  const struct {
    const char* step;
    QStringList prices;
    QStringList numbers;  // each row keeps its own number
    bool indicator;
  } steps[] = {
      {"ascending", {"9.9", "10", "100.5", ""}, {"1", "4", "2", "3"}, true},
      {"descending", {"", "100.5", "10", "9.9"}, {"3", "2", "4", "1"}, true},
      {"list order", {"9.9", "100.5", "", "10"}, {"1", "2", "3", "4"}, false},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    ClickHeading(price);
    EXPECT_EQ(Shown(price), s.prices);
    EXPECT_EQ(Shown(state::kColumnSequence), s.numbers);
    EXPECT_EQ(header_->isSortIndicatorShown(), s.indicator);
  }
  // Text columns sort as text; the list itself never moved.
  ClickHeading(state::kColumnLink);
  EXPECT_EQ(Shown(state::kColumnSequence), (QStringList{"1", "2", "3", "4"}));
  ClickHeading(state::kColumnLink);
  EXPECT_EQ(Shown(state::kColumnSequence), (QStringList{"4", "3", "2", "1"}));
  EXPECT_EQ(form_->超级列表框_采集宝贝.ColumnTexts(state::kColumnLink),
            (std::vector<std::string>{"http://i/1", "http://i/2", "http://i/3", "http://i/4"}));
}

// Rows that arrive while the view is sorted take their places; a filter's new list is shown
// in the chosen order too.
TEST_F(ResultListHeaderTest, NewRowsOfASortedViewTakeTheirPlaces) {
  FillPrices();
  ClickHeading(state::kColumnUnitPrice);
  {
    std::lock_guard lock(state_->resultsMutex);
    form_->超级列表框_采集宝贝.AppendRowWithCells(
        {"5", T("戊"), "1", "1", "50", "1", "1", "http://i/5"});
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return view_->model()->rowCount() == 5; }, kWaitMs));
  EXPECT_EQ(Shown(state::kColumnUnitPrice), (QStringList{"9.9", "10", "50", "100.5", ""}));
}

// The list's menu and keys act on the row the user points at, wherever the sort put it; the
// copy of all links keeps the list's order.
TEST_F(ResultListHeaderTest, TheListsMenuFollowsTheSortedRows) {
  FillPrices();
  ClickHeading(state::kColumnUnitPrice);
  ClickHeading(state::kColumnUnitPrice);  // descending: the row without a price is on top
  view_->selectRow(2);                    // 10: the list's fourth row
  QTest::keyClick(view_, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), Q("http://i/4"));

  QMenu* menu = window_->ResultMenu()->Menu();
  const QPoint pos = view_->visualRect(view_->model()->index(0, 1)).center();
  QContextMenuEvent event(QContextMenuEvent::Mouse, pos, view_->viewport()->mapToGlobal(pos));
  QApplication::sendEvent(view_->viewport(), &event);
  ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, kWaitMs));
  for (const char* name : {"复制标题", "复制全部链接"}) {
    auto* action = menu->findChild<QAction*>(Q(name));
    ASSERT_NE(action, nullptr);
    action->trigger();
    if (std::string_view(name) == "复制标题") {
      EXPECT_EQ(QGuiApplication::clipboard()->text(), Q("丙"));
    } else {
      EXPECT_EQ(QGuiApplication::clipboard()->text(),
                Q("http://i/1\nhttp://i/2\nhttp://i/3\nhttp://i/4"));
    }
  }
  menu->hide();
}

TEST_F(ResultListHeaderTest, TheHeaderMenuShowsAndHidesColumns) {
  FillPrices();
  OpenHeaderMenu();
  // One checkable item per column, checked while shown; the columns after 链接 start hidden.
  for (int column = 0; column < state::kResultListColumnCount; ++column) {
    const QByteArray heading(
        state::kResultListColumns[column].headingUtf8.data(),
        static_cast<qsizetype>(state::kResultListColumns[column].headingUtf8.size()));
    QAction* action = HeaderAction(heading.constData());
    ASSERT_NE(action, nullptr) << column;
    EXPECT_TRUE(action->isCheckable());
    EXPECT_EQ(action->isChecked(), column <= state::kColumnLink) << column;
  }
  EXPECT_FALSE(HeaderAction("恢复采集顺序")->isEnabled());

  HeaderAction("店铺")->trigger();
  HeaderAction("单价")->trigger();
  const int shop = state::FindResultColumn("shop");
  EXPECT_FALSE(view_->isColumnHidden(shop));
  EXPECT_TRUE(view_->isColumnHidden(state::kColumnUnitPrice));
  window_->ResultHeader()->Menu()->hide();

  // A filter renews the list (a model reset): the choice stays.
  form_->编辑框_过滤关键词.SetText(T("乙"));
  ASSERT_TRUE(form_->按钮_关键词过滤.Click());
  ASSERT_TRUE(QTest::qWaitFor([&] { return view_->model()->rowCount() == 3; }, kWaitMs));
  EXPECT_FALSE(view_->isColumnHidden(shop));
  EXPECT_TRUE(view_->isColumnHidden(state::kColumnUnitPrice));

  // The last column shown cannot be hidden: the header would be gone with it.
  for (int column = 1; column < state::kResultListColumnCount; ++column) {
    view_->setColumnHidden(column, true);
  }
  OpenHeaderMenu();
  EXPECT_FALSE(HeaderAction("序号")->isEnabled());
  EXPECT_TRUE(HeaderAction("商品标题")->isEnabled());
  window_->ResultHeader()->Menu()->hide();
}

TEST_F(ResultListHeaderTest, TheHeaderMenuPutsTheListsOrderBack) {
  FillPrices();
  ClickHeading(state::kColumnUnitPrice);
  OpenHeaderMenu();
  ASSERT_TRUE(HeaderAction("恢复采集顺序")->isEnabled());
  HeaderAction("恢复采集顺序")->trigger();
  EXPECT_EQ(Shown(state::kColumnSequence), (QStringList{"1", "2", "3", "4"}));
  EXPECT_FALSE(header_->isSortIndicatorShown());
  window_->ResultHeader()->Menu()->hide();
}

}  // namespace
}  // namespace corvane::testing
