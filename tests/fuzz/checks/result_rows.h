// Properties of AppendResultRows on arbitrary answers: the engine's silent-failure rule (any
// answer yields rows or nothing, never a crash), the list and its column mirrors kept equal,
// the rows numbered on, and no repeat or filtered title kept.
#pragma once

#include <set>
#include <string>
#include <string_view>

#include "engine/result_rows.h"
#include "fuzz/checks/check.h"
#include "json/json_document.h"
#include "state/main_form.h"
#include "state/shared_state.h"

namespace corvane::fuzz {

namespace detail {

// `engineRows`: the first rows, which the engine appended.
inline void CheckListAndMirrors(state::SharedState& state, state::MainForm& form,
                                std::size_t engineRows) {
  std::lock_guard lock(state.resultsMutex);
  const auto rows = form.超级列表框_采集宝贝.Rows();
  std::set<std::string> titles;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    CORVANE_CHECK(rows[r][state::kColumnSequence] == std::to_string(r + 1));
    if (r >= engineRows) continue;
    CORVANE_CHECK(titles.insert(rows[r][state::kColumnTitle]).second);
    CORVANE_CHECK(state.seenItems.Contains(rows[r][state::kColumnTitle]));
    // No server text brings a control character other than tab, CR and LF into a cell.
    for (const std::string& cell : rows[r]) {
      for (const unsigned char c : cell) {
        CORVANE_CHECK((c >= 0x20 && c != 0x7F) || c == '\t' || c == '\r' || c == '\n');
      }
    }
  }
  for (int c = 0; c < state::kResultColumnCount; ++c) {
    CORVANE_CHECK(state.resultColumns[c].size() == rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
      CORVANE_CHECK(state.resultColumns[c][r] == rows[r][c + 1]);
    }
  }
}

}  // namespace detail

// Input: the answer as the program holds it (CP936), then optionally a zero byte and the
// filter keyword text (the form's initial text otherwise).
inline void CheckResultRows(std::string_view input) {
  const auto [answerText, filterText, hasFilter] = SplitAtZero(input);
  state::SharedState state(state::Configuration{}, nullptr);
  state::MainForm form;
  if (hasFilter) form.编辑框_过滤关键词.SetText(std::string(filterText));
  const engine::FilterKeywords filter(form.编辑框_过滤关键词.Text());

  json::JsonDocument answer;
  answer.Parse(answerText);
  // Read as the engine reads it: a string member holds JSON text of its own.
  const int items = answer.GetObject("data").GetObject("pageList").GetArrayLength();

  const engine::PageOutcome outcome = engine::AppendResultRows(answerText, state, form);
  CORVANE_CHECK(outcome == engine::ClassifyAnswer(answer));
  const int rows = form.超级列表框_采集宝贝.RowCount();
  CORVANE_CHECK(rows <= std::max(items, 0));
  CORVANE_CHECK(state.seenItems.Size() <= static_cast<std::size_t>(std::max(items, 0)));
  for (int r = 0; r < rows; ++r) {
    CORVANE_CHECK(!filter.Matches(form.超级列表框_采集宝贝.Cell(r, state::kColumnTitle)));
  }
  detail::CheckListAndMirrors(state, form, rows);

  // The same page again adds nothing: every title on it has been met.
  CORVANE_CHECK(engine::AppendResultRows(answerText, state, form) == outcome);
  CORVANE_CHECK(form.超级列表框_采集宝贝.RowCount() == rows);

  // After the list was changed behind the engine's back, the mirrors follow the list again.
  form.超级列表框_采集宝贝.AppendRowWithCells({std::to_string(rows + 1), "\xD0\xC2", "1"});
  engine::AppendResultRows(answerText, state, form);
  CORVANE_CHECK(form.超级列表框_采集宝贝.RowCount() == rows + 1);
  detail::CheckListAndMirrors(state, form, rows);
}

}  // namespace corvane::fuzz
