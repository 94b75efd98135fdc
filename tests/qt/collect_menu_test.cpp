// The menu 采集 of the main window: 开始 and 停止 follow the start button and drive the run, and
// 采集设置… edits the settings the next run starts with (OK keeps them for the program's life,
// Cancel changes nothing).
#include <QAction>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include "qt/collect_menu.h"
#include "qt/run_settings_dialog.h"
#include "qt/translations.h"
#include "support/wait.h"
#include "text/charset.h"
#include "window_fixture.h"

namespace corvane::testing {
namespace {

using namespace std::chrono_literals;
using text::T;

class CollectMenuTest : public WindowTest {
 protected:
  void SetUp() override {
    OpenWindow(/*withSandbox=*/true);
    form_->编辑框_过滤关键词.SetText("");
  }

  bool RunEnded() { return state_->LastRunReport().finished; }

  // Opens 采集设置… and lets `edit` work on the dialog while it is shown; `accept` chooses the
  // button that closes it. Returns what the dialog showed when it opened.
  state::RunSettings EditSettings(const std::function<void(qt::RunSettingsDialog&)>& edit,
                                  bool accept) {
    state::RunSettings shown;
    bool seen = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<qt::RunSettingsDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      seen = true;
      shown = dialog->Settings();
      edit(*dialog);
      auto* buttons = dialog->findChild<QDialogButtonBox*>();
      buttons->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
    window_->Collect().Settings()->trigger();
    EXPECT_TRUE(seen);
    return shown;
  }

  template <typename Box>
  static Box* Field(qt::RunSettingsDialog& dialog, const char* name) {
    auto* box = dialog.findChild<Box*>(Q(name));
    EXPECT_NE(box, nullptr) << name;
    return box;
  }
};

TEST_F(CollectMenuTest, StartAndStopFollowTheRun) {
  qt::CollectMenu& menu = window_->Collect();
  EXPECT_TRUE(menu.Start()->isEnabled());
  EXPECT_FALSE(menu.Stop()->isEnabled());
  // Slow answers, so the run is still going when it is stopped.
  sandbox_->SetFaults({.latencyMs = 200});
  form_->编辑框_关键词.SetText(T("连衣裙\r\nT恤"));
  menu.Start()->trigger();
  EXPECT_FALSE(form_->按钮_开始采集.IsEnabled());
  EXPECT_TRUE(QTest::qWaitFor([&] { return menu.Stop()->isEnabled(); }, kWaitMs));
  EXPECT_FALSE(menu.Start()->isEnabled());
  menu.Stop()->trigger();
  EXPECT_TRUE(QTest::qWaitFor([&] { return RunEnded() && menu.Start()->isEnabled(); }, kWaitMs));
  EXPECT_TRUE(state_->LastRunReport().stopped);
  EXPECT_FALSE(menu.Stop()->isEnabled());
}

TEST_F(CollectMenuTest, SettingsDialogKeepsWhatOkConfirms) {
  qt::InstallQtTranslations();
  const state::RunSettings before = state_->CurrentRunSettings();
  const struct {
    const char* name;
    bool accept;
  } cases[] = {{"Cancel", false}, {"OK", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const state::RunSettings shown = EditSettings(
        [](qt::RunSettingsDialog& dialog) {
          auto* buttons = dialog.findChild<QDialogButtonBox*>();
          EXPECT_EQ(buttons->button(QDialogButtonBox::Ok)->text(), Q("确定"));
          EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), Q("取消"));
          Field<QSpinBox>(dialog, "请求间隔")->setValue(250);
          Field<QSpinBox>(dialog, "重试次数")->setValue(5);
          Field<QDoubleSpinBox>(dialog, "重试等待")->setValue(2.5);
          Field<QSpinBox>(dialog, "无响应上限")->setValue(20);
        },
        c.accept);
    // The dialog opens on the settings in force.
    EXPECT_EQ(shown, before);
    const state::RunSettings after = state_->CurrentRunSettings();
    if (!c.accept) {
      EXPECT_EQ(after, before);
      continue;
    }
    EXPECT_EQ(after.requestInterval, 250ms);
    EXPECT_EQ(after.retries, 5);
    EXPECT_EQ(after.retryWait, 2500ms);
    EXPECT_EQ(after.searchStallLimit, 20s);
    EXPECT_EQ(after.pauseForPerson, before.pauseForPerson);
  }
}

// The settings confirmed reach the next run: with no retries, a busy answer fails its page at
// once (the default of two retries would have asked it again and got it).
TEST_F(CollectMenuTest, ConfirmedSettingsReachTheNextRun) {
  EditSettings(
      [](qt::RunSettingsDialog& dialog) { Field<QSpinBox>(dialog, "重试次数")->setValue(0); },
      true);
  sandbox_->SetFaults({.busyEvery = 2});
  form_->编辑框_关键词.SetText(T("连衣裙"));
  form_->编辑框_页数.SetText("2");
  window_->Collect().Start()->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return RunEnded(); }, kWaitMs));
  const state::RunReport report = state_->LastRunReport();
  EXPECT_EQ(report.retries, 0);
  EXPECT_EQ(report.pagesFailed, 1);
}

}  // namespace
}  // namespace corvane::testing
