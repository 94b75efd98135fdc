// corvane-collect-menu-screenshot MENU.png SETTINGS.png: renders the main window with its menu
// 采集 open, and the dialog 采集设置… as that menu opens it (its buttons in Chinese), and saves
// them as PNGs. scripts/screenshots runs it offscreen.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <iostream>

#include "qt/collect_menu.h"
#include "qt/main_window.h"
#include "qt/translations.h"
#include "screenshot_kit.h"
#include "state/main_form.h"
#include "state/shared_state.h"
#include "text/charset.h"

int main(int argc, char* argv[]) {
  using namespace corvane;
  using screenshots::Settle;
  QApplication app(argc, argv);
  const std::optional<QStringList> pictures =
      screenshots::Pictures(2, "usage: corvane-collect-menu-screenshot MENU.png SETTINGS.png");
  if (!pictures) return 2;
  qt::InstallQtTranslations();

  state::Configuration configuration;
  configuration.programDirectory = screenshots::ProgramFolder("corvane-collect-menu-screenshot");
  state::SharedState state(configuration);
  state::MainForm form;
  qt::MainWindow window(state, form);
  form.编辑框_关键词.SetText(text::T("连衣裙\r\nT恤"));
  Settle(300);

  // The menu opens as a click on its title opens it; the pointer rests on 采集设置….
  QMenu* menu = window.Collect().Menu();
  window.MenuBar()->setActiveAction(menu->menuAction());
  menu->setActiveAction(window.Collect().Settings());
  Settle(300);
  if (!menu->isVisible()) {
    std::cerr << "corvane-collect-menu-screenshot: the menu did not open\n";
    return 1;
  }
  // The menu is a window of its own: drawn over the main window below its title (the offscreen
  // screen is narrower than the window, so the menu's own place may have been moved).
  QPixmap shot = window.grab();
  {
    QPainter painter(&shot);
    QMenuBar* bar = window.MenuBar();
    const QPoint below = bar->actionGeometry(menu->menuAction()).bottomLeft() + QPoint(0, 1);
    painter.drawPixmap(bar->mapTo(&window, below), menu->grab());
  }
  if (!screenshots::SavePicture(shot, pictures->at(0), "corvane-collect-menu-screenshot")) {
    return 1;
  }
  menu->hide();

  if (!screenshots::SaveModalDialog([&] { window.Collect().Settings()->trigger(); },
                                    pictures->at(1), 300, "corvane-collect-menu-screenshot")) {
    return 1;
  }
  std::cout << "corvane-collect-menu-screenshot: saved " << pictures->at(0).toStdString() << " and "
            << pictures->at(1).toStdString() << "\n";
  return 0;
}
