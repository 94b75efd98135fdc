// The desktop program when a run meets a check or a lapsed session: the authorization window
// comes back on the page the pause needs, with the run's own cookies in the browser; the person
// passes the check with the page's own button or signs in again there, confirms, and the run
// goes on with the same page to the end, every row once. Closing that window, 停止 in the menu
// or closing the main window end the paused run instead, its rows kept.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "auth/session_capture.h"
#include "desktop_program_fixture.h"
#include "engine/collection_run.h"
#include "promote/pid.h"
#include "qt/collect_menu.h"
#include "qt/main_window.h"
#include "qt/promote_menu.h"
#include "qt/result_list_model.h"
#include "sim/sandbox_sign_in.h"
#include "state/result_columns.h"
#include "support/wait.h"
#include "text/charset.h"
#include "text/cp936.h"
#include "web/cookie_text.h"

namespace corvane::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* kPassCheckScript = "document.getElementById('not-a-robot').click();";

// What the program showed of a run that paused once.
struct PausedRun {
  std::string pausePage;         // the first page the reopened window loaded
  bool pausedWhenShown = false;  // the run was paused when the page loaded
  // Every cookie of the run's session was in the browser for the publisher host then.
  bool runCookiesInBrowser = false;
  state::RunReport report;  // at the run's end
  std::vector<std::string> links;
  QString endText;
  bool authorizationShownAtEnd = true;
  int mainWindowsShown = 0;
  std::uint64_t searches = 0;
  std::string sessionTokenAtEnd;
};

class RunPauseWindowTest : public DesktopProgramTest {
 protected:
  // A case of its own: a fresh program folder (a stopped run stays unfinished in the run
  // store, and the next start would first ask whether to continue it) and nothing recorded.
  void StartCase(const std::string& folder) {
    configuration_.programDirectory = dir_.Path() / folder;
    std::filesystem::create_directories(configuration_.programDirectory);
    outcome_ = {};
  }

  // The links a run of the keywords collects on a session that meets nothing.
  std::vector<std::string> UndisturbedLinks() {
    sandbox_.SetFaults({});
    state::SharedState shared(configuration_);
    shared.sessionCookies = sim::SignInToSandbox(sandbox_, shared.webClient);
    shared.sessionToken = web::CookieValue(shared.sessionCookies, "_tb_token_").value_or("");
    state::MainForm form;
    form.编辑框_过滤关键词.SetText("");
    form.编辑框_关键词.SetText(qt::MultiLineToCp936(keywords_));
    form.编辑框_页数.SetText("3");
    engine::StartCollection(shared, form);
    EXPECT_TRUE(WaitUntil([&] { return shared.LastRunReport().finished; }, 60s));
    engine::JoinCollection(shared);
    return form.超级列表框_采集宝贝.ColumnTexts(state::kColumnLink);
  }

  // Every entry of the run's session has its value among the browser's cookies of the
  // publisher host.
  bool RunCookiesInBrowser(const qt::AuthorizationWindow& window) {
    const std::string browser =
        auth::ReadStoreCookies(window.BrowserCookies(), configuration_.publisherHost);
    bool all = !state_->sessionCookies.empty();
    for (const std::string& entry : text::Split(state_->sessionCookies, "; ")) {
      const std::string name = web::CookieName(entry);
      all =
          all && web::CookieValue(browser, name) == web::CookieValue(state_->sessionCookies, name);
    }
    return all;
  }

