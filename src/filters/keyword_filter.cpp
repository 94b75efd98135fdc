#include "filters/keyword_filter.h"

#include "engine/result_rows.h"
#include "filters/kept_rows.h"

namespace corvane::filters {

void ApplyKeywordFilter(state::SharedState& state, state::MainForm& form) {
  // The filter runs inside a click on the UI thread, the only writer of the box, so the
  // keyword text read once is the text of every row.
  const engine::FilterKeywords keywords(form.编辑框_过滤关键词.Text());
  KeepRows(state, form, [&keywords](const state::ResultColumns& columns, std::size_t row) {
    return !keywords.Matches(columns[0][row]);
  });
}

void FilterByKeywords(state::SharedState& state, state::MainForm& form) {
  RunFilterWithStatus(form, "关键词过滤", [&] { ApplyKeywordFilter(state, form); });
}

}  // namespace corvane::filters
