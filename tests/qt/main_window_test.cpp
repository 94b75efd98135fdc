// The main window as the user first sees it: every control at its place with its caption or
// initial content, the start-up status texts, and the controls' basic behaviour.
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <thread>
#include <variant>

#include "qt/collect_menu.h"
#include "qt/result_list_model.h"
#include "text/charset.h"
#include "window_fixture.h"

namespace corvane::testing {
namespace {

using text::T;

// What a control shows: a caption, or an edit box's content.
QString ShownText(QWidget* widget) {
  // The group box is tested first and the edit boxes last; a control of no listed kind, such as
  // the combo box or the table, shows an empty string, which matches the "" its layout entry
  // expects.
  if (auto* box = qobject_cast<QGroupBox*>(widget)) return box->title();
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text();
  if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) return edit->toPlainText();
  return {};
}

// One expected control: its object name, the object name of its parent, its geometry in that
// parent's coordinates and the text ShownText should give.
struct Placement {
  const char* name;
  const char* parent;  // nullptr: the form's area below the menu bar
  QRect geometry;
  const char* shown;
  // Checked only for labels; most are left-aligned, and the three labels to the left of an edit
  // box are right-aligned.
  Qt::Alignment alignment = Qt::AlignLeft;  // labels
};

// Geometries are relative to the parent widget, so a control inside a group box is placed against
// the box's corner and not the form's.
const Placement kLayout[] = {
    {"分组框_过滤", nullptr, {0, 0, 272, 80}, "过滤设置"},
    {"按钮_支出过滤", "分组框_过滤", {192, 48, 72, 24}, "支出过滤"},
    {"编辑框_佣金过滤4", "分组框_过滤", {112, 48, 72, 24}, ""},
    {"标签9", "分组框_过滤", {88, 48, 16, 24}, "--"},
    {"编辑框_佣金过滤3", "分组框_过滤", {8, 48, 72, 24}, ""},
    {"按钮_佣金过滤", "分组框_过滤", {192, 16, 72, 24}, "佣金过滤"},
    {"编辑框_佣金过滤2", "分组框_过滤", {112, 16, 72, 24}, ""},
    {"标签11", "分组框_过滤", {88, 16, 16, 24}, "--"},
    {"编辑框_佣金过滤1", "分组框_过滤", {8, 16, 72, 24}, ""},
    {"分组框1", nullptr, {0, 88, 272, 48}, "采集范围"},
    {"单选框_天猫", "分组框1", {208, 24, 48, 16}, "天猫"},
    {"单选框_淘宝", "分组框1", {104, 24, 56, 16}, "淘宝"},
    {"单选框_所有的", "分组框1", {8, 24, 56, 16}, "全部"},
    {"分组框2", nullptr, {0, 144, 272, 136}, "采集参数设置"},
    {"组合框_店铺等级", "分组框2", {168, 64, 96, 20}, ""},
    {"标签5", "分组框2", {112, 64, 48, 24}, "店铺等级"},
    {"标签8", "分组框2", {16, 24, 48, 24}, "佣金比率", Qt::AlignRight},
    {"编辑框_佣金比例", "分组框2", {72, 24, 48, 24}, "20"},
    {"标签2", "分组框2", {128, 24, 8, 24}, "%"},
    {"标签3", "分组框2", {160, 24, 24, 24}, "页数"},
    {"编辑框_页数", "分组框2", {192, 24, 72, 24}, "3"},
    {"编辑框_推广数小", "分组框2", {72, 64, 24, 24}, "5"},
    {"标签4", "分组框2", {16, 64, 48, 24}, "30天销量", Qt::AlignRight},
    {"标签99", "分组框2", {16, 104, 48, 24}, "价格范围", Qt::AlignRight},
    {"编辑框_价格小", "分组框2", {72, 104, 72, 24}, "30"},
    {"标签6", "分组框2", {152, 104, 16, 24}, "--"},
    {"编辑框_价格大", "分组框2", {176, 104, 88, 24}, "888"},
    {"分组框3", nullptr, {0, 288, 272, 152}, "过滤关键词设置"},
    {"按钮_在线获取", "分组框3", {144, 120, 72, 24}, "在线获取"},
    {"按钮_关键词过滤", "分组框3", {32, 120, 72, 24}, "关键词过滤"},
    // No filter keyword file: the box is emptied, never left with its design text.
    {"编辑框_过滤关键词", "分组框3", {8, 16, 256, 96}, ""},
    {"分组框4", nullptr, {0, 448, 272, 128}, "采集关键词设置"},
    {"编辑框_关键词", "分组框4", {8, 16, 256, 104}, "每行一个关键词"},
    {"超级列表框_采集宝贝", nullptr, {280, 0, 944, 608}, ""},
    {"按钮_开始采集", nullptr, {32, 584, 96, 24}, "开始采集"},
    {"按钮_导出网址", nullptr, {136, 584, 96, 24}, "导出网址"},
};

TEST_F(WindowTest, EveryControlHasItsPlaceCaptionAndInitialContent) {
  OpenWindow();
  EXPECT_EQ(window_->windowTitle(), Q("欢迎使用Corvane"));
  for (const Placement& place : kLayout) {
    SCOPED_TRACE(place.name);
    QWidget* widget = Find(place.name);
    if (!widget) continue;
    // A control with no parent listed must sit directly on the form area below the menu bar, which
    // is compared by object name.
    const QString parent = place.parent ? Q(place.parent) : window_->FormArea()->objectName();
    EXPECT_EQ(widget->parentWidget()->objectName(), parent);
    EXPECT_EQ(widget->geometry(), place.geometry);
    EXPECT_EQ(ShownText(widget), Q(place.shown));
    EXPECT_TRUE(widget->isVisible());
    EXPECT_TRUE(widget->isEnabled());
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      // Only the horizontal bits are compared, so a vertical alignment the label may also carry
      // does not fail the test.
      EXPECT_EQ(label->alignment() & Qt::AlignHorizontal_Mask, place.alignment);
      // Nothing the user should read is cut off.
      EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()),
                label->contentsRect().width());
    }
    if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) {
      EXPECT_EQ(edit->lineWrapMode(), QPlainTextEdit::WidgetWidth);
      EXPECT_EQ(edit->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    }
    if (auto* box = qobject_cast<QGroupBox*>(widget)) {
      // The caption is drawn in blue (its strokes are smoothed at the edges).
      const QImage title = box->grab(QRect(0, 0, box->width(), 14)).toImage();
      int blue = 0;
      for (int y = 0; y < title.height(); ++y) {
        for (int x = 0; x < title.width(); ++x) {
          const QColor pixel = title.pixelColor(x, y);
          // A pixel counts as blue only if its blue channel is high and its red and green are both
          // low; the anti-aliased edges fail this test, which is why more than 20 such pixels are
          // asked for and not a share of the caption.
          blue += pixel.blue() > 200 && pixel.red() < 120 && pixel.green() < 120;
        }
      }
      EXPECT_GT(blue, 20);
    }
  }
}