  // Signs in through the first pages and confirms; every page loaded after that goes to
  // `later`. Once the main window opens, a cookie only the run holds joins its session, the
  // keywords are typed and 开始 in the menu starts the run; `paused` runs when the run's
  // report first says it pauses. The main window closes when the run has ended and shown it.
  qt::DesktopProgramHooks Hooks(std::function<void(qt::AuthorizationWindow&, const QUrl&)> later,
                                std::function<void(qt::MainWindow&)> opened = {}) {
    qt::DesktopProgramHooks hooks;
    const QString sellerPage =
        QString::fromStdString("http://" + sandbox_.SellerHost() + "/auction/merchandise/");
    hooks.started = [this, later, sellerPage](qt::AuthorizationWindow& window,
                                              state::SharedState& shared) {
      state_ = &shared;
      authorization_ = &window;
      auto phase = std::make_shared<int>(0);
      OnEachLoad(window, [this, &window, phase, later, sellerPage](const QUrl& url) {
        if (*phase == 0) {
          ++*phase;
          RunScript(window, kSignInScript);
        } else if (*phase == 1) {
          if (url.toString().startsWith(sellerPage)) {
            ++*phase;
            Confirm(window);
          }
        } else {
          if (outcome_.pausePage.empty()) {
            outcome_.pausePage = url.toEncoded().toStdString();
            outcome_.pausedWhenShown = state_->runPause.IsPaused();
            outcome_.runCookiesInBrowser = RunCookiesInBrowser(window);
          }
          later(window, url);
        }
        return false;
      });
    };
    hooks.mainWindowOpened = [this, opened](qt::MainWindow& main) {
      state_->sessionCookies += "; run_only=1";
      searchesBefore_ = sandbox_.SearchRequestCount();
      auto* keywords = main.findChild<QPlainTextEdit*>(Q("编辑框_关键词"));
      ASSERT_NE(keywords, nullptr);
      // As typed (or pasted): the box writes its text into the form.
      keywords->setPlainText(keywords_);
      if (opened) opened(main);
      if (!startRun_) return;
      main.Collect().Start()->trigger();
      FinishWith(main);
    };
    return hooks;
  }

  // The run paused once, went on after the person's answer and ended whole, the
  // authorization window gone.
  void ExpectOnePauseAndAWholeEnd() {
    const state::RunReport& report = outcome_.report;
    EXPECT_EQ(report.runState, state::RunState::Finished);
    EXPECT_EQ(report.pauses, 1);
    EXPECT_EQ(report.pagesFailed, 0);
    EXPECT_EQ(outcome_.endText, Q("全部关键词采集完成！"));
    EXPECT_FALSE(outcome_.authorizationShownAtEnd);
  }

  // That, and the run ended as an undisturbed run ends: every page once (the one that paused
  // twice), every row once, one main window.
  void ExpectResumedOnceToTheEnd() {
    ExpectOnePauseAndAWholeEnd();
    const state::RunReport& report = outcome_.report;
    EXPECT_EQ(outcome_.mainWindowsShown, 1);
    EXPECT_EQ(outcome_.searches, static_cast<std::uint64_t>(report.pagesRequested) + 1);
    EXPECT_EQ(outcome_.links, UndisturbedLinks());
  }

  // A conversion that meets a check, started from the main window.
  struct Conversion {
    qt::MainWindow* main = nullptr;
    int rows = 0;                         // the list's rows, each converted
    std::vector<std::string> collected;   // their links
    int failAt = 0;                       // the conversion's request that meets the check
    std::uint64_t conversionsBefore = 0;  // the sandbox's count when it started
  };

  // The main window's hook: one page of each keyword, then, once the run has ended and shown
  // its rows, every row converted with an ad zone of the user the browser signed in as. The
  // conversion's request number failAt meets a check (the searches made while no check was due
  // do not count, and the round after it is too short to meet another). `afterwards` is then
  // asked on each tick until it says it is done.
  std::function<void(qt::MainWindow&)> CollectThenConvert(
      Conversion& conversion, std::function<bool()> afterwards = [] { return true; }) {
    return [this, &conversion, afterwards](qt::MainWindow& window) {
      conversion.main = &window;
      window.findChild<QLineEdit*>(Q("编辑框_页数"))->setText(Q("1"));
      window.Collect().Start()->trigger();
      auto* poll = new QTimer(&window);
      QObject::connect(poll, &QTimer::timeout, &window, [this, &conversion, afterwards, poll] {
        qt::MainWindow& main = *conversion.main;
        if (conversion.rows > 0) {
          if (afterwards()) poll->stop();
          return;
        }
        const state::RunReport report = state_->LastRunReport();
        if (!report.finished || main.ResultModel()->rowCount() != report.rows) return;
        conversion.rows = report.rows;
        for (int row = 0; row < report.rows; ++row) {
          conversion.collected.push_back(
              main.ResultModel()->index(row, state::kColumnLink).data().toString().toStdString());
        }
        conversion.failAt = report.rows / 2 + 2;
        sandbox_.SetFaults({.checkEvery = conversion.failAt});
        conversion.conversionsBefore = sandbox_.PromotionRequestCount();
        main.Promote().SetChosenPid(*promote::ParsePid(sandbox_.AdZonePids("张三").at(0)));
        main.Promote().Convert()->trigger();
      });
      poll->start(20);
    };
  }

