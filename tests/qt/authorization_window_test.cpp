// The desktop program from the sign-in window on, driven from inside over the in-process
// sandbox: the page it opens, signing in through the page's own form, the session captured on
// confirmation, the main window a second later, and the ways the program ends.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <functional>
#include <string>

#include "auth/session_capture.h"
#include "desktop_program_fixture.h"
#include "qt/authorization_window.h"
#include "qt/desktop_program.h"
#include "qt/main_window.h"
#include "sim/sandbox_configuration.h"
#include "sim/sandbox_server.h"
#include "support/temp_dir.h"

namespace corvane::testing {
namespace {

using ::testing::MatchesRegex;

// The page's own form is filled by script on the first load. The test confirms once the seller
// page loads, then checks that the main window opens no sooner than kMainWindowDelayMs after that,
// with the sign-in window hidden by then.
TEST_F(DesktopProgramTest, SignInConfirmAndTheMainWindowOpensASecondLater) {
  QPointer<qt::AuthorizationWindow> authorization;
  state::SharedState* state = nullptr;
  std::string openedUrl;
  QElapsedTimer sinceConfirmed;
  // This stays -1 if the main window never opens, so the lower bound below then fails.
  qint64 delayMs = -1;
  bool hiddenWhenOpened = false;
  std::string sessionCookies;
  std::string sessionToken;
  // Reaching this page after the scripted sign-in is the cue to press confirm.
  const std::string sellerPage =
      "http://" + sandbox_.SellerHost() + "/auction/merchandise/auction_list.htm";

  qt::DesktopProgramHooks hooks;
  hooks.started = [&](qt::AuthorizationWindow& window, state::SharedState& shared) {
    authorization = &window;
    state = &shared;
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), Q("请登陆您的阿里妈妈（淘宝联盟）账号"));
    EXPECT_EQ(window.minimumSize(), QSize(453, 352));
    EXPECT_EQ(window.maximumSize(), QSize(453, 352));
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(window.Browser()->objectName(), Q("互联网浏览器1"));
    EXPECT_EQ(window.Browser()->geometry(), QRect(0, 0, 456, 296));
    EXPECT_EQ(window.ConfirmButton()->objectName(), Q("按钮_确认授权"));
    EXPECT_EQ(window.ConfirmButton()->text(), Q("确 认 授 权"));
    EXPECT_EQ(window.ConfirmButton()->geometry(), QRect(144, 296, 152, 48));
    EXPECT_EQ(window.ConfirmButton()->font().pixelSize(), 16);
    EXPECT_EQ(window.ConfirmButton()->font().weight(), QFont::Normal);
    // Only the first load records the address and runs the sign-in script. Later loads are ignored
    // until one starts with the seller page.
    OnEachLoad(window, [&](const QUrl& url) {
      if (openedUrl.empty()) {
        openedUrl = url.toEncoded().toStdString();
        RunScript(window, kSignInScript);
        return false;
      }
      if (!url.toString().startsWith(QString::fromStdString(sellerPage))) return false;
      // The clock starts just before the confirm, so the delay is measured from it.
      sinceConfirmed.start();
      Confirm(window);
      return true;
    });
  };
  hooks.mainWindowOpened = [&](qt::MainWindow& main) {
    delayMs = sinceConfirmed.elapsed();
    // The QPointer goes null if the window is destroyed, so this holds only if the window still
    // exists but is not visible.
    hiddenWhenOpened = authorization && !authorization->isVisible();
    // The session is copied at the moment the main window opens, since the checks run only after
    // Run returns.
    sessionCookies = state->sessionCookies;
    sessionToken = state->sessionToken;
    EXPECT_EQ(main.parentWidget(), nullptr);
    EXPECT_FALSE(main.isModal());
    EXPECT_TRUE(main.isVisible());
    // The close is queued rather than called inside the hook, and closing the main window is what
    // lets Run return 0.
    QTimer::singleShot(0, &main, &QWidget::close);
  };

