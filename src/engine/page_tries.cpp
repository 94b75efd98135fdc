#include "engine/page_tries.h"

#include "platform/stop_wait.h"

namespace corvane::engine {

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
    if (state.stopSignal.IsSet() || !IsWorthAnotherTry(page.answerClass.kind) ||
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
  AppendAnswerRows(page.answer, state, form, page.answerUtf8);
  return page.answerClass;
}

}  // namespace corvane::engine
