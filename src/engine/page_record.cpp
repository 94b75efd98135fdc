#include "engine/page_record.h"

#include <algorithm>

#include "engine/answer_class.h"
#include "engine/result_rows.h"
#include "text/cp936.h"

namespace corvane::engine {

std::string ItemKey(const json::JsonDocument& item) {
  std::string id = item.GetText("auctionId");
  if (!id.empty()) return id;
  return CellText(item, state::kResultListColumns[state::kColumnLink]);
}

long long PlanLastPage(std::string_view totalPagesText, const state::MainForm& form) {
  return std::max(
      1LL, std::min(text::ToInteger(totalPagesText), text::ToInteger(form.编辑框_页数.Text())));
}

void PageRecord::Kept(std::string itemKey, std::string itemJson, const ui::ReportList::Row& cells) {
  page_.rows.push_back({std::move(itemKey), std::move(itemJson), cells});
}

void PageRecord::Hand(state::RunRecorder& recorder, const state::SharedState& state,
                      const state::MainForm& form, const json::JsonDocument& answer) {
  // An answer that says it is fine is read without writing it out as text again.
  const PageOutcome outcome = OutcomeOfKind(
      ClassifyAnswer(AnswerFacts{platform::TransferFailure::kNone, 200, {}, &answer}).kind);
  if (state.stopSignal.IsSet() && outcome != PageOutcome::Answered) return;
  const state::RunReport report = state.LastRunReport();
  page_.keyword = report.keyword;
  page_.page = report.page;
  page_.lastPage = report.page == 1 ? PlanLastPage(state.totalPagesText, form) : report.lastPage;
  page_.failed = outcome != PageOutcome::Answered;
  page_.failedForSession = outcome == PageOutcome::FailedForSession;
  recorder.PageKept(page_);
}

}  // namespace corvane::engine
