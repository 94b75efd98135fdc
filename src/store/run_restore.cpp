#include "store/run_restore.h"

#include "engine/run_form_values.h"
#include "store/store_recorder.h"
#include "text/cp936.h"

namespace corvane::store {

engine::ResumePoint RestoreRun(const StoredRun& run, state::SharedState& state,
                               state::MainForm& form) {
  engine::ApplyFormValues(run.formValues, form);
  ui::ReportList& list = form.超级列表框_采集宝贝;
  std::lock_guard lock(state.resultsMutex);
  state.seenItems.Clear();
  list.DeleteAllRows();
  state::ResultColumns& columns = state.resultColumns;
  for (auto& column : columns) column.clear();
  ui::ReportList::RowBatch batch = list.NewRowBatch();
  ui::ReportList::Row cells;
  long long number = 0;
  for (const ui::ReportList::Row& stored : run.rows) {
    cells = stored;
    cells.resize(state::kResultListColumnCount);
    cells[state::kColumnSequence] = text::NumberText(++number);
    state.seenItems.Add(cells[state::kColumnTitle]);
    for (int m = 0; m < state::kResultColumnCount; ++m) {
      columns[m].push_back(cells[state::kMirroredColumns[m]]);
    }
    batch.Add(cells);
  }
  for (const std::string& title : run.droppedTitles) state.seenItems.Add(title);
  const int count = static_cast<int>(batch.size());
  list.AppendRows(std::move(batch));
  if (count > 0) list.EnsureVisible(count - 1);
  return run.resumeAt;
}

void ContinueStoredRun(const StoredRun& run, StoreRecorder& recorder, state::SharedState& state,
                       state::MainForm& form) {
  const engine::ResumePoint from = RestoreRun(run, state, form);
  recorder.ContinueRun(run.summary.id);
  engine::ResumeCollection(state, form, from);
}

}  // namespace corvane::store