  // Once the run has ended and the window shows all of it: what it showed, then the close.
  void FinishWith(qt::MainWindow& main) {
    auto* poll = new QTimer(&main);
    QObject::connect(poll, &QTimer::timeout, &main, [this, &main, poll] {
      const state::RunReport report = state_->LastRunReport();
      auto* status = main.findChild<QLabel*>(Q("状态条1_part0"));
      if (!main.isVisible() || !report.finished || (alsoWaitFor_ && !alsoWaitFor_()) ||
          main.ResultModel()->rowCount() != report.rows ||
          status->text() != qt::FromCp936(form_end_text(report))) {
        return;
      }
      poll->stop();
      Record(main);
      QTimer::singleShot(0, &main, &QWidget::close);
    });
    poll->start(20);
  }

  static std::string form_end_text(const state::RunReport& report) {
    return report.stopped ? text::T("采集已停止！") : engine::RunEndText(report);
  }

  void Record(qt::MainWindow& main) {
    outcome_.report = state_->LastRunReport();
    outcome_.endText = main.findChild<QLabel*>(Q("状态条1_part0"))->text();
    for (int row = 0; row < main.ResultModel()->rowCount(); ++row) {
      outcome_.links.push_back(
          main.ResultModel()->index(row, state::kColumnLink).data().toString().toStdString());
    }
    outcome_.authorizationShownAtEnd = authorization_->isVisible();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      outcome_.mainWindowsShown += qobject_cast<qt::MainWindow*>(widget) && widget->isVisible();
    }
    outcome_.searches = sandbox_.SearchRequestCount() - searchesBefore_;
    outcome_.sessionTokenAtEnd = state_->sessionToken;
  }

  state::SharedState* state_ = nullptr;
  QPointer<qt::AuthorizationWindow> authorization_;
  PausedRun outcome_;
  std::uint64_t searchesBefore_ = 0;
  QString keywords_ = Q("连衣裙\nT恤");
  bool startRun_ = true;
  // What else must have come about before the main window closes.
  std::function<bool()> alsoWaitFor_;
};

TEST_F(RunPauseWindowTest, ACheckIsPassedInTheBrowserAndTheRunGoesOnWithTheSamePage) {
  // The fourth search of the session meets the check.
  sandbox_.SetFaults({.checkEvery = 4});
  const auto later = [](qt::AuthorizationWindow& window, const QUrl& url) {
    if (url.path() != QStringLiteral("/punish")) return;
    if (QUrlQuery(url).hasQueryItem(QStringLiteral("x5secdata"))) {
      RunScript(window, kPassCheckScript);
    } else {
      Confirm(window);  // the page that says the check was passed
    }
  };
  EXPECT_EQ(Run(Hooks(later)), 0);

  EXPECT_TRUE(QString::fromStdString(outcome_.pausePage)
                  .startsWith(QString::fromStdString("http://" + sandbox_.PublisherHost() +
                                                     "/punish?x5secdata=")))
      << outcome_.pausePage;
  EXPECT_TRUE(outcome_.pausedWhenShown);
  EXPECT_TRUE(outcome_.runCookiesInBrowser);
  ExpectResumedOnceToTheEnd();
}