TEST_F(WindowTest, WindowIsFixedAndTheStatusBarLiesBelowTheList) {
  OpenWindow();
  // Equal minimum and maximum sizes are what keep the window from being resized.
  EXPECT_EQ(window_->minimumSize(), window_->maximumSize());
  EXPECT_FALSE(window_->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(window_->windowFlags() & Qt::WindowMinimizeButtonHint);
  QWidget* bar = Find("状态条1");
  ASSERT_NE(bar, nullptr);
  // QRect::bottom() is the last row inside the rectangle, so the bar must start at least one pixel
  // below it.
  EXPECT_GE(bar->y(), Find("超级列表框_采集宝贝")->geometry().bottom() + 1);
  // The bar's last row is the area's last row, height minus one, so it reaches the bottom edge.
  EXPECT_EQ(bar->geometry().bottom(), window_->FormArea()->height() - 1);
  // Parts end at 400 and 1150; the last one runs to the window's edge.
  const int rightEdges[] = {400, 1150, window_->width()};
  for (int part = 0; part < 3; ++part) {
    auto* label = Find<QLabel>(("状态条1_part" + std::to_string(part)).c_str());
    EXPECT_EQ(label->geometry().right() + 1, rightEdges[part]) << part;
  }
  // Every control lies inside the form's area, and that inside the window.
  QWidget* area = window_->FormArea();
  // Only direct children are checked; controls inside the group boxes are already placed against
  // their box by kLayout.
  for (QWidget* child : area->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    EXPECT_TRUE(area->rect().contains(child->geometry())) << child->objectName().toStdString();
  }
  for (QWidget* child : window_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    EXPECT_TRUE(window_->rect().contains(child->geometry())) << child->objectName().toStdString();
  }
}

// The menu bar sits above the form: the form keeps the size it was laid out for and the window
// grows by exactly the bar, which nothing of the form overlaps.
TEST_F(WindowTest, MenuBarLiesAboveTheFormAndTheWindowGrowsByIt) {
  OpenWindow();
  QMenuBar* bar = window_->MenuBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_GT(bar->height(), 10);
  // The bar spans the window's full width from its top-left corner, and the form area starts at
  // the bar's height with the fixed client size.
  EXPECT_EQ(bar->geometry(), QRect(0, 0, window_->width(), bar->height()));
  EXPECT_EQ(window_->FormArea()->geometry(),
            QRect(0, bar->height(), qt::kClientWidth, qt::kClientHeight));
  EXPECT_EQ(window_->size(), QSize(qt::kClientWidth, qt::kClientHeight + bar->height()));
  EXPECT_EQ(window_->minimumSize(), window_->maximumSize());
  // In the window's own coordinates every control lies lower by the bar's height.
  QWidget* list = Find("超级列表框_采集宝贝");
  ASSERT_NE(list, nullptr);
  // The list sits at (280, 0) in the form area, so in window coordinates its corner moves down by
  // exactly the bar's height.
  EXPECT_EQ(list->mapTo(window_.get(), QPoint(0, 0)), QPoint(280, bar->height()));

  const QList<QAction*> menus = bar->actions();
  ASSERT_EQ(menus.size(), 2);
  EXPECT_EQ(menus[0]->text(), Q("采集"));
  EXPECT_EQ(menus[1]->text(), Q("推广"));
  // Separators have no caption and are skipped, so the lists below compare only the visible item
  // texts in their order.
  const auto items = [](QMenu* menu) {
    QStringList captions;
    for (QAction* action : menu->actions()) {
      if (!action->isSeparator()) captions << action->text();
    }
    return captions;
  };
  EXPECT_EQ(items(window_->Collect().Menu()),
            QStringList({Q("开始"), Q("停止"), Q("采集设置…"), Q("重新登录"), Q("只要有券商品"),
                         Q("只保留有券商品")}));
  EXPECT_EQ(items(menus[1]->menu()), QStringList({Q("推广位…"), Q("生成推广链接"), Q("停止生成"),
                                                  Q("导出推广文案…"), Q("推广文案模板…")}));
}

TEST_F(WindowTest, ResultListIsLaidOutAsAReport) {
  OpenWindow();
  auto* view = Find<QTableView>("超级列表框_采集宝贝");
  ASSERT_NE(view, nullptr);
  const char* titles[] = {"序号", "商品标题", "30天推广量", "30天支出佣金",
                          "单价", "佣金",     "佣金比率",   "链接"};
  // Expected widths of the eight shown columns, in the same order as the titles.
  const int widths[] = {50, 250, 100, 100, 60, 70, 90, 220};
  // The eight columns are shown first; the later ones are kept but hidden until asked for.
  ASSERT_EQ(view->model()->columnCount(), state::kResultListColumnCount);
  for (int column = 0; column < state::kResultListColumnCount; ++column) {
    // Columns from index 8 on must exist in the model but be hidden, and their titles and widths
    // are not checked.
    EXPECT_EQ(view->isColumnHidden(column), column >= 8) << column;
    if (column >= 8) continue;
    EXPECT_EQ(view->model()->headerData(column, Qt::Horizontal).toString(), Q(titles[column]));
    EXPECT_EQ(view->horizontalHeader()->sectionSize(column), widths[column]);
  }
  EXPECT_FALSE(view->horizontalHeader()->isSortIndicatorShown());
  EXPECT_EQ(view->model()->rowCount(), 0);
  EXPECT_EQ(view->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(view->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_TRUE(view->showGrid());
  EXPECT_FALSE(view->isSortingEnabled());
  EXPECT_FALSE(view->horizontalHeader()->sectionsMovable());
  EXPECT_EQ(view->font().pixelSize(), 14);
  EXPECT_FALSE(view->selectionModel()->hasSelection());
}

// The 序号 column keeps its laid-out width while its numbers fit, and widens once they do not:
// a sixth digit is shown, not cut to "100…".
TEST_F(WindowTest, SequenceNumbersAreNeverCut) {
  OpenWindow();
  auto* view = window_->ResultView();
  ui::ReportList& list = form_->超级列表框_采集宝贝;
  // Each fill replaces all rows at once under the results mutex; the sequence numbers run from 1
  // to count, so the widest number is count itself.
  const auto fill = [&](int count) {
    std::vector<ui::ReportList::Row> rows(count);
    for (int r = 0; r < count; ++r) {
      rows[r] = {std::to_string(r + 1), "t", "1", "1", "1", "1", "1", "http://i/"};
    }
    std::lock_guard lock(state_->resultsMutex);
    list.ReplaceAllRows(std::move(rows));
  };
  const auto width = [&] { return view->horizontalHeader()->sectionSize(0); };
  // 999 has three digits and fits the laid-out width of 50, so the column must not have grown yet.
  fill(999);
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->model()->rowCount() == 999; }, kWaitMs));
  EXPECT_EQ(width(), 50);
  // 100000 has six digits and no longer fits, so the column must have widened past 50.
  fill(100000);
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->model()->rowCount() == 100000; }, kWaitMs));
  EXPECT_GT(width(), 50);
  // What the style asks for the numbers in sight at the list's end.
  view->scrollToBottom();
  // sizeHintForColumn is protected in QTableView but public in QAbstractItemView; the cast reaches
  // the public declaration while the call still dispatches to the table's override, which measures
  // the rows in sight after the scroll.
  EXPECT_GE(width(), static_cast<QAbstractItemView*>(view)->sizeHintForColumn(0));
}

