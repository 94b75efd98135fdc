// One page's record for the run's recorder, gathered while the page's rows are built and
// handed over before the list shows them, so every page whose rows were shown is already
// kept when the process dies.
#pragma once

#include <string>
#include <string_view>

#include "json/json_document.h"
#include "state/main_form.h"
#include "state/page_failure.h"
#include "state/run_recorder.h"
#include "state/shared_state.h"

namespace corvane::engine {

// How runs know an item: its auctionId, or its link when the answer gives no id.
std::string ItemKey(const json::JsonDocument& item);

// The last page of a keyword's plan once page 1's answer gave `totalPagesText`: the smaller of
// that count and the page box, and never less than page 1, which has been asked. An empty
// page box means page 1 only.
long long PlanLastPage(std::string_view totalPagesText, const state::MainForm& form);

// What a run's recorder keeps of a page besides its rows: the answer's text as it came, and
// what the page came to as the run classified it.
struct RecordedAnswer {
  std::string utf8;
  state::AnswerKind kind = state::AnswerKind::kNone;
};

class PageRecord {
 public:
  void Dropped(std::string title) { page_.droppedTitles.push_back(std::move(title)); }
  // A kept row of the item at `itemIndex` of the answer's data.pageList.
  void Kept(std::string itemKey, int itemIndex, std::string joinedCells);
  // Hands the page to the recorder, where it stands in the run (the published report), under
  // state.resultsMutex; the recorder shows its kept rows once it has kept them. A page cut
  // short by a stop is not kept (a continued run asks it again), only shown.
  void Hand(state::RunRecorder& recorder, state::SharedState& state, state::MainForm& form,
            RecordedAnswer answer);

 private:
  state::KeptPage page_;
};

}  // namespace corvane::engine
