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

}  // namespace corvane::filters
