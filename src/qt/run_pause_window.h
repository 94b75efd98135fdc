// The authorization window brought back while the main window is open: when a run or a
// conversion waits for a person (on the sign-in page, the check's page, or the publisher
// site's page for a check that names none), and when the user asks to sign in again (重新登录).
//
// Before the page opens, the waiting task's session is written into the browser, so the check
// is passed for this very session. The session the user confirms resumes the paused task (both
// park in the shared state's RunPause), or replaces the program's session when nothing waits;
// one confirmed while a run goes is kept until the run pauses or ends. Closing the window of a
// pause stops the task, its rows kept.
// The main window's close takes the authorization window down with it, so the program ends.
//
// Threading contract: the run's reports reach it through a RefreshPoster (any thread); all
// else, UI thread only. It must be destroyed before the shared state and both windows.
#pragma once

#include <QObject>
#include <functional>
#include <optional>
#include <string>

#include "platform/thread.h"
#include "qt/refresh_poster.h"
#include "state/shared_state.h"
#include "ui/observers.h"

class QWidget;

namespace corvane::qt {

class AuthorizationWindow;

class RunPauseWindow : public QObject {
 public:
  RunPauseWindow(state::SharedState& state, AuthorizationWindow& authorization,
                 QWidget& mainWindow);
  ~RunPauseWindow() override;

  // 重新登录: the sign-in page.
  void SignInAgain();

  // A task other than the run (a conversion), parked in the shared state's RunPause for
  // `cause`: the page of a paused run for it (`checkUrl`, CP936, the check's page) opens with
  // `sessionCookies` planted; closing the window calls `stop`.
  void AwaitPerson(state::AnswerKind cause, const std::string& checkUrl,
                   const std::string& sessionCookies, std::function<void()> stop);
  // That task ended or was stopped: the window goes if it is still open for it (not if a
  // run's pause has taken it over meanwhile).
  void PauseEnded();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Follow();
  // `sessionCookies`: the session to write into the browser first, if it may be read now.
  void Open(const std::string& url, const std::optional<std::string>& sessionCookies);
  std::optional<std::string> ProgramSession() const;
  // The window goes, and with it the pause it was open for.
  void Withdraw();
  void Take(state::Session session);
  bool RunGoing() const;

  state::SharedState& state_;
  AuthorizationWindow& authorization_;
  QWidget& mainWindow_;
  // The pause the window was last opened for: the run (its worker) and how many pauses it had
  // been through, so a report of a pause already handled does not open it again.
  platform::ThreadHandle pausedRun_;
  int pausedAt_ = -1;
  // Whose pause the window is open for: a run's (followed through its reports) or another
  // task's (which says when it ended).
  enum class OpenFor { kNothing, kRun, kTask };
  OpenFor openFor_ = OpenFor::kNothing;
  std::function<void()> stopPaused_;  // what closing the window of a pause stops
  std::optional<state::Session> pending_;
  RefreshPoster poster_;
  ui::Subscription subscription_;  // after the poster: it goes first
};

}  // namespace corvane::qt
