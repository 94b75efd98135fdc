// Search answers to result rows: titles cleaned, repeats and filtered titles left out, rows
// numbered on from the list's count, the page count recorded, and the result list's column
// mirrors kept equal to the list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/page_record.h"
#include "json/json_document.h"
#include "state/main_form.h"
#include "state/shared_state.h"
#include "ui/report_list.h"

namespace corvane::engine {

// One collected item: its cells in list column order (state/result_columns.h), column 0 its
// sequence number, every other cell made from the answer's item by its column's rule.
using ResultRow = ui::ReportList::Row;

// The "|"-separated filter keyword text, split once so that many titles can be tested.
class FilterKeywords {
 public:
  explicit FilterKeywords(std::string_view filterText);
  // True at the first keyword that occurs in the title on a character boundary; an empty
  // keyword matches every non-empty title. No keywords match nothing.
  bool Matches(std::string_view title) const;

 private:
  std::vector<std::string> keywords_;
};

bool TitleMatchesFilter(std::string_view title, std::string_view filterText);

// Removes every "<span class=H>", then every "</span>" (case-sensitive).
std::string CleanTitle(std::string_view title);

// The text with every control character but tab, CR and LF (NUL, ESC, BEL, DEL ...) made a
// space: a server's text never carries them into the list, the terminal or a file.
std::string WithoutControlCharacters(std::string text);

// The text of `column`'s cell for one item of an answer, made by the column's rule, control
// characters made spaces (so the seen titles and the filter see the text the list shows);
// empty for the row number, which only the list position gives.
std::string CellText(const json::JsonDocument& item, const state::ResultColumn& column);

// What an answer was worth to the run, as engine/answer_class.h classifies an answer that
// came with status 200: a page fails for the session when the answer says it is not signed in;
// it fails when no answer came (the text is then empty), when the answer is not a JSON object,
// its "ok" is false, or it is a check or a busy answer. Anything else, an empty page included,
// is answered.
enum class PageOutcome { Answered, Failed, FailedForSession };

PageOutcome ClassifyAnswer(const json::JsonDocument& answer);
PageOutcome OutcomeOfKind(state::AnswerKind kind);

// Appends the rows of one decoded search answer to the form's result list: the new rows of
// the page are one batch (one change of the list), the last of them scrolled into view. Holds
// state.resultsMutex for the whole answer. Returns what the answer was worth.
PageOutcome AppendResultRows(std::string_view answerText, state::SharedState& state,
                             state::MainForm& form);
// The same for an answer already parsed (its page count included); the caller classifies it
// and hands it over for a run's recorder.
void AppendAnswerRows(const json::JsonDocument& answer, state::SharedState& state,
                      state::MainForm& form, RecordedAnswer recorded = {});

// Rows appended to the result list and its mirrors in one batch, numbered on from the list's
// count (a keyword filter may have removed rows since they were made); the mirrors are first
// rebuilt should anything have changed the list behind their back. The caller holds
// state.resultsMutex from construction to Append.
class NumberedRows {
 public:
  NumberedRows(state::SharedState& state, ui::ReportList& list);
  // Sets the row's number (its sequence cell), adds it to the mirrors and to the batch.
  void Add(ResultRow& cells);
  // Appends the batch as one change of the list and brings its last row into view.
  void Append();

 private:
  state::ResultColumns& columns_;
  ui::ReportList& list_;
  int firstNumber_;
  ui::ReportList::RowBatch rows_;
};

// Status part 1: "共采集到：N件宝贝", N the list's rows.
void ShowRowCount(state::MainForm& form);

// Rebuilds the column mirrors from the list. The caller holds state.resultsMutex.
void SnapshotResultColumns(state::ResultColumns& columns, const ui::ReportList& list);

}  // namespace corvane::engine