TEST_F(RunPauseWindowTest, ALapsedSessionIsSignedInAgainAndTheRunGoesOn) {
  sandbox_.SetFaults({.sessionLifetimeSeconds = 60});
  ui::Subscription lapse;
  const auto opened = [this, &lapse](qt::MainWindow&) {
    // The session lapses as the second keyword's first page is about to be asked.
    lapse = state_->RunReportChanged().Subscribe([this](const state::RunReport& report) {
      if (report.keyword == 2 && report.page == 1 &&
          clockAhead_.load() == std::chrono::steady_clock::duration{}) {
        clockAhead_ = 10min;
      }
    });
  };
  auto signedInAgain = std::make_shared<bool>(false);
  const QString sellerPage =
      QString::fromStdString("http://" + sandbox_.SellerHost() + "/auction/merchandise/");
  const auto later = [signedInAgain, sellerPage](qt::AuthorizationWindow& window, const QUrl& url) {
    if (!*signedInAgain) {
      *signedInAgain = true;
      RunScript(window, kSignInScript);
    } else if (url.toString().startsWith(sellerPage)) {
      Confirm(window);
    }
  };
  EXPECT_EQ(Run(Hooks(later, opened)), 0);
  lapse.Reset();

  EXPECT_EQ(outcome_.pausePage, auth::SignInUrl(configuration_));
  EXPECT_TRUE(outcome_.pausedWhenShown);
  ExpectResumedOnceToTheEnd();
}

