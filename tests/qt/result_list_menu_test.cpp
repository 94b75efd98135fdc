// The result list's context menu and keys, driven offscreen as a publisher would: the copies
// reach the clipboard, links open in the (redirected) browser, the table is saved as the
// collector's CSV, and "停止采集" stops a run, keeping its rows, and is disabled between runs.
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QUrl>

#include "engine/result_rows.h"
#include "export/table_export.h"
#include "platform/files.h"
#include "qt/result_list_menu.h"
#include "text/charset.h"
#include "window_fixture.h"

namespace corvane::testing {
namespace {

using text::T;

// Stands in for the system browser: the URLs QDesktopServices was asked to open.
class UrlCatcher : public QObject {
  Q_OBJECT

 public:
  UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "Open"); }
  ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); }
  Q_INVOKABLE void Open(const QUrl& url) { urls.push_back(url.toString()); }
  QStringList urls;
};

class ResultListMenuTest : public WindowTest {
 protected:
  void SetUp() override {
    OpenWindow(/*withSandbox=*/true);
    view_ = Find<QTableView>("超级列表框_采集宝贝");
    menu_ = window_->ResultMenu()->Menu();
    QGuiApplication::clipboard()->clear();
  }

  // Rows as a run would have left them; the view shows them.
  void Fill(std::vector<ui::ReportList::Row> rows) {
    const int count = static_cast<int>(rows.size());
    {
      std::lock_guard lock(state_->resultsMutex);
      form_->超级列表框_采集宝贝.ReplaceAllRows(std::move(rows));
      engine::SnapshotResultColumns(state_->resultColumns, form_->超级列表框_采集宝贝);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return view_->model()->rowCount() == count; }, kWaitMs));
  }
  void FillThree() {
    Fill({{"1", T("二手手机 九成新"), "5", "1.00", "9.90", "0.99", "10.00", "http://i/1"},
          {"2", T("新款手机壳"), "7", "2.00", "19.90", "1.99", "10.00", "http://i/2"},
          {"3", T("清仓, \"手机膜\""), "9", "3.00", "29.90", "2.99", "10.00", "http://i/3"}});
  }

  QPoint RowPoint(int row) { return view_->visualRect(view_->model()->index(row, 1)).center(); }

  // A right-click on `row` (-1: below the last row) opens the menu.
  void RightClick(int row) {
    const QPoint pos = row >= 0 ? RowPoint(row) : QPoint(20, view_->viewport()->height() - 10);
    QTest::mouseClick(view_->viewport(), Qt::RightButton, {}, pos);
    // What the window system sends after a right-click (QTest sends only the mouse events).
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, view_->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(view_->viewport(), &event);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu_->isVisible(); }, kWaitMs));
  }

  QAction* Action(const char* name) {
    auto* action = menu_->findChild<QAction*>(Q(name));
    EXPECT_NE(action, nullptr) << name;
    return action;
  }

  // Clicks a menu item, which closes the menu.
  void Choose(const char* name) {
    QAction* action = Action(name);
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->isEnabled()) << name;
    QTest::mouseClick(menu_, Qt::LeftButton, {}, menu_->actionGeometry(action).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !menu_->isVisible(); }, kWaitMs)) << name;
  }

  void CloseMenu() {
    menu_->hide();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !menu_->isVisible(); }, kWaitMs));
  }

  QTableView* view_ = nullptr;
  QMenu* menu_ = nullptr;
};