struct StartUpCase {
  const char* name;
  const char* filterFile;  // nullptr: no file
  const char* filterBox;
  // Makes gtest print the case's name instead of dumping its bytes.
  friend void PrintTo(const StartUpCase& c, std::ostream* os) { *os << c.name; }
};

class StartUpTest : public WindowTest, public ::testing::WithParamInterface<StartUpCase> {};

TEST_P(StartUpTest, InitMainWindowWritesItsStatusTextsAndLoadsTheFilterKeywords) {
  // No sandbox; the second argument gives the filter keyword file's content, or none when it is
  // nullptr.
  OpenWindow(false, GetParam().filterFile);
  EXPECT_EQ(form_->编辑框_过滤关键词.Text(), T(GetParam().filterBox));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        // The model keeps CR LF line breaks while the plain text edit holds plain LF, so the
        // expected text is converted before comparing.
        return Find<QPlainTextEdit>("编辑框_过滤关键词")->toPlainText() ==
               Q(GetParam().filterBox).replace(Q("\r\n"), Q("\n"));
      },
      kWaitMs));
  EXPECT_TRUE(QTest::qWaitFor([&] { return StatusPart(0) == Q("程序初始化完成"); }, kWaitMs));
  EXPECT_EQ(StatusPart(1), Q("界面初始化完成，请放心使用！"));
  EXPECT_EQ(StatusPart(2), Q("当前版本：") + Q(qt::MainWindow::VersionText()));
  for (int part = 0; part < 3; ++part) {
    auto* label = Find<QLabel>(("状态条1_part" + std::to_string(part)).c_str());
    // The indent takes room from the text, so each part's text must fit in the contents width
    // minus it.
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()),
              label->contentsRect().width() - label->indent());
  }
  // The form's other initial state.
  EXPECT_TRUE(form_->单选框_所有的.IsChecked());
  EXPECT_TRUE(Find<QRadioButton>("单选框_所有的")->isChecked());
  // -1 means no item is chosen, both in the model and in the widget.
  EXPECT_EQ(form_->组合框_店铺等级.SelectedIndex(), -1);
  EXPECT_EQ(Find<QComboBox>("组合框_店铺等级")->currentIndex(), -1);
}

