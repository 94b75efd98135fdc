// corvane-sign-in-screenshot OUT.png: renders the sign-in window with the in-process sandbox's
// sign-in page loaded and saves it as a PNG. scripts/screenshots runs it offscreen.
#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <iostream>

#include "qt/authorization_window.h"
#include "qt/desktop_program.h"
#include "screenshot_kit.h"
#include "sim/sandbox_configuration.h"
#include "sim/sandbox_server.h"

int main(int argc, char* argv[]) {
  using namespace corvane;
  qt::PrepareBrowserEnvironment();
  QApplication app(argc, argv);
  const std::optional<QStringList> pictures =
      screenshots::Pictures(1, "usage: corvane-sign-in-screenshot OUT.png");
  if (!pictures) return 2;
  sim::SandboxServer sandbox;
  sandbox.Start();
  state::Configuration configuration;
  sim::PointAtSandbox(configuration, sandbox);
  // A program folder of its own, so no run store of an earlier start asks to be continued.
  const QTemporaryDir folder;
  configuration.programDirectory = folder.path().toStdString();

  bool saved = false;
  qt::DesktopProgramHooks hooks;
  hooks.started = [&](qt::AuthorizationWindow& window, state::SharedState&) {
    QObject::connect(window.Browser()->page(), &QWebEnginePage::loadFinished, &window,
                     [&](bool loaded) {
                       // The page paints a moment after it has loaded.
                       QTimer::singleShot(500, &window, [&, loaded] {
                         saved = loaded && window.grab().save(pictures->at(0), "PNG");
                         window.close();
                       });
                     });
    QTimer::singleShot(60000, &window, &QWidget::close);
  };
  qt::RunDesktopProgram(configuration, hooks);
  if (!saved) {
    std::cerr << "corvane-sign-in-screenshot: the sign-in page did not load or "
              << pictures->at(0).toStdString() << " could not be written\n";
    return 1;
  }
  std::cout << "corvane-sign-in-screenshot: saved " << pictures->at(0).toStdString() << "\n";
  return 0;
}
