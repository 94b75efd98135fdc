// The desktop program run from inside, over the in-process sandbox: the program's message loop
// bounded in time, and the browser of the authorization window driven through its pages.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

#include "qt/authorization_window.h"
#include "qt/desktop_program.h"
#include "sim/sandbox_configuration.h"
#include "sim/sandbox_server.h"
#include "support/temp_dir.h"
#include "window_fixture.h"

namespace corvane::testing {

// The sandbox's sign-in form filled in and sent, as a user does it.
inline constexpr const char* kSignInScript =
    "document.getElementById('username').value='张三';"
    "document.getElementById('password').value='secret';"
    "document.getElementById('login-form').submit();";

class DesktopProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox_.Start();
    sim::PointAtSandbox(configuration_, sandbox_);
    configuration_.programDirectory = dir_.Path();
  }

  // Runs the program with the hooks given; fails the test and ends the loop if it has not
  // ended on its own within the bound.
  int Run(const qt::DesktopProgramHooks& hooks) {
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
      ADD_FAILURE() << "the program did not end";
      QApplication::closeAllWindows();
      QApplication::quit();
    });
    guard.start(kWaitMs);
    return qt::RunDesktopProgram(configuration_, hooks);
  }

  // Calls `step` with each page the browser finishes loading, until it returns true.
  static void OnEachLoad(qt::AuthorizationWindow& window, std::function<bool(const QUrl&)> step) {
    QWebEnginePage* page = window.Browser()->page();
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection =
        QObject::connect(page, &QWebEnginePage::loadFinished, page, [page, step, connection](bool) {
          if (step(page->url())) QObject::disconnect(*connection);
        });
  }

  // Clicks the authorization window's confirm button, as the person does.
  static void Confirm(qt::AuthorizationWindow& window) {
    QTest::mouseClick(window.ConfirmButton(), Qt::LeftButton);
  }

  // Confirms once the first page has loaded, without signing in: the main window opens on an
  // empty session.
  static void ConfirmOnFirstLoad(qt::AuthorizationWindow& window) {
    OnEachLoad(window, [&window](const QUrl&) {
      Confirm(window);
      return true;
    });
  }

  static void RunScript(qt::AuthorizationWindow& window, const char* script) {
    window.Browser()->page()->runJavaScript(QString::fromUtf8(script));
  }

  // How far the sandbox's clock runs ahead of the steady clock: a test moves it on to make a
  // session lapse at a moment of its choosing.
  std::atomic<std::chrono::steady_clock::duration> clockAhead_{};
  sim::SandboxServer sandbox_{sim::SandboxOptions{
      .clock = [this] { return std::chrono::steady_clock::now() + clockAhead_.load(); }}};
  state::Configuration configuration_;
  TempDir dir_;
};

}  // namespace corvane::testing