// The third argument names each instance after its case, such as
// FilterFile/StartUpTest.Init…/Present.
INSTANTIATE_TEST_SUITE_P(FilterFile, StartUpTest,
                         ::testing::Values(StartUpCase{"Missing", nullptr, ""},
                                           StartUpCase{"Present", "二手|仿品", "二手|仿品"},
                                           StartUpCase{"MultiLine", "甲\r\n乙", "甲\r\n乙"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, RadioButtonsFormOneGroupBothWays) {
  OpenWindow();
  auto* taobao = Find<QRadioButton>("单选框_淘宝");
  auto* all = Find<QRadioButton>("单选框_所有的");
  QTest::mouseClick(taobao, Qt::LeftButton);
  EXPECT_TRUE(form_->单选框_淘宝.IsChecked());
  EXPECT_FALSE(form_->单选框_所有的.IsChecked());
  EXPECT_FALSE(all->isChecked());
  // A change of the model, from another thread, reaches the widgets.
  std::thread([&] { form_->单选框_天猫.SetChecked(true); }).join();
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return Find<QRadioButton>("单选框_天猫")->isChecked(); }, kWaitMs));
  EXPECT_FALSE(taobao->isChecked());
  // The model may leave none checked; so does the view.
  form_->单选框_天猫.SetChecked(false);
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return !Find<QRadioButton>("单选框_天猫")->isChecked(); }, kWaitMs));
  // Unchecking the model's only checked button leaves all three radio buttons unchecked, which a
  // plain exclusive button group would not allow.
  EXPECT_FALSE(taobao->isChecked() || all->isChecked());
}

