#include "engine/collection_run.h"

#include <algorithm>
#include <optional>

#include "engine/page_record.h"
#include "engine/page_tries.h"
#include "engine/run_form_values.h"
#include "engine/search_query.h"
#include "platform/files.h"
#include "text/charset.h"
#include "text/cp936.h"

namespace corvane::engine {

using text::T;

namespace {

SearchScope RunScope(const state::MainForm& form) {
  if (form.单选框_所有的.IsChecked()) return SearchScope::ScopeAll;
  if (form.单选框_淘宝.IsChecked()) return SearchScope::ScopeTaobao;
  if (form.单选框_天猫.IsChecked()) return SearchScope::ScopeTmall;
  return SearchScope::ScopeAll;
}

// Publishes the report with the list's row count of the moment.
void Publish(state::SharedState& state, const state::MainForm& form, state::RunReport& report) {
  report.rows = form.超级列表框_采集宝贝.RowCount();
  state.SetRunReport(report);
}

// Counts one page's outcome, after all its tries. A page cut short by a stop is the stop's,
// not a failure.
void CountPage(const AnswerClass& answer, bool stopping, state::RunReport& report) {
  ++report.pagesRequested;
  ++report.keywordPagesDone;
  if (stopping || OutcomeOfKind(answer.kind) == PageOutcome::Answered) return;
  ++report.pagesFailed;
  if (answer.kind == state::AnswerKind::kSignedOut) ++report.pagesFailedForSession;
  state::CountFailure(report.failures, answer.failure);
}

// The last page of a keyword's plan once page 1's answer is in.
long long LastPageOfPlan(state::SharedState& state, const state::MainForm& form) {
  std::string total;
  {
    std::lock_guard lock(state.resultsMutex);
    total = state.totalPagesText;
  }
  return PlanLastPage(total, form);
}

// The keyword's pages from `firstPage` on (a later first page comes with its plan's
// `knownLast`); false when the run was stopped on the way.
bool SearchKeyword(const std::string& keyword, SearchScope scope, state::SharedState& state,
                   state::MainForm& form, state::RunReport& report, RunPauses& pauses,
                   long long firstPage, long long knownLast) {
  // Page 1 always; an empty page box means page 1 only.
  const bool onePage = form.编辑框_页数.Text().empty();
  long long last = firstPage > 1 ? knownLast : 1;
  if (firstPage > 1) report.lastPage = last;
  for (long long page = firstPage; page <= last; ++page) {
    if (page > 1 && state.stopSignal.IsSet()) return false;
    report.page = page;
    Publish(state, form, report);
    const AnswerClass answer =
        AskPage([&] { return ReadSearchSettings(form, keyword, text::NumberText(page), scope); },
                pauses, state, form, report, [&] { Publish(state, form, report); });
    const bool stopping = state.stopSignal.IsSet();
    CountPage(answer, stopping, report);
    if (page == 1 && !stopping) {
      // The plan is fixed before page 2 is requested: later answers change the page count but
      // not the last page.
      last = onePage ? 1 : LastPageOfPlan(state, form);
      report.lastPage = last;
    }
    Publish(state, form, report);
    // With a recorder the count is shown with each page's rows, once they are in the list.
    if (!state.runRecorder) ShowRowCount(form);
    if (stopping) return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> SplitKeywords(std::string_view keywordText) {
  return text::Split(keywordText, "\r\n");
}

void ClearSeenItems(state::SharedState& state) {
  state.seenItems.Clear();
}

std::string RunEndText(const state::RunReport& report) {
  if (report.pagesFailed == 0) return T("全部关键词采集完成！");
  const std::string count = text::NumberText(report.pagesFailed);
  if (report.pagesFailedForSession > 0) {
    return T("全部关键词采集完成，但登录已失效，有") + count + T("页未取到！");
  }
  return T("全部关键词采集完成，但有") + count + T("页请求失败！");
}

void StopCollection(state::SharedState& state) {
  state.stopSignal.Set();
}

void JoinCollection(state::SharedState& state) {
  platform::JoinThread(state.workerThreadHandle);
}

namespace {

void LaunchCollection(state::SharedState& state, state::MainForm& form, const WorkerThread& worker,
                      const std::optional<ResumePoint>& from) {
  form.按钮_开始采集.SetEnabled(false);
  // A click in the gap between the previous worker's enabling the button and its last status
  // text must not replace a live worker: it is at its last step, so this wait is short.
  JoinCollection(state);
  state.stopSignal.Clear();
  state::RunReport starting;
  starting.runState = state::RunState::Running;
  state.SetRunReport(starting);
  // A continued run keeps the seen titles its caller put back.
  if (!from) ClearSeenItems(state);
  // A failed write of the keyword record does not stop the run.
  platform::WriteWholeFile(state.configuration.programDirectory / kKeywordFileName,
                           form.编辑框_关键词.Text());
  // The new handle replaces the previous run's, whose thread has ended.
  worker.Create(
      [&state, &form, from](std::uintptr_t) -> std::uint32_t {
        RunCollection(state, form, from ? &*from : nullptr);
        return 0;
      },
      0, state.workerThreadHandle, true, true);
  if (!state.workerThreadHandle) {
    // Only the worker enables the button again; without one the user would be locked out.
    // No run has taken place.
    state.SetRunReport({});
    form.按钮_开始采集.SetEnabled(true);
    form.状态条1.SetStatusText(state::kStatusTask, T("启动采集失败！"));
  }
}

}  // namespace

void StartCollection(state::SharedState& state, state::MainForm& form, const WorkerThread& worker) {
  LaunchCollection(state, form, worker, std::nullopt);
}

void ResumeCollection(state::SharedState& state, state::MainForm& form, const ResumePoint& from,
                      const WorkerThread& worker) {
  LaunchCollection(state, form, worker, from);
}

void RunCollection(state::SharedState& state, state::MainForm& form, const ResumePoint* from) {
  if (!from) {
    // The mirrors are emptied with the list, so they match it from the first moment.
    std::lock_guard lock(state.resultsMutex);
    form.超级列表框_采集宝贝.DeleteAllRows();
    for (auto& column : state.resultColumns) column.clear();
  }
  state::RunRecorder* const recorder = state.runRecorder.get();
  if (recorder) recorder->RunStarted({ReadFormValues(form), from != nullptr});
  const SearchScope scope = RunScope(form);
  const std::vector<std::string> keywords = SplitKeywords(form.编辑框_关键词.Text());
  RunPauses pauses(state.CurrentRunSettings());
  state::RunReport report;
  report.runState = state::RunState::Running;
  report.keywordCount = static_cast<int>(keywords.size());
  if (from) {
    report.pagesRequested = from->pagesRequested;
    report.pagesFailed = from->pagesFailed;
    report.pagesFailedForSession = from->pagesFailedForSession;
  }
  Publish(state, form, report);
  const std::size_t firstKeyword =
      from ? static_cast<std::size_t>(std::max(from->keyword, 1) - 1) : 0;
  for (std::size_t i = firstKeyword; i < keywords.size() && !report.stopped; ++i) {
    if (state.stopSignal.IsSet()) {
      report.stopped = true;
      break;
    }
    // Readers learn of the keyword before its status text and its first request.
    report.keyword = static_cast<int>(i + 1);
    report.keywordText = keywords[i];
    report.page = report.keywordPagesDone = report.lastPage = 0;
    Publish(state, form, report);
    form.状态条1.SetStatusText(
        state::kStatusTask, T("正在采集[联盟采集]任务的第[") +
                                text::NumberText(static_cast<long long>(i + 1)) + T("]个关键词：") +
                                keywords[i]);
    const bool resumedKeyword = from && i == firstKeyword && from->page > 1;
    report.stopped =
        !SearchKeyword(keywords[i], scope, state, form, report, pauses,
                       resumedKeyword ? from->page : 1, resumedKeyword ? from->lastPage : 0);
    if (!report.stopped && !state.runRecorder) ShowRowCount(form);
  }
  report.runState = report.stopped ? state::RunState::Stopped : state::RunState::Finished;
  if (recorder) {
    // The pages still being kept are shown before the run ends.
    recorder->Flush();
    ShowRowCount(form);
    recorder->RunEnded(report);
  }
  form.按钮_开始采集.SetEnabled(true);
  form.状态条1.SetStatusText(state::kStatusTask,
                             report.stopped ? T("采集已停止！") : RunEndText(report));
  // Published after the last status text, so a reader that sees the end sees that text too.
  report.finished = true;
  Publish(state, form, report);
}

}  // namespace corvane::engine
