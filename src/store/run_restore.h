// A kept run put back where it was, so that it can be continued: the form's values, its rows in
// the list (numbered as the list numbers them) with the column mirrors, and the seen titles
// (those of its rows and of the items it left out), so that the continued run keeps and drops
// exactly the items an uninterrupted run would.
#pragma once

#include "engine/collection_run.h"
#include "state/main_form.h"
#include "state/shared_state.h"
#include "store/run_store.h"

namespace corvane::store {

// On the thread that starts runs, with no run going. The list gets a new generation holding
// the rows (one delete, one batch). Returns where the run goes on.
engine::ResumePoint RestoreRun(const StoredRun& run, state::SharedState& state,
                               state::MainForm& form);

// Restores the run and starts it again from its next page, kept on in the store as the same
// run (the shared state's recorder must be `recorder`).
void ContinueStoredRun(const StoredRun& run, class StoreRecorder& recorder,
                       state::SharedState& state, state::MainForm& form);

}  // namespace corvane::store
