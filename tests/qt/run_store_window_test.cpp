// The window and the run store: a run cut short by closing the window is offered again at the
// next start ("上次采集未完成，是否继续？"); "是" continues it into exactly the list of an
// uninterrupted run, "否" leaves it in the store and starts clean; a store that cannot be used
// is named in the status bar; the "只采集新商品" item sets the next runs' rule; the chosen ad
// zone is chosen again at the next start.
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <fstream>

#include "desktop_program_fixture.h"
#include "engine/collection_run.h"
#include "promote/pid.h"
#include "qt/main_window.h"
#include "qt/promote_menu.h"
#include "qt/run_store_view.h"
#include "store/run_store.h"
#include "text/charset.h"
#include "window_fixture.h"

namespace corvane::testing {
namespace {

using text::T;

class RunStoreWindowTest : public WindowTest {
 protected:
  void TearDown() override {
    runStore_.reset();
    WindowTest::TearDown();
  }

  void FillForm() {
    form_->编辑框_关键词.SetText(T("连衣裙\r\nT恤\r\n手机壳"));
    form_->编辑框_页数.SetText("2");
  }

  // The rows of an uninterrupted run, collected by the window without a store.
  std::vector<ui::ReportList::Row> Uninterrupted() {
    OpenWindow(/*withSandbox=*/true);
    FillForm();
    QTest::mouseClick(Find<QPushButton>("按钮_开始采集"), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return RunEnded(); }, kWaitMs));
    return form_->超级列表框_采集宝贝.Rows();
  }

  // A run with the store that the user cuts short by closing the window while the second
  // keyword's first page is on its way; then a fresh start of the program on the same folder.
  void CutARunAndStartAgain() {
    runStore_ = std::make_unique<qt::DesktopRunStore>(*state_, *form_);
    FillForm();
    sandbox_->SetFaults({.latencyMs = 600000, .keywords = {"T恤"}});
    const std::uint64_t before = sandbox_->SearchRequestCount();
    QTest::mouseClick(Find<QPushButton>("按钮_开始采集"), Qt::LeftButton);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return sandbox_->SearchRequestCount() >= before + 3; }, kWaitMs));
    window_->close();  // stops and joins the run
    sandbox_->SetFaults({});
    runStore_.reset();
    window_.reset();
    form_ = std::make_unique<state::MainForm>();
    const auto configuration = state_->configuration;
    const auto cookies = state_->sessionCookies;
    const auto token = state_->sessionToken;
    state_ = std::make_unique<state::SharedState>(configuration);
    state_->sessionCookies = cookies;
    state_->sessionToken = token;
    runStore_ = std::make_unique<qt::DesktopRunStore>(*state_, *form_);
    window_ = std::make_unique<qt::MainWindow>(*state_, *form_);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    runStore_->MainWindowOpened(*window_);
  }

  void Answer(QMessageBox::StandardButton button) {
    QMessageBox* question = runStore_->ContinueQuestion();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->objectName(), Q("continueRunQuestion"));
    EXPECT_EQ(question->text(), Q("上次采集未完成，是否继续？"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return question->isVisible(); }, kWaitMs));
    question->button(button)->click();
  }

  std::unique_ptr<qt::DesktopRunStore> runStore_;
};

TEST_F(RunStoreWindowTest, ContinuingTheCutRunGivesTheListOfAnUninterruptedRun) {
  const auto whole = Uninterrupted();
  ASSERT_GT(whole.size(), 100u);
  form_->超级列表框_采集宝贝.DeleteAllRows();
  CutARunAndStartAgain();
  // The cut run left its rows in the store; the new window's list is empty until the answer.
  EXPECT_EQ(form_->超级列表框_采集宝贝.RowCount(), 0);
  Answer(QMessageBox::Yes);
  EXPECT_EQ(form_->编辑框_关键词.Text(), T("连衣裙\r\nT恤\r\n手机壳"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return RunEnded(); }, kWaitMs));
  EXPECT_EQ(form_->超级列表框_采集宝贝.Rows(), whole);
  EXPECT_TRUE(QTest::qWaitFor([&] { return StatusPart(0) == Q("全部关键词采集完成！"); }, kWaitMs));
}

TEST_F(RunStoreWindowTest, DecliningStartsCleanAndKeepsTheRunInTheStore) {
  OpenWindow(/*withSandbox=*/true);
  CutARunAndStartAgain();
  Answer(QMessageBox::No);
  EXPECT_TRUE(QTest::qWaitFor([&] { return runStore_->ContinueQuestion() == nullptr; }, kWaitMs));
  EXPECT_EQ(form_->超级列表框_采集宝贝.RowCount(), 0);
  EXPECT_TRUE(form_->按钮_开始采集.IsEnabled());
  EXPECT_EQ(state_->LastRunReport().runState, state::RunState::NotStarted);
  runStore_.reset();
  store::RunStore store(dir_.Path() / "data" / "corvane.db");
  ASSERT_TRUE(store.LatestRun());
  EXPECT_TRUE(store.LatestRun()->Unfinished());
  EXPECT_GT(store.LatestRun()->rows, 0);
}

