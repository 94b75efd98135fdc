#include "engine/collection_run.h"

#include <algorithm>

#include "engine/page_tries.h"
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

void ShowRowCount(state::MainForm& form) {
  form.状态条1.SetStatusText(
      state::kStatusCount,
      T("共采集到：") + text::NumberText(form.超级列表框_采集宝贝.RowCount()) + T("件宝贝"));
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

// The last page of a keyword's plan once page 1's answer is in: the smaller of the answer's
// page count and the page box, and never less than page 1, which has been asked.
long long LastPageOfPlan(state::SharedState& state, const state::MainForm& form) {
  long long total;
  {
    std::lock_guard lock(state.resultsMutex);
    total = text::ToInteger(state.totalPagesText);
  }
  return std::max(1LL, std::min(total, text::ToInteger(form.编辑框_页数.Text())));
}

// The keyword's pages; false when the run was stopped on the way.
bool SearchKeyword(const std::string& keyword, SearchScope scope, state::SharedState& state,
                   state::MainForm& form, state::RunReport& report, RunPauses& pauses) {
  // Page 1 always; an empty page box means page 1 only.
  const bool onePage = form.编辑框_页数.Text().empty();
  long long last = 1;
  for (long long page = 1; page <= last; ++page) {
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
    ShowRowCount(form);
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

void StartCollection(state::SharedState& state, state::MainForm& form, const WorkerThread& worker) {
  form.按钮_开始采集.SetEnabled(false);
  // A click in the gap between the previous worker's enabling the button and its last status
  // text must not replace a live worker: it is at its last step, so this wait is short.
  JoinCollection(state);
  state.stopSignal.Clear();
  state::RunReport starting;
  starting.runState = state::RunState::Running;
  state.SetRunReport(starting);
  ClearSeenItems(state);
  // A failed write of the keyword record does not stop the run.
  platform::WriteWholeFile(state.configuration.programDirectory / kKeywordFileName,
                           form.编辑框_关键词.Text());
  // The new handle replaces the previous run's, whose thread has ended.
  worker.Create(
      [&state, &form](std::uintptr_t) -> std::uint32_t {
        RunCollection(state, form);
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

void RunCollection(state::SharedState& state, state::MainForm& form) {
  {
    // The mirrors are emptied with the list, so they match it from the first moment.
    std::lock_guard lock(state.resultsMutex);
    form.超级列表框_采集宝贝.DeleteAllRows();
    for (auto& column : state.resultColumns) column.clear();
  }
  const SearchScope scope = RunScope(form);
  const std::vector<std::string> keywords = SplitKeywords(form.编辑框_关键词.Text());
  RunPauses pauses(state.CurrentRunSettings());
  state::RunReport report;
  report.runState = state::RunState::Running;
  report.keywordCount = static_cast<int>(keywords.size());
  Publish(state, form, report);
  for (std::size_t i = 0; i < keywords.size() && !report.stopped; ++i) {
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
    report.stopped = !SearchKeyword(keywords[i], scope, state, form, report, pauses);
    if (!report.stopped) ShowRowCount(form);
  }
  form.按钮_开始采集.SetEnabled(true);
  form.状态条1.SetStatusText(state::kStatusTask,
                             report.stopped ? T("采集已停止！") : RunEndText(report));
  // Published after the last status text, so a reader that sees the end sees that text too.
  report.runState = report.stopped ? state::RunState::Stopped : state::RunState::Finished;
  report.finished = true;
  Publish(state, form, report);
}

}  // namespace corvane::engine
