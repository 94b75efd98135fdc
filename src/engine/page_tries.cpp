#include "engine/page_tries.h"

#include "platform/stop_wait.h"
#include "text/charset.h"

namespace corvane::engine {

namespace {

bool NeedsPerson(state::AnswerKind kind) {
  return kind == state::AnswerKind::kSignedOut || kind == state::AnswerKind::kCheckRequired;
}

// The run waits at this page for a person; true when a fresh session came (it is in place
// for the page's next request), false when the run was stopped instead.
bool PauseForPerson(state::AnswerKind cause, state::SharedState& state, state::MainForm& form,
                    state::RunReport& report, const std::function<void()>& publish) {
  const std::string taskText = form.状态条1.PartText(state::kStatusTask);
  // Every page collected so far is kept and shown before the person is asked.
  if (state.runRecorder) state.runRecorder->Flush();
  std::optional<state::Session> session = state.runPause.Pause(state.stopSignal, [&] {
    report.runState = state::RunState::Paused;
    report.pausedFor = cause;
    form.状态条1.SetStatusText(state::kStatusTask,
                               cause == state::AnswerKind::kSignedOut
                                   ? text::T("登录已失效，采集已暂停，请重新登录")
                                   : text::T("平台要求验证，采集已暂停，请完成验证"));
    publish();
  });
  if (!session) return false;
  state.sessionCookies = std::move(session->cookies);
  state.sessionToken = std::move(session->token);
  report.runState = state::RunState::Running;
  report.pausedFor = state::AnswerKind::kNone;
  ++report.pauses;
  form.状态条1.SetStatusText(state::kStatusTask, taskText);
  publish();
  return true;
}

}  // namespace

RunPauses::RunPauses(const state::RunSettings& settings)
    : settings(settings), pacer(settings.requestInterval), random(std::random_device{}()) {}

AnswerClass AskPage(const std::function<SearchSettings()>& settings, RunPauses& pauses,
                    state::SharedState& state, state::MainForm& form, state::RunReport& report,
                    const std::function<void()>& publish) {
  report.attempt = 0;
  PageAnswer page;
  for (bool asked = false;; asked = true) {
    // A stop during the pacing wait ends the page with the answer it has; a page never asked
    // is still sent, as an unpaced run sends it, and its transfer ends at once.
    if (!pauses.pacer.AwaitTurn(state.stopSignal) && asked) break;
    page = RequestPage(settings(), state);
    report.lastAnswer = page.answerClass.kind;
    report.checkUrl = page.answerClass.checkUrl;
    if (NeedsPerson(page.answerClass.kind) && pauses.settings.pauseForPerson &&
        !state.stopSignal.IsSet()) {
      // Nothing of this answer is kept: the page is asked again, as a first try, with the
      // session the person brought back.
      if (!PauseForPerson(page.answerClass.kind, state, form, report, publish)) break;
      report.attempt = 0;
      continue;
    }
    if (state.stopSignal.IsSet() || !IsWorthAnotherTry(page.answerClass) ||
        report.attempt >= pauses.settings.retries) {
      break;
    }
    const auto wait = RetryWait(pauses.settings, report.attempt + 1,
                                RetryAfter(page.request.headers, std::chrono::system_clock::now()),
                                pauses.random);
    ++report.attempt;
    ++report.retries;
    publish();
    if (!platform::WaitUnlessStopped(state.stopSignal, wait)) break;
  }
  AppendAnswerRows(page.answer, state, form, {std::move(page.answerUtf8), page.answerClass.kind});
  return page.answerClass;
}

}  // namespace corvane::engine
