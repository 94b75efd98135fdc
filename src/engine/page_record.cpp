/*
 * Gathers one page's kept rows and dropped titles while its answer is turned into rows, then hands
 * the page to the run's recorder together with a callback that shows the rows. The callback takes
 * state.resultsMutex itself, appends the rows through NumberedRows and updates the count. A page
 * cut short by a stop goes to the recorder without its place in the run.
 */
#include "engine/page_record.h"

#include <algorithm>

#include "engine/result_rows.h"
#include "text/cp936.h"

namespace corvane::engine {

// An empty auctionId falls back to the item's link cell.
std::string ItemKey(const json::JsonDocument& item) {
  std::string id = item.GetText("auctionId");
  if (!id.empty()) return id;
  return CellText(item, state::kResultListColumns[state::kColumnLink]);
}

// For example, 100 pages in the answer and "20" in the page box give 20; "0" in the box gives 1.
long long PlanLastPage(std::string_view totalPagesText, const state::MainForm& form) {
  return std::max(
      1LL, std::min(text::ToInteger(totalPagesText), text::ToInteger(form.编辑框_页数.Text())));
}

void PageRecord::Kept(std::string itemKey, int itemIndex, std::string joinedCells) {
  page_.rows.push_back({std::move(itemKey), itemIndex, std::move(joinedCells)});
}

namespace {

// Appends the kept rows to the list and its mirrors.
void ShowRows(const std::vector<state::KeptRow>& kept, state::SharedState& state,
              state::MainForm& form) {
  if (kept.empty()) return;
  std::lock_guard lock(state.resultsMutex);
  NumberedRows rows(state, form.超级列表框_采集宝贝);
  ResultRow cells;
  for (const state::KeptRow& row : kept) {
    state::SplitCells(row.cells, cells);
    rows.Add(cells);
  }
  rows.Append();
}

}  // namespace

void PageRecord::Hand(state::RunRecorder& recorder, state::SharedState& state,
                      state::MainForm& form, RecordedAnswer answer) {
  auto show = [&state, &form](state::KeptPage& page) {
    ShowRows(page.rows, state, form);
    ShowRowCount(form);
  };
  const PageOutcome outcome = OutcomeOfKind(answer.kind);
  // A page that was answered before the stop still counts as whole.
  page_.cutShort = state.stopSignal.IsSet() && outcome != PageOutcome::Answered;
  if (!page_.cutShort) {
    const state::RunReport report = state.LastRunReport();
    page_.keyword = report.keyword;
    page_.page = report.page;
    // Page 1's plan comes from the page count that AppendAnswerRows has just stored; later pages
    // keep the plan published in the report.
    page_.lastPage = report.page == 1 ? PlanLastPage(state.totalPagesText, form) : report.lastPage;
    page_.failed = outcome != PageOutcome::Answered;
    page_.failedForSession = outcome == PageOutcome::FailedForSession;
    page_.answerJson = std::move(answer.utf8);
  }
  recorder.PageKept(std::move(page_), std::move(show));
}

}  // namespace corvane::engine
