/*
 * Adds the 采集 menu and wires its actions to the form model and the shared state. 开始 clicks the
 * model's start button, 停止 stops the run, and 采集设置… edits the run settings in a modal dialog. A
 * binding follows the start button's enabled state so that 开始 and 停止 are kept opposite.
 */
#include "qt/collect_menu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "engine/collection_run.h"
#include "qt/control_bindings.h"
#include "qt/run_settings_dialog.h"

namespace corvane::qt {

CollectMenu::CollectMenu(QMenuBar& bar, state::SharedState& state, state::MainForm& form)
    : QObject(&bar), state_(state), form_(form) {
  menu_ = bar.addMenu(QStringLiteral("采集"));
  menu_->setObjectName(QStringLiteral("菜单_采集"));
  start_ = menu_->addAction(QStringLiteral("开始"));
  stop_ = menu_->addAction(QStringLiteral("停止"));
  menu_->addSeparator();
  settings_ = menu_->addAction(QStringLiteral("采集设置…"));
  signInAgain_ = menu_->addAction(QStringLiteral("重新登录"));

  connect(start_, &QAction::triggered, this, [this] { form_.按钮_开始采集.Click(); });
  connect(stop_, &QAction::triggered, this, [this] { engine::StopCollection(state_); });
  connect(settings_, &QAction::triggered, this, &CollectMenu::EditSettings);

  // A run goes (paused ones too) while the start button is disabled.
  auto* binding = new ModelBinding(this, [this] {
    const bool idle = form_.按钮_开始采集.IsEnabled();
    start_->setEnabled(idle);
    stop_->setEnabled(!idle);
  });
  binding->Keep(form_.按钮_开始采集.Changed().Subscribe(
      [binding](const ui::ControlChanged&) { binding->Post(); }));
  // This runs once now, so the actions match the button before any change arrives.
  binding->RefreshNow();
}

void CollectMenu::EditSettings() {
  RunSettingsDialog dialog(state_.CurrentRunSettings(), menu_->parentWidget()->window());
  // Settings change only when the dialog is accepted; Cancel leaves them untouched.
  if (dialog.exec() == QDialog::Accepted) state_.SetRunSettings(dialog.Settings());
}

}  // namespace corvane::qt
