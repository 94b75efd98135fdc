// The main window's menu "推广": 推广位… (the ad-zone dialog; the choice is kept for the
// program's life), 生成推广链接 (every row of the list converted with that ad zone, off the UI
// thread, progress in status part 0, the rows' new columns filled as the answers come),
// 停止生成, 导出推广文案… (the texts of the converted rows, UTF-8, through a save dialog) and
// 推广文案模板… (the template, edited in a small dialog). The list's menu gets
// 生成推广链接 and 复制推广文案 for the selected row.
//
// Neither a conversion nor 推广位… starts while a collection runs, and a collection that starts
// stops a conversion still going. A conversion that meets a signed-out session or
// a check waits for a person as a paused run does, in the run's pause window: the
// authorization window opens on the page to act on, confirming goes on with the same item, and
// closing it or 停止生成 stops the conversion, the rows converted so far kept. Without a pause
// window it ends there and names the cause in the status bar.
//
// UI thread only; the conversion's thread is stopped and joined before the menu goes.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>
#include <thread>

#include "export/promotion_text.h"
#include "platform/stop_signal.h"
#include "promote/conversion_run.h"
#include "promote/pid.h"
#include "state/main_form.h"
#include "state/shared_state.h"
#include "web/web_client.h"

class QAction;
class QMenu;
class QMenuBar;

namespace corvane::qt {

class ResultListMenu;
class RunPauseWindow;

class PromoteMenu : public QObject {
  Q_OBJECT

 public:
  // The menu is added to `bar`; 生成推广链接 and 复制推广文案 to the list's menu, acting on the
  // row it acts on.
  PromoteMenu(QMenuBar& bar, state::SharedState& state, state::MainForm& form,
              ResultListMenu& listMenu);
  ~PromoteMenu() override;

  QMenu* Menu() const { return menu_; }
  QAction* AdZone() const { return adZone_; }
  QAction* Convert() const { return convert_; }
  QAction* StopConverting() const { return stop_; }
  QAction* CopyTexts() const { return copyTexts_; }
  QAction* ConvertSelected() const { return convertSelected_; }

  // The ad zone links are made for, once chosen; PidChosen tells of a change.
  const std::optional<promote::Pid>& ChosenPid() const { return pid_; }
  void SetChosenPid(promote::Pid pid);
  const std::string& TemplateUtf8() const { return templateUtf8_; }
  bool Converting() const { return worker_.joinable() && !finished_; }
  // Where a conversion waits for a person; set once both windows exist.
  void SetPauseWindow(RunPauseWindow* window);

  // Converts every row of the list (as 生成推广链接 does), or the list rows `rows`.
  void ConvertAll() { ConvertRows({}); }
  void ConvertRows(const std::vector<int>& rows);
  // The texts of the converted rows, UTF-8, for the save dialog.
  std::string ExportText() const;
  // The save dialog of 导出推广文案… (a Qt dialog; a test scripts its answer).
  exports::PromotionTextsDialog& TextsDialog() { return textsDialog_; }

 Q_SIGNALS:
  void PidChosen();

 private:
  void ChooseAdZone();
  void EditTemplate();
  void ExportTexts();
  void Finish();
  // The conversion's thread, when the platform wants a person: parks it until the person
  // confirmed (the renewed session) or the conversion was stopped (nothing).
  std::optional<state::Session> AwaitPerson(state::AnswerKind cause, const std::string& checkUrl);
  void UpdateActions();

  state::SharedState& state_;
  state::MainForm& form_;
  ResultListMenu& listMenu_;
  QMenu* menu_ = nullptr;
  QAction* adZone_ = nullptr;
  QAction* convert_ = nullptr;
  QAction* stop_ = nullptr;
  QAction* export_ = nullptr;
  QAction* template_ = nullptr;
  QAction* copyTexts_ = nullptr;
  QAction* convertSelected_ = nullptr;
  std::optional<promote::Pid> pid_;
  std::string templateUtf8_;
  exports::PromotionTextsDialog textsDialog_;
  promote::ConversionMemo memo_;
  // The conversion's own stop, which also aborts its transfer in flight.
  platform::StopSignal stopSignal_;
  web::WebClient webClient_;
  std::unique_ptr<promote::PromotionClient> client_;
  std::thread worker_;
  std::atomic<bool> finished_{true};
  QPointer<RunPauseWindow> pauseWindow_;
  bool sessionRenewed_ = false;  // written by the worker, read once it finished
};

}  // namespace corvane::qt