// A paused run ends, its rows kept, however the user declines to pass the check.
TEST_F(RunPauseWindowTest, APausedRunEndsAsStoppedWhenTheUserDeclines) {
  enum class Way { kCloseAuthorization, kMenuStop, kCloseMainWindow };
  const struct {
    const char* name;
    Way way;
  } cases[] = {
      {"closing the authorization window", Way::kCloseAuthorization},
      {"停止 in the menu", Way::kMenuStop},
      {"closing the main window", Way::kCloseMainWindow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartCase(std::to_string(&c - cases));
    sandbox_.SetFaults({.checkEvery = 4});
    qt::MainWindow* main = nullptr;
    const auto opened = [&main](qt::MainWindow& window) { main = &window; };
    const auto later = [this, &c, &main](qt::AuthorizationWindow& window, const QUrl&) {
      if (outcome_.report.finished) return;
      switch (c.way) {
        case Way::kCloseAuthorization:
          QTimer::singleShot(0, &window, &QWidget::close);
          break;
        case Way::kMenuStop:
          main->Collect().Stop()->trigger();
          break;
        case Way::kCloseMainWindow:
          // The rows of the pages before the pause shown first, so that they can be counted.
          EXPECT_TRUE(QTest::qWaitFor(
              [&] { return main->ResultModel()->rowCount() == state_->LastRunReport().rows; },
              kWaitMs));
          // The close stops and joins the parked worker before it returns.
          main->close();
          Record(*main);
          break;
      }
    };
    EXPECT_EQ(Run(Hooks(later, opened)), 0);
    const state::RunReport& report = outcome_.report;
    EXPECT_TRUE(outcome_.pausedWhenShown);
    EXPECT_TRUE(report.finished);
    EXPECT_EQ(report.runState, state::RunState::Stopped);
    EXPECT_EQ(report.pausedFor, state::AnswerKind::kCheckRequired);
    // The three pages answered before the check.
    EXPECT_GT(report.rows, 0);
    EXPECT_EQ(static_cast<int>(outcome_.links.size()), report.rows);
    EXPECT_FALSE(outcome_.authorizationShownAtEnd);
    EXPECT_EQ(outcome_.searches, 4u);
  }
}

// A conversion after the run meets the check halfway: it waits in the same authorization
// window, on the check's page with the conversion's session planted. Passed there and
// confirmed, it goes on with the same item and converts every row once; declined (the window
// closed, 停止生成), it stops with the rows converted before the check kept.
TEST_F(RunPauseWindowTest, AConversionWaitsForTheCheckAndGoesOnWithTheSameItem) {
  enum class Way { kConfirm, kCloseAuthorization, kMenuStop };
  const struct {
    const char* name;
    Way way;
  } cases[] = {
      {"passed and confirmed", Way::kConfirm},
      {"closing the authorization window", Way::kCloseAuthorization},
      {"停止生成 in the menu", Way::kMenuStop},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartCase("convert" + std::to_string(&c - cases));
    sandbox_.SetFaults({});
    startRun_ = false;
    Conversion conversion;
    QString statusAtPause;
    std::string cookiesAtEnd;             // the program's session once the conversion ended
    std::vector<QString> promotionLinks;  // as the list shows them at the end
    const auto status = [&conversion] {
      return conversion.main->findChild<QLabel*>(Q("状态条1_part0"))->text();
    };
    // The window closes once the conversion has ended and this thread followed up on it
    // (推广 enabled again).
    const auto opened = CollectThenConvert(conversion, [&] {
      qt::MainWindow& main = *conversion.main;
      if (!main.Promote().Convert()->isEnabled() || !status().startsWith(Q("推广链接生成"))) {
        return false;
      }
      cookiesAtEnd = state_->sessionCookies;
      for (int row = 0; row < conversion.rows; ++row) {
        promotionLinks.push_back(
            main.ResultModel()->index(row, state::kColumnPromotionLink).data().toString());
      }
      Record(main);
      QTimer::singleShot(0, &main, &QWidget::close);
      return true;
    });
    const auto later = [&](qt::AuthorizationWindow& window, const QUrl& url) {
      if (url.path() != QStringLiteral("/punish")) return;
      if (!QUrlQuery(url).hasQueryItem(QStringLiteral("x5secdata"))) {
        Confirm(window);  // the page that says the check was passed
        return;
      }
      statusAtPause = status();
      switch (c.way) {
        case Way::kConfirm:
          RunScript(window, kPassCheckScript);
          break;
        case Way::kCloseAuthorization:
          QTimer::singleShot(0, &window, &QWidget::close);
          break;
        case Way::kMenuStop:
          conversion.main->Promote().StopConverting()->trigger();
          break;
      }
    };
    EXPECT_EQ(Run(Hooks(later, opened)), 0);
    const int rows = conversion.rows;
    const int failAt = conversion.failAt;

    EXPECT_TRUE(QString::fromStdString(outcome_.pausePage)
                    .startsWith(QString::fromStdString("http://" + sandbox_.PublisherHost() +
                                                       "/punish?x5secdata=")))
        << outcome_.pausePage;
    EXPECT_TRUE(outcome_.pausedWhenShown);
    EXPECT_TRUE(outcome_.runCookiesInBrowser);
    EXPECT_EQ(statusAtPause, Q("平台要求验证，推广链接生成已暂停，请完成验证"));
    EXPECT_FALSE(outcome_.authorizationShownAtEnd);
    ASSERT_GT(rows, 2);
    ASSERT_EQ(static_cast<int>(promotionLinks.size()), rows);
    // The sandbox gives some items no link: the rows that got one, by list row.
    std::vector<int> converted;
    for (int row = 0; row < rows; ++row) {
      if (!promotionLinks[row].isEmpty()) converted.push_back(row);
    }
    const std::uint64_t conversions =
        sandbox_.PromotionRequestCount() - conversion.conversionsBefore;
    if (c.way == Way::kConfirm) {
      // Every row asked once, the one that met the check twice; none failed.
      EXPECT_EQ(conversions, static_cast<std::uint64_t>(rows) + 1);
      EXPECT_GT(converted.size(), static_cast<std::size_t>(failAt));
      // The session the check was passed for is the program's now, for the next run.
      EXPECT_TRUE(web::CookieValue(cookiesAtEnd, "x5sec")) << cookiesAtEnd;
      EXPECT_EQ(outcome_.endText, converted.size() == static_cast<std::size_t>(rows)
                                      ? Q("推广链接生成完成：成功%1件！").arg(rows)
                                      : Q("推广链接生成完成：成功%1件，无推广链接%2件！")
                                            .arg(converted.size())
                                            .arg(rows - static_cast<int>(converted.size())));
    } else {
      // Only the rows before the check were asked; the rows converted so far keep their links.
      EXPECT_EQ(conversions, static_cast<std::uint64_t>(failAt));
      ASSERT_FALSE(converted.empty());
      EXPECT_LT(converted.back(), failAt - 1);
      EXPECT_FALSE(web::CookieValue(cookiesAtEnd, "x5sec"));
      EXPECT_TRUE(outcome_.endText.startsWith(Q("推广链接生成已停止：")))
          << outcome_.endText.toStdString();
    }
  }
}

// 开始 while a conversion waits for a check: the run owns the pause and the session, so the
// conversion ends there, asking for no more items. The run meets the same check on its own
// session; the window opened for it stays open when the conversion's end arrives, the person
// passes the check once, and the run goes on to the end.
TEST_F(RunPauseWindowTest, ARunStartedWhileAConversionWaitsEndsItAndTakesThePause) {
  startRun_ = false;
  Conversion conversion;
  int checkPages = 0;
  bool convertingAtRunsCheck = true;
  bool shownAtRunsCheck = false;
  const auto later = [&](qt::AuthorizationWindow& window, const QUrl& url) {
    if (url.path() != QStringLiteral("/punish")) return;
    if (!QUrlQuery(url).hasQueryItem(QStringLiteral("x5secdata"))) {
      // The page that says the run's check was passed: the conversion has ended by now, and
      // the window is still there for the run.
      convertingAtRunsCheck = conversion.main->Promote().StopConverting()->isEnabled();
      shownAtRunsCheck = window.isVisible();
      Confirm(window);
      return;
    }
    if (++checkPages == 1) {
      // The conversion waits here; the user starts a run instead.
      alsoWaitFor_ = [&] { return !conversion.main->Promote().StopConverting()->isEnabled(); };
      conversion.main->Collect().Start()->trigger();
      FinishWith(*conversion.main);
      return;
    }
    RunScript(window, kPassCheckScript);  // the run's own check
  };
  EXPECT_EQ(Run(Hooks(later, CollectThenConvert(conversion))), 0);

  EXPECT_EQ(checkPages, 2);
  EXPECT_FALSE(convertingAtRunsCheck);
  EXPECT_TRUE(shownAtRunsCheck);
  // The conversion stopped at the item that met the check.
  EXPECT_EQ(sandbox_.PromotionRequestCount() - conversion.conversionsBefore,
            static_cast<std::uint64_t>(conversion.failAt));
  ExpectOnePauseAndAWholeEnd();
  EXPECT_EQ(outcome_.links, conversion.collected);
}

// A long run meets checks and a lapse in turn; the person passes each check and signs in again
// when asked, and the run still ends with the rows of an undisturbed run, each once.
TEST_F(RunPauseWindowTest, ALongRunMeetsChecksAndALapseAndEndsWithEveryRowOnce) {
  QStringList words;
  for (int i = 1; i <= 50; ++i) words << Q("关键词%1").arg(i);
  keywords_ = words.join(QLatin1Char('\n'));
  sandbox_.SetFaults({.sessionLifetimeSeconds = 60, .checkEvery = 40});
  ui::Subscription lapse;
  const auto opened = [this, &lapse](qt::MainWindow&) {
    lapse = state_->RunReportChanged().Subscribe([this](const state::RunReport& report) {
      if (report.keyword == 30 && report.page == 1 &&
          clockAhead_.load() == std::chrono::steady_clock::duration{}) {
        clockAhead_ = 10min;
      }
    });
  };
  const QString signInPage = QString::fromStdString(configuration_.signInUrlBase);
  const QString sellerPage =
      QString::fromStdString("http://" + sandbox_.SellerHost() + "/auction/merchandise/");
  int checksPassed = 0;
  int signIns = 0;
  const auto later = [&](qt::AuthorizationWindow& window, const QUrl& url) {
    if (url.path() == QStringLiteral("/punish")) {
      if (QUrlQuery(url).hasQueryItem(QStringLiteral("x5secdata"))) {
        RunScript(window, kPassCheckScript);
      } else {
        ++checksPassed;
        Confirm(window);
      }
    } else if (url.toString().startsWith(signInPage)) {
      RunScript(window, kSignInScript);
    } else if (url.toString().startsWith(sellerPage)) {
      ++signIns;
      Confirm(window);
    }
  };
  EXPECT_EQ(Run(Hooks(later, opened)), 0);
  lapse.Reset();

  const state::RunReport& report = outcome_.report;
  EXPECT_EQ(report.runState, state::RunState::Finished);
  EXPECT_EQ(report.keywordCount, 50);
  EXPECT_GE(checksPassed, 2);
  EXPECT_EQ(signIns, 1);
  EXPECT_EQ(report.pauses, checksPassed + signIns);
  EXPECT_EQ(report.pagesFailed, 0);
  EXPECT_EQ(outcome_.endText, Q("全部关键词采集完成！"));
  EXPECT_EQ(outcome_.mainWindowsShown, 1);
  EXPECT_EQ(outcome_.searches, static_cast<std::uint64_t>(report.pagesRequested + report.pauses));
  const std::vector<std::string> undisturbed = UndisturbedLinks();
  EXPECT_GT(undisturbed.size(), 1000u);
  EXPECT_EQ(outcome_.links, undisturbed);
}

// 重新登录 with no run going: the sign-in page again, and the session confirmed there becomes
// the program's; no run starts and no second main window opens.
TEST_F(RunPauseWindowTest, SigningInAgainReplacesTheSessionWhenNoRunGoes) {
  startRun_ = false;
  std::string tokenBefore;
  qt::MainWindow* main = nullptr;
  const auto opened = [&](qt::MainWindow& window) {
    main = &window;
    tokenBefore = state_->sessionToken;
    window.Collect().SignInAgain()->trigger();
  };
  const QString sellerPage =
      QString::fromStdString("http://" + sandbox_.SellerHost() + "/auction/merchandise/");
  std::string tokenAfter;
  std::string cookiesAfter;
  bool hidden = false;
  const auto later = [&](qt::AuthorizationWindow& window, const QUrl& url) {
    if (url.toString().startsWith(sellerPage)) {
      Confirm(window);
      hidden = !window.isVisible();
      tokenAfter = state_->sessionToken;
      cookiesAfter = state_->sessionCookies;
      QTimer::singleShot(0, main, &QWidget::close);
    } else {
      RunScript(window, kSignInScript);
    }
  };
  EXPECT_EQ(Run(Hooks(later, opened)), 0);
  EXPECT_EQ(outcome_.pausePage, auth::SignInUrl(configuration_));
  EXPECT_FALSE(outcome_.pausedWhenShown);
  EXPECT_TRUE(hidden);
  EXPECT_FALSE(tokenBefore.empty());
  EXPECT_FALSE(tokenAfter.empty());
  EXPECT_NE(tokenAfter, tokenBefore);
  EXPECT_EQ(web::CookieValue(cookiesAfter, "_tb_token_"), tokenAfter);
}

// 重新登录 while a run goes: the worker owns the session until it ends, so the session confirmed
// meanwhile waits and then becomes the program's.
TEST_F(RunPauseWindowTest, ASessionConfirmedDuringARunIsTakenWhenTheRunEnds) {
  // Slow answers: the run still goes when the user has signed in again.
  sandbox_.SetFaults({.latencyMs = 600});
  std::string tokenBefore;
  std::string tokenAtConfirm;
  bool runningAtConfirm = false;
  std::string browserToken;
  // The session waiting for the run's end is taken as the end is reported.
  alsoWaitFor_ = [&] { return !browserToken.empty() && state_->sessionToken == browserToken; };
  const auto opened = [&](qt::MainWindow& window) {
    tokenBefore = state_->sessionToken;
    QTimer::singleShot(0, &window, [&window] { window.Collect().SignInAgain()->trigger(); });
  };
  const QString sellerPage =
      QString::fromStdString("http://" + sandbox_.SellerHost() + "/auction/merchandise/");
  const auto later = [&](qt::AuthorizationWindow& window, const QUrl& url) {
    if (!url.toString().startsWith(sellerPage)) {
      RunScript(window, kSignInScript);
      return;
    }
    browserToken = auth::ReadSession(window.BrowserCookies(), configuration_).token;
    runningAtConfirm = state_->LastRunReport().runState == state::RunState::Running;
    Confirm(window);
    tokenAtConfirm = state_->sessionToken;
  };
  EXPECT_EQ(Run(Hooks(later, opened)), 0);
  ASSERT_TRUE(runningAtConfirm) << "the run ended before the sign-in; slow the sandbox down";
  EXPECT_EQ(outcome_.report.runState, state::RunState::Finished);
  EXPECT_EQ(outcome_.report.pagesFailed, 0);
  EXPECT_EQ(tokenAtConfirm, tokenBefore);
  EXPECT_FALSE(browserToken.empty());
  EXPECT_NE(browserToken, tokenBefore);
  EXPECT_EQ(outcome_.sessionTokenAtEnd, browserToken);
}

}  // namespace
}  // namespace corvane::testing
