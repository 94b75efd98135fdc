// The desktop program and the run store: the store opened at start (data/corvane.db in the
// program directory) as the recorder of every run of the window; when the main window opens,
// the offer to continue an unfinished run ("上次采集未完成，是否继续？"), or the store's
// problem in the status bar; the checkable "只采集新商品" item for the 采集 menu; and the ad
// zone chosen in the 推广 menu, kept from one start to the next.
//
// Threading contract. Everything here runs on the UI thread but the store's problem callback,
// which runs on a run's worker and only writes a status text (a thread-safe model step).
#pragma once

#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <memory>
#include <optional>
#include <string>

#include "state/main_form.h"
#include "state/shared_state.h"
#include "store/run_store.h"
#include "store/store_recorder.h"

namespace corvane::qt {

class PromoteMenu;

class DesktopRunStore {
 public:
  // Opens the store and makes it the recorder of `state`'s runs; a store that cannot be
  // opened leaves the runs in memory and is told when the main window opens.
  DesktopRunStore(state::SharedState& state, state::MainForm& form,
                  const store::StoreLimits& limits = {});
  // Ends a run that is still going (its recorder tells this object of problems) and takes the
  // recorder back from the shared state.
  ~DesktopRunStore();
  DesktopRunStore(const DesktopRunStore&) = delete;
  DesktopRunStore& operator=(const DesktopRunStore&) = delete;

  // Once the main window shows the form: the problem, or the offer to continue the latest run
  // when it is unfinished (a window-modal question; "是" restores the run's rows and goes on
  // from its next page, "否" leaves it in the store and the form as it is).
  void MainWindowOpened(QWidget& window);

  // The question while it is shown (tests answer it).
  QMessageBox* ContinueQuestion() const { return question_; }
  store::StoreRecorder* Recorder() const { return recorder_.get(); }

  // The store's setting `name`; none without a store. A store that fails is named in the
  // status bar, and the setting is then not kept.
  std::optional<std::string> Setting(const std::string& name);
  void KeepSetting(const std::string& name, const std::string& value);

 private:
  void ShowProblem(const std::string& utf8);
  void ContinueLatestRun();

  state::SharedState& state_;
  state::MainForm& form_;
  std::shared_ptr<store::RunStore> store_;
  std::shared_ptr<store::StoreRecorder> recorder_;
  std::optional<std::string> openProblem_;
  QPointer<QMessageBox> question_;
};

// The ad zone chosen in the 推广 menu is kept in the store: the one kept is chosen now, and
// every later choice is kept. Without a store the choice lasts for the program's life.
void KeepAdZoneInStore(PromoteMenu& menu, DesktopRunStore& store);

// Adds the checkable "只采集新商品" item to `menu`: checked, the next runs leave out the items
// that earlier runs collected. Disabled without a store. Returns the item.
QAction* AddNewOnlyAction(QMenu& menu, store::StoreRecorder* recorder);

}  // namespace corvane::qt
