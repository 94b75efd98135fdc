#include "filters/kept_rows.h"

#include "text/cp936.h"

namespace corvane::filters {

void KeepRows(state::SharedState& state, state::MainForm& form, const KeepRow& keep) {
  std::lock_guard lock(state.resultsMutex);
  state::ResultColumns& columns = state.resultColumns;
  const std::size_t count = columns[0].size();
  // The kept rows and the new mirrors are built in one pass (the same texts a snapshot of the
  // new list would read).
  state::ResultColumns kept;
  std::vector<ui::ReportList::Row> rows;
  for (std::size_t i = 0; i < count; ++i) {
    if (!keep(columns, i)) continue;
    ui::ReportList::Row row(state::kResultListColumnCount);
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

}  // namespace corvane::filters
