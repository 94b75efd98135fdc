/*
 * Ties the desktop window to a persistent run store. The constructor opens the store and installs
 * a recorder in the shared state, or keeps the opening error to show once the main window exists.
 * Store errors are caught and shown in the status bar rather than thrown, and collection then
 * stays in memory. MainWindowOpened offers to continue an unfinished latest run, and the free
 * functions bind the ad zone choice and the new-only menu item to the store's settings and
 * recorder.
 */
#include "qt/run_store_view.h"

#include "engine/collection_run.h"
#include "promote/pid.h"
#include "qt/promote_menu.h"
#include "qt/qt_text.h"
#include "store/run_restore.h"
#include "text/charset.h"

namespace corvane::qt {

using text::T;

DesktopRunStore::DesktopRunStore(state::SharedState& state, state::MainForm& form,
                                 const store::StoreLimits& limits)
    : state_(state), form_(form) {
  const std::filesystem::path file = store::RunStoreFile(state.configuration);
  // On failure store_ and recorder_ stay null: Setting and KeepSetting test store_, and
  // MainWindowOpened returns early through openProblem_.
  try {
    store_ = std::make_shared<store::RunStore>(file, limits);
  } catch (const store::StoreError& problem) {
    openProblem_ = store::StoreProblemText(file, "opening", problem.what());
    return;
  }
  recorder_ = std::make_shared<store::StoreRecorder>(
      store_, [this](const std::string& problem) { ShowProblem(problem); });
  state_.runRecorder = recorder_;
}

DesktopRunStore::~DesktopRunStore() {
  // The run is stopped and joined first, so no worker still records through a recorder whose
  // problem callback points at this object.
  engine::StopCollection(state_);
  engine::JoinCollection(state_);
  // Cleared only when still this object's recorder, so one installed since stays in place.
  if (state_.runRecorder == recorder_) state_.runRecorder.reset();
}

void DesktopRunStore::ShowProblem(const std::string& utf8) {
  // The status bar takes CP936 text, so the UTF-8 problem is converted before it is joined to the
  // caption.
  form_.状态条1.SetStatusText(
      state::kStatusTask, T("采集记录库出错，本次采集只保存在内存中：") + text::Utf8ToCp936(utf8));
}

void DesktopRunStore::MainWindowOpened(QWidget& window) {
  if (openProblem_) {
    ShowProblem(*openProblem_);
    return;
  }
  std::optional<store::RunSummary> latest;
  try {
    latest = store_->LatestRun();
  } catch (const store::StoreError& problem) {
    ShowProblem(store::StoreProblemText(store_->File(), "reading", problem.what()));
    return;
  }
  // Nothing is asked without a stored run or when the latest one finished.
  if (!latest || !latest->Unfinished()) return;
  question_ = new QMessageBox(QMessageBox::Question, window.windowTitle(),
                              FromCp936(T("上次采集未完成，是否继续？")),
                              QMessageBox::Yes | QMessageBox::No, &window);
  question_->setObjectName(QStringLiteral("continueRunQuestion"));
  // It deletes itself when closed and blocks only its parent window; open() returns at once and
  // the answer arrives through finished.
  question_->setAttribute(Qt::WA_DeleteOnClose);
  question_->setWindowModality(Qt::WindowModal);
  question_->setDefaultButton(QMessageBox::Yes);
  QObject::connect(question_, &QMessageBox::finished, &window, [this](int answer) {
    if (answer == QMessageBox::Yes) ContinueLatestRun();
  });
  question_->open();
}

void DesktopRunStore::ContinueLatestRun() {
  try {
    // The latest run is looked up again when the answer comes, so one that finished or was
    // replaced while the question stood is not continued.
    const std::optional<store::RunSummary> latest = store_->LatestRun();
    if (!latest || !latest->Unfinished()) return;
    const store::StoredRun stored = store_->LoadRun(latest->id);
    store::ContinueStoredRun(stored, *recorder_, state_, form_);
  } catch (const store::StoreError& problem) {
    ShowProblem(store::StoreProblemText(store_->File(), "reading", problem.what()));
  }
}

std::optional<std::string> DesktopRunStore::Setting(const std::string& name) {
  if (!store_) return std::nullopt;
  try {
    return store_->Setting(name);
  } catch (const store::StoreError& problem) {
    ShowProblem(store::StoreProblemText(store_->File(), "reading", problem.what()));
    return std::nullopt;
  }
}

void DesktopRunStore::KeepSetting(const std::string& name, const std::string& value) {
  if (!store_) return;
  try {
    store_->KeepSetting(name, value);
  } catch (const store::StoreError& problem) {
    ShowProblem(store::StoreProblemText(store_->File(), "keeping a setting", problem.what()));
  }
}

namespace {
constexpr const char* kAdZoneSetting = "ad_zone_pid";
}  // namespace

void KeepAdZoneInStore(PromoteMenu& menu, DesktopRunStore& store) {
  // A kept value that does not parse as a pid is ignored, leaving the menu's choice as it was.
  if (const std::optional<std::string> kept = store.Setting(kAdZoneSetting)) {
    if (const std::optional<promote::Pid> pid = promote::ParsePid(*kept)) menu.SetChosenPid(*pid);
  }
  QObject::connect(&menu, &PromoteMenu::PidChosen, &menu, [&menu, &store] {
    // A choice that leaves no chosen pid writes nothing, so the previously kept value stays.
    if (menu.ChosenPid()) store.KeepSetting(kAdZoneSetting, promote::PidText(*menu.ChosenPid()));
  });
}

QAction* AddNewOnlyAction(QMenu& menu, store::StoreRecorder* recorder) {
  QAction* action = menu.addAction(FromCp936(T("只采集新商品")));
  action->setObjectName(QStringLiteral("newOnlyAction"));
  action->setCheckable(true);
  // Without a recorder the item is shown disabled and unchecked, and no connection is made.
  action->setEnabled(recorder != nullptr);
  action->setChecked(recorder && recorder->NewOnly());
  if (recorder) {
    QObject::connect(action, &QAction::toggled,
                     [recorder](bool checked) { recorder->SetNewOnly(checked); });
    // A store that failed during a run keeps no history from then on: the item no longer
    // claims a rule that the next runs cannot follow.
    QObject::connect(&menu, &QMenu::aboutToShow, action, [action, recorder] {
      if (!recorder->Problem()) return;
      action->setChecked(false);
      action->setEnabled(false);
    });
  }
  return action;
}

}  // namespace corvane::qt
