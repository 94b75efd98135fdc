// corvane-pause-screenshot MAIN.png CHECK.png: the desktop program over the in-process sandbox,
// driven as a user drives it, through a run that meets the platform's check: it saves the main
// window while the run waits (its status says why) and the sign-in window showing the check
// page, then passes the check with the page's button, confirms, and lets the run finish.
// scripts/screenshots runs it offscreen.
#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <iostream>
#include <memory>

#include "qt/authorization_window.h"
#include "qt/collect_menu.h"
#include "qt/desktop_program.h"
#include "qt/main_window.h"
#include "screenshot_kit.h"
#include "sim/sandbox_configuration.h"
#include "sim/sandbox_server.h"

int main(int argc, char* argv[]) {
  using namespace corvane;
  qt::PrepareBrowserEnvironment();
  QApplication app(argc, argv);
  const std::optional<QStringList> pictures =
      screenshots::Pictures(2, "usage: corvane-pause-screenshot MAIN.png CHECK.png");
  if (!pictures) return 2;
  sim::SandboxServer sandbox(sim::SandboxOptions{.faults = {.checkEvery = 4}});
  sandbox.Start();
  state::Configuration configuration;
  sim::PointAtSandbox(configuration, sandbox);
  // A program folder of its own, so no run store of an earlier start asks to be continued.
  const QTemporaryDir folder;
  configuration.programDirectory = folder.path().toStdString();

  int saved = 0;
  bool finished = false;
  qt::MainWindow* mainWindow = nullptr;
  state::SharedState* shared = nullptr;
  qt::DesktopProgramHooks hooks;
  hooks.started = [&](qt::AuthorizationWindow& window, state::SharedState& state) {
    shared = &state;
    QWebEnginePage* page = window.Browser()->page();
    auto step = std::make_shared<int>(0);
    QObject::connect(page, &QWebEnginePage::loadFinished, &window, [&, page, step](bool) {
      const QString url = page->url().toString();
      if (*step == 0) {
        // The sandbox's sign-in form, filled in as a user does.
        ++*step;
        page->runJavaScript(
            QStringLiteral("document.getElementById('username').value='张三';"
                           "document.getElementById('password').value='secret';"
                           "document.getElementById('login-form').submit();"));
      } else if (*step == 1 && url.contains(QStringLiteral("/auction/merchandise"))) {
        ++*step;
        window.ConfirmButton()->click();
      } else if (*step == 2 && url.contains(QStringLiteral("/punish"))) {
        ++*step;
        // The page paints a moment after it has loaded.
        QTimer::singleShot(500, &window, [&, page] {
          if (mainWindow && mainWindow->grab().save(pictures->at(0), "PNG")) ++saved;
          if (window.grab().save(pictures->at(1), "PNG")) ++saved;
          page->runJavaScript(QStringLiteral("document.getElementById('not-a-robot').click();"));
        });
      } else if (*step == 3) {
        ++*step;
        window.ConfirmButton()->click();
      }
    });
  };
  hooks.mainWindowOpened = [&](qt::MainWindow& main) {
    mainWindow = &main;
    auto* keywords = main.findChild<QPlainTextEdit*>(QStringLiteral("编辑框_关键词"));
    if (keywords) keywords->setPlainText(QStringLiteral("连衣裙\nT恤"));
    main.Collect().Start()->trigger();
    auto* poll = new QTimer(&main);
    QObject::connect(poll, &QTimer::timeout, &main, [&] {
      if (!shared || !shared->LastRunReport().finished) return;
      finished = true;
      main.close();
    });
    poll->start(50);
  };
  QTimer::singleShot(60000, [] { QApplication::closeAllWindows(); });
  qt::RunDesktopProgram(configuration, hooks);
  if (saved != 2 || !finished) {
    std::cerr << "corvane-pause-screenshot: the run did not pause, finish, or the pictures could "
                 "not be written\n";
    return 1;
  }
  std::cout << "corvane-pause-screenshot: saved " << pictures->at(0).toStdString() << " and "
            << pictures->at(1).toStdString() << "\n";
  return 0;
}
