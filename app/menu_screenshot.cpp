// corvane-menu-screenshot OUT.png: renders the main window after a short collection run on the
// in-process sandbox with the result list's context menu open on a row, and saves it as a PNG.
// scripts/screenshots runs it offscreen.
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTableView>
#include <iostream>

#include "engine/collection_run.h"
#include "platform/files.h"
#include "qt/main_window.h"
#include "qt/result_list_menu.h"
#include "qt/result_list_model.h"
#include "screenshot_kit.h"
#include "state/main_form.h"
#include "state/shared_state.h"
#include "text/charset.h"

int main(int argc, char* argv[]) {
  using namespace corvane;
  using screenshots::Settle;
  using screenshots::SettleUntil;
  QApplication app(argc, argv);
  const std::optional<QStringList> pictures =
      screenshots::Pictures(1, "usage: corvane-menu-screenshot OUT.png");
  if (!pictures) return 2;

  screenshots::SignedInSandbox run("corvane-menu-screenshot");
  if (!run.state) return 1;
  state::SharedState& state = *run.state;

  state::MainForm form;
  qt::MainWindow window(state, form);
  form.编辑框_关键词.SetText(text::T("连衣裙"));
  form.编辑框_页数.SetText("1");
  form.编辑框_佣金过滤1.SetText("5");
  form.编辑框_佣金过滤2.SetText("50");
  form.按钮_开始采集.Click();
  SettleUntil([&] { return form.按钮_开始采集.IsEnabled(); }, 60000);
  engine::JoinCollection(state);
  // The commission filter narrows the list, as a publisher would before opening items.
  form.按钮_佣金过滤.Click();
  Settle(300);
  QTableView* view = window.ResultView();
  const int row = 3;
  if (window.ResultModel()->rowCount() <= row) {
    std::cerr << "corvane-menu-screenshot: the run left too few rows\n";
    return 1;
  }

  // A right-click on a row, as the window system delivers it.
  const QPoint pos = view->visualRect(view->model()->index(row, 1)).center();
  QContextMenuEvent event(QContextMenuEvent::Mouse, pos, view->viewport()->mapToGlobal(pos));
  QApplication::sendEvent(view->viewport(), &event);
  QMenu* menu = window.ResultMenu()->Menu();
  menu->setActiveAction(menu->actions().value(1));  // the pointer rests on "复制链接"
  Settle(300);
  if (!menu->isVisible()) {
    std::cerr << "corvane-menu-screenshot: the menu did not open\n";
    return 1;
  }

  // The menu is a window of its own: draw it over the window where it stands.
  QPixmap shot = window.grab();
  {
    QPainter painter(&shot);
    painter.drawPixmap(window.mapFromGlobal(menu->geometry().topLeft()), menu->grab());
  }
  if (!screenshots::SavePicture(shot, pictures->at(0), "corvane-menu-screenshot")) return 1;
  std::cout << "corvane-menu-screenshot: menu on row " << row + 1 << ", saved "
            << pictures->at(0).toStdString() << "\n";
  return 0;
}