  EXPECT_EQ(Run(hooks), 0);
  EXPECT_EQ(openedUrl, auth::SignInUrl(configuration_));
  // The publisher's cookies of the sign-in, the HttpOnly one included; not the login host's.
  EXPECT_THAT(sessionCookies, MatchesRegex("cookie2=[0-9a-f]+; _tb_token_=[0-9a-f]+; t=[0-9a-f]+"));
  EXPECT_FALSE(sessionToken.empty());
  // The trailing semicolon makes the token match the whole _tb_token_ value, not just a prefix of
  // it.
  EXPECT_THAT(sessionCookies, ::testing::HasSubstr("_tb_token_=" + sessionToken + ";"));
  EXPECT_TRUE(hiddenWhenOpened);
  EXPECT_GE(delayMs, qt::kMainWindowDelayMs);
  // The upper bound only catches a window that opens far too late.
  EXPECT_LT(delayMs, qt::kMainWindowDelayMs + 10000);
}

// Confirming on the first load, before any sign-in, still opens the main window, with both session
// strings empty.
TEST_F(DesktopProgramTest, ConfirmingWithoutSigningInOpensTheMainWindowOnAnEmptySession) {
  state::SharedState* state = nullptr;
  bool opened = false;
  qt::DesktopProgramHooks hooks;
  hooks.started = [&](qt::AuthorizationWindow& window, state::SharedState& shared) {
    state = &shared;
    ConfirmOnFirstLoad(window);
  };
  hooks.mainWindowOpened = [&](qt::MainWindow& main) {
    opened = true;
    EXPECT_EQ(state->sessionCookies, "");
    EXPECT_EQ(state->sessionToken, "");
    QTimer::singleShot(0, &main, &QWidget::close);
  };
  EXPECT_EQ(Run(hooks), 0);
  EXPECT_TRUE(opened);
}

// Escape on the first load ends Run with status 0, and the main window never opens.
TEST_F(DesktopProgramTest, EscapeInTheSignInWindowEndsTheProgram) {
  bool opened = false;
  qt::DesktopProgramHooks hooks;
  hooks.started = [&](qt::AuthorizationWindow& window, state::SharedState&) {
    OnEachLoad(window, [&window](const QUrl&) {
      QTest::keyClick(&window, Qt::Key_Escape);
      return true;
    });
  };
  hooks.mainWindowOpened = [&](qt::MainWindow&) { opened = true; };
  EXPECT_EQ(Run(hooks), 0);
  EXPECT_FALSE(opened);
}

// The run is stopped and joined as the window closes, before the shared state goes (the
// sanitizer stages would report a worker touching it afterwards).
TEST_F(DesktopProgramTest, ClosingTheMainWindowDuringARunEndsTheProgram) {
  sim::Faults slow;
  // The added latency keeps the collection running past the 100 ms wait below.
  slow.latencyMs = 300;
  sandbox_.SetFaults(slow);
  bool wasRunning = false;
  qt::DesktopProgramHooks hooks;
  hooks.started = [](qt::AuthorizationWindow& window, state::SharedState&) {
    ConfirmOnFirstLoad(window);
  };
  hooks.mainWindowOpened = [&](qt::MainWindow& main) {
    auto* keywords = main.findChild<QWidget*>(Q("编辑框_关键词"));
    auto* start = main.findChild<QPushButton*>(Q("按钮_开始采集"));
    ASSERT_TRUE(keywords && start);
    QTest::keyClicks(keywords, QStringLiteral("dress"));
    QTest::mouseClick(start, Qt::LeftButton);
    QTimer::singleShot(100, &main, [&main, start, &wasRunning] {
      // A disabled start button is the sign that the run was still going when the window closed.
      wasRunning = !start->isEnabled();
      main.close();
    });
  };
  EXPECT_EQ(Run(hooks), 0);
  EXPECT_TRUE(wasRunning);
}

}  // namespace
}  // namespace corvane::testing