TEST_F(WindowTest, ShopLevelListAnswersMinusOneUntilChosen) {
  OpenWindow();
  auto* box = Find<QComboBox>("组合框_店铺等级");
  // Twenty shop levels, from the first item to the last.
  ASSERT_EQ(box->count(), 20);
  EXPECT_EQ(box->itemText(0), Q("一心"));
  EXPECT_EQ(box->itemText(19), Q("五金冠"));
  EXPECT_FALSE(box->isEditable());
  EXPECT_EQ(form_->组合框_店铺等级.SelectedIndex(), -1);
  box->setFocus();
  // With nothing chosen, the first Down key selects index 0 and the next one index 1.
  QTest::keyClick(box, Qt::Key_Down);
  EXPECT_EQ(form_->组合框_店铺等级.SelectedIndex(), 0);
  QTest::keyClick(box, Qt::Key_Down);
  EXPECT_EQ(form_->组合框_店铺等级.SelectedIndex(), 1);
  box->showPopup();
  EXPECT_TRUE(QTest::qWaitFor([&] { return box->view()->isVisible(); }, kWaitMs));
  // The popup must be tall enough to show several items, not a single row.
  EXPECT_GE(box->view()->window()->height(), 160);
  box->hidePopup();
}

// Looks up the model box whose name equals the widget's object name converted to CP936; a name of
// no listed box gives nullptr.
ui::EditBox* EditBoxNamed(state::MainForm& f, const char* name) {
  for (ui::EditBox* box :
       {&f.编辑框_佣金过滤1, &f.编辑框_佣金过滤2, &f.编辑框_佣金过滤3, &f.编辑框_佣金过滤4,
        &f.编辑框_佣金比例, &f.编辑框_页数, &f.编辑框_推广数小, &f.编辑框_价格小, &f.编辑框_价格大,
        &f.编辑框_过滤关键词, &f.编辑框_关键词}) {
    if (box->Name() == T(name)) return box;
  }
  return nullptr;
}

struct TypingCase {
  const char* name;
  const char* box;
  // A string is typed character by character with keyClicks; a Qt::Key is sent as a single key
  // click.
  std::vector<std::variant<const char*, Qt::Key>> keys;
  const char* model;  // UTF-8 of the model's CP936 text
  friend void PrintTo(const TypingCase& c, std::ostream* os) { *os << c.name; }
};

