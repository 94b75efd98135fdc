/*
 * Puts a stored run back and continues it. RestoreRun applies the form values, then refills the
 * list, its column mirrors and the seen titles under resultsMutex. ContinueStoredRun reopens the
 * run in the recorder before collection starts, so the new pages join the same run.
 */
#include "store/run_restore.h"

#include "engine/result_rows.h"
#include "engine/run_form_values.h"
#include "store/store_recorder.h"

namespace corvane::store {

engine::ResumePoint RestoreRun(const StoredRun& run, state::SharedState& state,
                               state::MainForm& form) {
  engine::ApplyFormValues(run.formValues, form);
  ui::ReportList& list = form.超级列表框_采集宝贝;
  std::lock_guard lock(state.resultsMutex);
  state.seenItems.Clear();
  list.DeleteAllRows();
  for (auto& column : state.resultColumns) column.clear();
  engine::NumberedRows rows(state, list);
  ui::ReportList::Row cells;
  for (const ui::ReportList::Row& stored : run.rows) {
    cells = stored;
    // Each stored row is fitted to the list's column count before its title cell is read.
    cells.resize(state::kResultListColumnCount);
    state.seenItems.Add(cells[state::kColumnTitle]);
    rows.Add(cells);
  }
  for (const std::string& title : run.droppedTitles) state.seenItems.Add(title);
  rows.Append();
  return run.resumeAt;
}

void ContinueStoredRun(const StoredRun& run, StoreRecorder& recorder, state::SharedState& state,
                       state::MainForm& form) {
  const engine::ResumePoint from = RestoreRun(run, state, form);
  recorder.ContinueRun(run.summary.id);
  engine::ResumeCollection(state, form, from);
}

}  // namespace corvane::store
