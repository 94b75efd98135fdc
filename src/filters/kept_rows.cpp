/*
 * Narrows the result list under state.resultsMutex: KeepRows builds the new list rows and the new
 * mirrors in one pass over the rows the predicate keeps, and RunFilterWithStatus wraps a narrowing
 * in its status texts.
 */
#include "filters/kept_rows.h"

#include "text/charset.h"
#include "text/cp936.h"

namespace corvane::filters {

void KeepRows(state::SharedState& state, state::MainForm& form, const KeepRow& keep) {
  std::lock_guard lock(state.resultsMutex);
  state::ResultColumns& columns = state.resultColumns;
  // Column 0 sets the row count; a mirror shorter than it yields empty cells for the missing rows.
  const std::size_t count = columns[0].size();
  // The kept rows and the new mirrors are built in one pass (the same texts a snapshot of the
  // new list would read).
  state::ResultColumns kept;
  std::vector<ui::ReportList::Row> rows;
  for (std::size_t i = 0; i < count; ++i) {
    if (!keep(columns, i)) continue;
    ui::ReportList::Row row(state::kResultListColumnCount);
    // Rows are numbered by kept position, so keeping rows 2 and 5 numbers them 1 and 2.
    row[state::kColumnSequence] = text::NumberText(static_cast<long long>(rows.size()) + 1);
    for (int m = 0; m < state::kResultColumnCount; ++m) {
      const std::string_view cell = i < columns[m].size() ? columns[m][i] : std::string_view();
      row[state::kMirroredColumns[m]] = cell;
      kept[m].push_back(cell);
    }
    rows.push_back(std::move(row));
  }
  form.超级列表框_采集宝贝.ReplaceAllRows(std::move(rows));
  columns = std::move(kept);
}

void RunFilterWithStatus(state::MainForm& form, const char* nameUtf8,
                         const std::function<void()>& apply) {
  using text::T;
  ui::StatusBar& status = form.状态条1;
  status.SetStatusText(state::kStatusTask, T("正在进行") + T(nameUtf8) + T("，请稍候......"));
  apply();
  // The count is read after apply returns, so it shows the narrowed list.
  status.SetStatusText(state::kStatusTask, T(nameUtf8) + T("完成！"));
  status.SetStatusText(
      state::kStatusCount,
      T("过滤后还有：") + text::NumberText(form.超级列表框_采集宝贝.RowCount()) + T("件宝贝！"));
}

}  // namespace corvane::filters
