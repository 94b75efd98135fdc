// A collection run: the start button's handler prepares the run and starts a worker thread;
// the worker goes through the keywords one per line, page by page, and shows its progress
// in the status bar. A run can be stopped from any thread and is always joined, never left
// running: before the next run replaces it and before the form or the shared state goes.
// It publishes where it is, what it counted and its state (state.LastRunReport(), see
// state/run_report.h), and names the failed pages in its end text.
//
// A run and the buttons that stay enabled meanwhile (the filters, the exports) meet only in the
// result list and its column mirrors: each page's rows are appended under
// SharedState::resultsMutex, which a filter also holds while it rebuilds the list,
// so a filter sees the rows of whole pages and a page never lands in the middle of a filter.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/worker_thread.h"
#include "state/main_form.h"
#include "state/shared_state.h"

namespace corvane::engine {

// The keyword file written at every start, beside the executable.
inline constexpr const char* kKeywordFileName = "搜索关键词.txt";

// The keyword box's text split at every CR LF; a text ending in CR LF gives no extra empty
// keyword, an empty line between two gives an empty one. Keywords are not trimmed.
std::vector<std::string> SplitKeywords(std::string_view keywordText);

// Click handler of 按钮_开始采集, on the UI thread; returns as soon as the worker exists.
// A previous worker that is still finishing (it enables the button just before its last
// status text) is waited for first. `worker` creates the thread (a test may give one that
// fails).
void StartCollection(state::SharedState& state, state::MainForm& form,
                     const WorkerThread& worker = WorkerThread());

// Where a continued run takes up: the keyword (1-based) and its page that come after the last
// kept page, the keyword's plan when that page is not its first, and what the run had counted.
struct ResumePoint {
  int keyword = 1;
  long long page = 1;
  long long lastPage = 0;
  int pagesRequested = 0;
  int pagesFailed = 0;
  int pagesFailedForSession = 0;
};

// As StartCollection, for a run whose earlier rows the caller has put back into the list (and
// the seen titles into the seen set, the column mirrors rebuilt): the list is not emptied,
// the run's first request is the point's page.
void ResumeCollection(state::SharedState& state, state::MainForm& form, const ResumePoint& from,
                      const WorkerThread& worker = WorkerThread());

// The worker's routine: every keyword, every page of its plan, until the run is stopped;
// from `from` on when given.
void RunCollection(state::SharedState& state, state::MainForm& form,
                   const ResumePoint* from = nullptr);

// Asks the current run to stop; any thread, returns at once. The worker stops at its next
// check (between pages and keywords) and the transfer in flight is aborted; the rows
// collected so far stay, and the run ends with "采集已停止！". No effect without a run.
void StopCollection(state::SharedState& state);

// Waits until the latest run's worker has ended completely (none of its code runs any more,
// its thread-local objects are gone). On the thread that starts runs (the UI thread).
void JoinCollection(state::SharedState& state);

// The end text of a run that was not stopped: "全部关键词采集完成！", or the failures named.
std::string RunEndText(const state::RunReport& report);

void ClearSeenItems(state::SharedState& state);

}  // namespace corvane::engine
