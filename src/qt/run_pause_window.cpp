#include "qt/run_pause_window.h"

#include <QEvent>
#include <QWidget>

#include "auth/pause_page.h"
#include "auth/session_capture.h"
#include "auth/session_plant.h"
#include "engine/collection_run.h"
#include "qt/authorization_window.h"

namespace corvane::qt {

RunPauseWindow::RunPauseWindow(state::SharedState& state, AuthorizationWindow& authorization,
                               QWidget& mainWindow)
    : state_(state),
      authorization_(authorization),
      mainWindow_(mainWindow),
      poster_(this, [this] { Follow(); }) {
  subscription_ =
      state_.RunReportChanged().Subscribe([this](const state::RunReport&) { poster_.Post(); });
  mainWindow_.installEventFilter(this);
  poster_.RefreshNow();
}

RunPauseWindow::~RunPauseWindow() {
  subscription_.Reset();
  mainWindow_.removeEventFilter(this);
}

bool RunPauseWindow::eventFilter(QObject* watched, QEvent* event) {
  // Before the main window's own close: the program ends when its last visible window closes.
  if (watched == &mainWindow_ && event->type() == QEvent::Close) Withdraw();
  return false;
}

bool RunPauseWindow::RunGoing() const {
  return state_.LastRunReport().Going();
}

void RunPauseWindow::Follow() {
  const state::RunReport report = state_.LastRunReport();
  // A report of a pause that was resumed a moment ago may still be the latest.
  const bool paused = report.runState == state::RunState::Paused && state_.runPause.IsPaused();
  if (pending_ && (paused || !RunGoing())) {
    Take(*std::exchange(pending_, std::nullopt));
    return;
  }
  if (paused) {
    if (pausedRun_ == state_.workerThreadHandle && pausedAt_ == report.pauses) return;
    pausedRun_ = state_.workerThreadHandle;
    pausedAt_ = report.pauses;
    openFor_ = OpenFor::kRun;
    stopPaused_ = [this] { engine::StopCollection(state_); };
    Open(auth::PausePageUrl(report, state_.configuration), ProgramSession());
  } else if (openFor_ == OpenFor::kRun && !state_.runPause.IsPaused()) {
    // Stopped from the menu or ended meanwhile: nothing waits for the window any more.
    Withdraw();
  }
}

void RunPauseWindow::SignInAgain() {
  Open(auth::SignInUrl(state_.configuration), ProgramSession());
}

void RunPauseWindow::AwaitPerson(state::AnswerKind cause, const std::string& checkUrl,
                                 const std::string& sessionCookies, std::function<void()> stop) {
  state::RunReport pause;
  pause.pausedFor = cause;
  pause.checkUrl = checkUrl;
  openFor_ = OpenFor::kTask;
  stopPaused_ = std::move(stop);
  Open(auth::PausePageUrl(pause, state_.configuration), sessionCookies);
}

void RunPauseWindow::PauseEnded() {
  // A run started while the task waited may have met a pause of its own and opened the window
  // for it before the task's end got here: that window stays.
  if (openFor_ == OpenFor::kTask) Withdraw();
}

void RunPauseWindow::Withdraw() {
  openFor_ = OpenFor::kNothing;
  authorization_.Withdraw();
}

std::optional<std::string> RunPauseWindow::ProgramSession() const {
  // While a run goes only a paused one leaves the session alone to read.
  if (RunGoing() && !state_.runPause.IsPaused()) return std::nullopt;
  return state_.sessionCookies;
}

void RunPauseWindow::Open(const std::string& url,
                          const std::optional<std::string>& sessionCookies) {
  authorization_.Reopen(
      url,
      sessionCookies ? auth::CookiesToPlant(authorization_.BrowserCookies(), *sessionCookies,
                                            state_.configuration.publisherHost)
                     : std::vector<web::StoredCookie>{},
      [this](state::Session session) {
        openFor_ = OpenFor::kNothing;
        Take(std::move(session));
      },
      [this] {
        if (std::exchange(openFor_, OpenFor::kNothing) != OpenFor::kNothing && stopPaused_) {
          stopPaused_();
        }
      });
}

void RunPauseWindow::Take(state::Session session) {
  if (state_.runPause.Resume(session)) return;
  if (RunGoing()) {
    // The worker owns the session until it pauses or ends.
    pending_ = std::move(session);
    return;
  }
  state_.sessionCookies = std::move(session.cookies);
  state_.sessionToken = std::move(session.token);
}

}  // namespace corvane::qt
