#include "filters/keyword_filter.h"

#include "engine/result_rows.h"
#include "text/charset.h"
#include "text/cp936.h"

namespace corvane::filters {

using text::T;

void ApplyKeywordFilter(state::SharedState& state, state::MainForm& form) {
  // The filter runs inside a click on the UI thread, the only writer of the box, so the
  // keyword text read once is the text of every row.
  const engine::FilterKeywords keywords(form.编辑框_过滤关键词.Text());
  std::lock_guard lock(state.resultsMutex);
  state::ResultColumns& columns = state.resultColumns;
  const std::size_t count = columns[0].size();
  // The kept rows and the new mirrors are built in one pass (the same texts a snapshot of the
  // new list would read).
  state::ResultColumns kept;
  std::vector<ui::ReportList::Row> rows;
  for (std::size_t i = 0; i < count; ++i) {
    if (keywords.Matches(columns[0][i])) continue;
    ui::ReportList::Row row;
    row.reserve(1 + state::kResultColumnCount);
    row.push_back(text::NumberText(static_cast<long long>(rows.size()) + 1));
    for (int c = 0; c < state::kResultColumnCount; ++c) {
      const std::string_view cell = i < columns[c].size() ? columns[c][i] : std::string_view();
      row.emplace_back(cell);
      kept[c].push_back(cell);
    }
    rows.push_back(std::move(row));
  }
  form.超级列表框_采集宝贝.ReplaceAllRows(std::move(rows));
  columns = std::move(kept);
}

void FilterByKeywords(state::SharedState& state, state::MainForm& form) {
  form.状态条1.SetStatusText(state::kStatusTask, T("正在进行关键词过滤，请稍候......"));
  ApplyKeywordFilter(state, form);
  form.状态条1.SetStatusText(state::kStatusTask, T("关键词过滤完成！"));
  form.状态条1.SetStatusText(
      state::kStatusCount,
      T("过滤后还有：") + text::NumberText(form.超级列表框_采集宝贝.RowCount()) + T("件宝贝！"));
}

}  // namespace corvane::filters