TEST_F(ResultListMenuTest, TheMenuOffersItsItemsInOrder) {
  FillThree();
  RightClick(1);
  QStringList captions;
  for (const QAction* action : menu_->actions()) {
    if (!action->isSeparator()) captions.push_back(action->text());
  }
  EXPECT_EQ(captions,
            (QStringList{Q("打开链接"), Q("复制链接"), Q("复制标题"), Q("生成推广链接"),
                         Q("复制推广文案"), Q("复制全部链接"), Q("导出表格…"), Q("停止采集")}));
  // The row clicked is the row selected.
  EXPECT_EQ(view_->selectionModel()->selectedRows().size(), 1);
  EXPECT_EQ(view_->selectionModel()->selectedRows().value(0).row(), 1);
  // No run goes: nothing to stop.
  EXPECT_FALSE(Action("停止采集")->isEnabled());
  CloseMenu();

  // Below the rows there is no row to open or copy.
  RightClick(-1);
  EXPECT_FALSE(Action("打开链接")->isEnabled());
  EXPECT_FALSE(Action("复制链接")->isEnabled());
  EXPECT_FALSE(Action("复制标题")->isEnabled());
  EXPECT_TRUE(Action("复制全部链接")->isEnabled());
  EXPECT_TRUE(Action("导出表格…")->isEnabled());
  CloseMenu();
}

TEST_F(ResultListMenuTest, CopiesReachTheClipboard) {
  FillThree();
  const struct {
    int row;
    const char* action;
    const char* clipboard;
  } cases[] = {
      {1, "复制链接", "http://i/2"},
      {0, "复制标题", "二手手机 九成新"},
      {2, "复制标题", "清仓, \"手机膜\""},
      {-1, "复制全部链接", "http://i/1\nhttp://i/2\nhttp://i/3"},
      {0, "复制全部链接", "http://i/1\nhttp://i/2\nhttp://i/3"},
  };
  for (const auto& c : cases) {
    QGuiApplication::clipboard()->clear();
    RightClick(c.row);
    Choose(c.action);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), Q(c.clipboard)) << c.action << " " << c.row;
  }
  // Ctrl+C copies the selected row's link, not the text of the cell that has the focus.
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, RowPoint(2));
  QTest::keyClick(view_, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), Q("http://i/3"));
  // A link holding a line break stays one line of the copied list.
  Fill({{"1", "t", "", "", "", "", "", "http://i/1\r\nhttp://evil/"},
        {"2", "u", "", "", "", "", "", "http://i/2"}});
  RightClick(0);
  Choose("复制全部链接");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), Q("http://i/1%0D%0Ahttp://evil/\nhttp://i/2"));
}

TEST_F(ResultListMenuTest, MenuDoubleClickAndEnterOpenTheRowsLinkOnce) {
  FillThree();
  UrlCatcher browser;
  RightClick(1);
  Choose("打开链接");
  EXPECT_EQ(browser.urls, QStringList{Q("http://i/2")});

  browser.urls.clear();
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, RowPoint(0));
  QTest::mouseDClick(view_->viewport(), Qt::LeftButton, {}, RowPoint(0));
  EXPECT_EQ(browser.urls, QStringList{Q("http://i/1")});

  browser.urls.clear();
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, RowPoint(2));
  QTest::keyClick(view_, Qt::Key_Return);
  QTest::keyClick(view_, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(browser.urls, (QStringList{Q("http://i/3"), Q("http://i/3")}));
}

// A link is text from the network: only web addresses go to the browser.
TEST_F(ResultListMenuTest, OnlyWebLinksAreOpened) {
  const struct {
    const char* link;
    const char* opened;  // nullptr: not opened, the menu item disabled
  } cases[] = {
      {"http://item.example.com/item.htm?id=5", "http://item.example.com/item.htm?id=5"},
      {"https://item.example.com/item.htm?id=6", "https://item.example.com/item.htm?id=6"},
      {"//item.example.com/item.htm?id=7", "https://item.example.com/item.htm?id=7"},
      {"file:///etc/passwd", nullptr},
      {"javascript:alert(1)", nullptr},
      {"item.htm?id=8", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qt::ResultListMenu::LinkUrl(Q(c.link)).toString(), c.opened ? Q(c.opened) : QString())
        << c.link;
  }
  UrlCatcher browser;
  QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "Open");
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &browser, "Open");
  QDesktopServices::setUrlHandler(QStringLiteral("javascript"), &browser, "Open");
  QStringList expected;
  for (const auto& c : cases) {
    Fill({{"1", "t", "", "", "", "", "", c.link}});
    RightClick(0);
    EXPECT_EQ(Action("打开链接")->isEnabled(), c.opened != nullptr) << c.link;
    CloseMenu();
    QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, RowPoint(0));
    QTest::keyClick(view_, Qt::Key_Return);
    if (c.opened) expected.push_back(Q(c.opened));
  }
  EXPECT_EQ(browser.urls, expected);
  for (const char* scheme : {"https", "file", "javascript"}) {
    QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
  }
}

