// The main window's menu "采集": 开始 (as 按钮_开始采集, enabled with it), 停止 (a run that goes,
// a paused one too), 采集设置… (the run settings dialog) and 重新登录 (the authorization window
// again: whoever shows it connects to SignInAgain()). Other items join Menu(). UI thread only.
#pragma once

#include <QObject>

#include "state/main_form.h"
#include "state/shared_state.h"

class QAction;
class QMenu;
class QMenuBar;

namespace corvane::qt {

class CollectMenu : public QObject {
 public:
  // The menu is added to `bar` and lives as long as it.
  CollectMenu(QMenuBar& bar, state::SharedState& state, state::MainForm& form);

  QMenu* Menu() const { return menu_; }
  QAction* Start() const { return start_; }
  QAction* Stop() const { return stop_; }
  QAction* Settings() const { return settings_; }
  QAction* SignInAgain() const { return signInAgain_; }

 private:
  void EditSettings();

  state::SharedState& state_;
  state::MainForm& form_;
  QMenu* menu_ = nullptr;
  QAction* start_ = nullptr;
  QAction* stop_ = nullptr;
  QAction* settings_ = nullptr;
  QAction* signInAgain_ = nullptr;
};

}  // namespace corvane::qt
