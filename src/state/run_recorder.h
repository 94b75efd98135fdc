// What a run hands to whoever keeps it beyond the process (the run store): its start, every
// page as soon as its rows are decided (before the list shows them), and its end. A shared
// state without a recorder runs exactly as before and pays nothing.
//
// Threading contract. RunStarted, PageKept, Flush and RunEnded are called by the run's worker,
// in that order; PageKept and CollectedBefore while it holds SharedState::resultsMutex, so they
// must not take that lock or wait for the UI thread. A page's `show` takes that lock itself.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "state/run_report.h"
#include "ui/report_list.h"

namespace corvane::state {

struct RunStart {
  // The form as the run read it: the keyword box (CP936) and every filter value, by name.
  std::vector<std::pair<std::string, std::string>> formValues;
  bool resumed = false;  // the run continues one that the recorder already holds
};

// A row's cells in one string, as the store keeps them: one allocation a row travels from the
// run's worker to the recorder's thread rather than one a cell. Cells never hold the separator:
// the row builder makes every control character but tab, CR and LF a space.
constexpr char kCellSeparator = '\x1F';
std::string JoinCells(const ui::ReportList::Row& cells);
// Into `cells`, whose strings are reused.
void SplitCells(std::string_view joined, ui::ReportList::Row& cells);

struct KeptRow {
  std::string itemKey;  // the item's auctionId, or its link when it has none
  int itemIndex = 0;    // the item's place in the answer's data.pageList
  std::string cells;    // joined
};

struct KeptPage {
  int keyword = 0;  // 1-based place among the run's keywords
  long long page = 0;
  long long lastPage = 0;  // the keyword's plan, fixed by page 1's answer
  bool failed = false;
  bool failedForSession = false;
  // Cut short by a stop: its rows (if any came whole) are shown, but the page is not kept, so a
  // continued run asks for it again.
  bool cutShort = false;
  std::vector<KeptRow> rows;
  // The page's answer as it came (UTF-8 JSON): every field of every item, the kept ones at
  // their rows' itemIndex.
  std::string answerJson;
  // Titles met for the first time on this page whose items were left out (a filter keyword,
  // or an item collected by an earlier run): they count as seen for the rest of the run.
  std::vector<std::string> droppedTitles;
};

class RunRecorder {
 public:
  virtual ~RunRecorder() = default;
  virtual void RunStarted(const RunStart& start) = 0;
  // True for an item that an earlier run collected and this run leaves out.
  virtual bool CollectedBefore(std::string_view itemKey) const = 0;
  // Keeps the page, then calls `show` with it, which puts its rows into the list: pages in
  // the order they came, each shown only once it is kept. Both may happen on a thread of the
  // recorder's, after PageKept has returned, so the run asks for its next page meanwhile.
  using Show = std::function<void(KeptPage&)>;  // may take the page's cells
  virtual void PageKept(KeptPage page, Show show) = 0;
  // Returns once every page handed over has been kept and shown.
  virtual void Flush() = 0;
  virtual void RunEnded(const RunReport& report) = 0;
};

}  // namespace corvane::state