TEST_F(RunStoreWindowTest, AStoreThatCannotBeUsedIsNamedInTheStatusBar) {
  std::filesystem::create_directories(dir_.Path() / "data");
  const auto file = dir_.Path() / "data" / "corvane.db";
  std::ofstream(file, std::ios::binary) << std::string(2000, 'x');
  OpenWindow();
  runStore_ = std::make_unique<qt::DesktopRunStore>(*state_, *form_);
  runStore_->MainWindowOpened(*window_);
  EXPECT_EQ(state_->runRecorder, nullptr);
  EXPECT_EQ(runStore_->ContinueQuestion(), nullptr);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return StatusPart(0).contains(Q("采集记录库出错")); }, kWaitMs));
  EXPECT_TRUE(StatusPart(0).contains(QString::fromStdString(file.string())));
  EXPECT_TRUE(StatusPart(0).contains(Q("file is not a database")));
}

TEST_F(RunStoreWindowTest, TheNewOnlyItemSetsTheRuleOfTheNextRuns) {
  OpenWindow();
  runStore_ = std::make_unique<qt::DesktopRunStore>(*state_, *form_);
  QMenu menu;
  QAction* item = qt::AddNewOnlyAction(menu, runStore_->Recorder());
  EXPECT_EQ(item->text(), Q("只采集新商品"));
  EXPECT_TRUE(item->isCheckable());
  EXPECT_FALSE(item->isChecked());
  item->trigger();
  EXPECT_TRUE(runStore_->Recorder()->NewOnly());
  item->trigger();
  EXPECT_FALSE(runStore_->Recorder()->NewOnly());
  QMenu withoutStore;
  EXPECT_FALSE(qt::AddNewOnlyAction(withoutStore, nullptr)->isEnabled());
}

// A store that fills up during a run keeps no history from then on: the next time the menu
// opens, "只采集新商品" is off and cannot be chosen, rather than promising new items only.
TEST_F(RunStoreWindowTest, TheNewOnlyItemGoesOffWhenTheStoreFails) {
  OpenWindow(/*withSandbox=*/true);
  runStore_ = std::make_unique<qt::DesktopRunStore>(*state_, *form_,
                                                    store::StoreLimits{.maxPageCount = 40});
  QMenu menu;
  QAction* item = qt::AddNewOnlyAction(menu, runStore_->Recorder());
  item->trigger();
  Q_EMIT menu.aboutToShow();
  EXPECT_TRUE(item->isEnabled());
  EXPECT_TRUE(item->isChecked());
  FillForm();
  form_->编辑框_页数.SetText("20");
  QTest::mouseClick(Find<QPushButton>("按钮_开始采集"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return RunEnded(); }, kWaitMs));
  ASSERT_TRUE(runStore_->Recorder()->Problem());
  Q_EMIT menu.aboutToShow();
  EXPECT_FALSE(item->isEnabled());
  EXPECT_FALSE(item->isChecked());
  EXPECT_FALSE(runStore_->Recorder()->NewOnly());
}

TEST_F(RunStoreWindowTest, TheChosenAdZoneIsChosenAgainAtTheNextStart) {
  OpenWindow(/*withSandbox=*/true);
  const promote::Pid pid = *promote::ParsePid("mm_805640888_9718417_179533999");
  const promote::Pid other = *promote::ParsePid("mm_805640888_9718417_1");
  const auto start = [&] {
    window_.reset();
    runStore_.reset();  // one store at a time holds the file
    runStore_ = std::make_unique<qt::DesktopRunStore>(*state_, *form_);
    window_ = std::make_unique<qt::MainWindow>(*state_, *form_);
    qt::KeepAdZoneInStore(window_->Promote(), *runStore_);
    return window_->Promote().ChosenPid();
  };
  EXPECT_FALSE(start());  // none chosen yet
  window_->Promote().SetChosenPid(pid);
  EXPECT_EQ(start(), pid);
  window_->Promote().SetChosenPid(other);
  EXPECT_EQ(start(), other);
}

// The program itself chooses the ad zone its store kept.
TEST_F(DesktopProgramTest, TheProgramStartsWithTheAdZoneItsStoreKept) {
  store::RunStore(store::RunStoreFile(configuration_))
      .KeepSetting("ad_zone_pid", "mm_805640888_9718417_179533999");
  std::optional<promote::Pid> chosen;
  qt::DesktopProgramHooks hooks;
  hooks.started = [](qt::AuthorizationWindow& window, state::SharedState&) {
    ConfirmOnFirstLoad(window);
  };
  hooks.mainWindowOpened = [&](qt::MainWindow& main) {
    chosen = main.Promote().ChosenPid();
    QTimer::singleShot(0, &main, &QWidget::close);
  };
  EXPECT_EQ(Run(hooks), 0);
  EXPECT_EQ(chosen, promote::ParsePid("mm_805640888_9718417_179533999"));
}

}  // namespace
}  // namespace corvane::testing