class TypingTest : public WindowTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(TypingTest, WhatTheUserTypesReachesTheModel) {
  OpenWindow();
  QWidget* box = Find(GetParam().box);
  ASSERT_NE(box, nullptr);
  box->setFocus();
  // Select all and delete empties the box first, so the model ends up with only what the case
  // types.
  QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(box, Qt::Key_Delete);
  for (const auto& key : GetParam().keys) {
    if (std::holds_alternative<Qt::Key>(key)) {
      QTest::keyClick(box, std::get<Qt::Key>(key));
    } else {
      QTest::keyClicks(box, Q(std::get<const char*>(key)));
    }
  }
  ui::EditBox* model = EditBoxNamed(*form_, GetParam().box);
  ASSERT_NE(model, nullptr);
  // The model holds CP936, so it is converted to UTF-8 before comparing: Return in the page box
  // adds nothing ("12"), while in the keyword box it becomes a CR LF line break ("ab\r\ncd").
  EXPECT_EQ(text::Cp936ToUtf8(model->Text()), GetParam().model);
  // The focus stays where the user typed (Enter moves nothing).
  EXPECT_TRUE(box->hasFocus());
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, TypingTest,
    ::testing::Values(
        TypingCase{"PageBox", "编辑框_页数", {"12", Qt::Key_Return}, "12"},
        TypingCase{"IdleFilterBox", "编辑框_佣金过滤1", {"abc"}, "abc"},
        TypingCase{"KeywordLines", "编辑框_关键词", {"ab", Qt::Key_Return, "cd"}, "ab\r\ncd"},
        TypingCase{"FilterKeywords", "编辑框_过滤关键词", {"x|y"}, "x|y"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, ModelTextsReachTheBoxesWithoutEchoingBack) {
  OpenWindow();
  auto* keywords = Find<QPlainTextEdit>("编辑框_关键词");
  int modelChanges = 0;
  // Counts every change the model announces while `counting` is held.
  auto counting = form_->编辑框_关键词.Changed().Subscribe([&](const auto&) { ++modelChanges; });
  std::thread([&] { form_->编辑框_关键词.SetText(T("连衣裙\r\nT恤")); }).join();
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return keywords->toPlainText() == Q("连衣裙\nT恤"); }, kWaitMs));
  // Lets any change the widget might send back to the model arrive before the count is read; a
  // count of 1 means only the SetText itself changed the model.
  QApplication::processEvents();
  EXPECT_EQ(modelChanges, 1);
  EXPECT_EQ(form_->编辑框_关键词.Text(), T("连衣裙\r\nT恤"));
}

TEST_F(WindowTest, EscapeClosesTheWindow) {
  OpenWindow();
  Find("编辑框_关键词")->setFocus();
  // Escape goes to the focused edit box and not to the window, so the close must come through from
  // the focused control.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window_->isVisible(); }, kWaitMs));
}

TEST_F(WindowTest, BoundButtonsRunTheirHandler) {
  OpenWindow();
  // The range filters are bound by the window.
  const std::pair<const char*, const char*> rangeButtons[] = {{"按钮_支出过滤", "支出过滤完成！"},
                                                              {"按钮_佣金过滤", "佣金过滤完成！"}};
  for (const auto& [name, done] : rangeButtons) {
    QTest::mouseClick(Find<QPushButton>(name), Qt::LeftButton);
    // The status text is checked right after the click, so the range filter's handler writes it
    // before the click returns.
    EXPECT_EQ(form_->状态条1.PartText(state::kStatusTask), T(done));
  }
  // The owners of the fetch, the filter and the export bind them on the form.
  int clicks = 0;
  // A handler set on the form's button model runs when the widget is clicked.
  form_->按钮_导出网址.SetClickHandler([&] { ++clicks; });
  QTest::mouseClick(Find<QPushButton>("按钮_导出网址"), Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
  // A disabled model disables the widget.
  form_->按钮_导出网址.SetEnabled(false);
  // The widget follows the model later, so its disabled state is waited for.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !Find("按钮_导出网址")->isEnabled(); }, kWaitMs));
}

}  // namespace
}  // namespace corvane::testing