TEST_F(ResultListMenuTest, ExportTableWritesTheCollectorsCsvThroughASaveDialog) {
  FillThree();
  const std::filesystem::path chosen = dir_.Path() / "table";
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
    EXPECT_EQ(dialog->nameFilters(), QStringList{Q("CSV 表格 (*.csv)")});
    dialog->selectFile(QString::fromStdString(chosen.string()));
    QMetaObject::invokeMethod(dialog, "accept");
  });
  RightClick(0);
  Choose("导出表格…");
  EXPECT_TRUE(dialogSeen);
  const std::string expected =
      "\xEF\xBB\xBF序号,商品标题,30天推广量,30天支出佣金,单价,佣金,佣金比率,链接\r\n"
      "1,二手手机 九成新,5,1.00,9.90,0.99,10.00,http://i/1\r\n"
      "2,新款手机壳,7,2.00,19.90,1.99,10.00,http://i/2\r\n"
      "3,\"清仓, \"\"手机膜\"\"\",9,3.00,29.90,2.99,10.00,http://i/3\r\n";
  EXPECT_EQ(platform::ReadWholeFile(dir_.Path() / "table.csv"), expected);
  EXPECT_EQ(exports::TableCsvText(form_->超级列表框_采集宝贝), expected);
  // The link export's dialog keeps its own settings.
  EXPECT_EQ(form_->通用对话框1.FileName(), "导出网址");
}

TEST_F(ResultListMenuTest, StopEndsTheRunKeepingItsRowsAndIsDisabledBetweenRuns) {
  sim::Faults slow;
  slow.latencyMs = 300;
  sandbox_->SetFaults(slow);
  form_->编辑框_关键词.SetText(T("连衣裙\r\nT恤\r\n手机壳\r\n运动鞋"));
  form_->编辑框_页数.SetText("10");
  QAction* stop = Action("停止采集");
  EXPECT_FALSE(stop->isEnabled());

  QTest::mouseClick(Find<QPushButton>("按钮_开始采集"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return view_->model()->rowCount() > 0; }, kWaitMs));
  ASSERT_TRUE(QTest::qWaitFor([&] { return stop->isEnabled(); }, kWaitMs));
  RightClick(0);
  const int rowsAtStop = form_->超级列表框_采集宝贝.RowCount();
  Choose("停止采集");
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return form_->按钮_开始采集.IsEnabled() && StatusPart(0) == Q("采集已停止！"); },
      kWaitMs));
  EXPECT_TRUE(state_->LastRunReport().stopped);
  // The rows stay; at most the page in flight was cut off.
  const int rows = form_->超级列表框_采集宝贝.RowCount();
  EXPECT_GE(rows, rowsAtStop);
  EXPECT_LT(sandbox_->SearchRequestCount(), 40);
  ASSERT_TRUE(QTest::qWaitFor([&] { return view_->model()->rowCount() == rows; }, kWaitMs));
  {
    std::lock_guard lock(state_->resultsMutex);
    EXPECT_EQ(state_->resultColumns[0].size(), static_cast<std::size_t>(rows));
  }

  // Between runs there is nothing to stop.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !stop->isEnabled(); }, kWaitMs));
  RightClick(0);
  EXPECT_FALSE(stop->isEnabled());
  CloseMenu();
}

}  // namespace
}  // namespace corvane::testing

#include "result_list_menu_test.moc"
