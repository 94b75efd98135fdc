// The collector's promotion step: once the run has ended, every collected row is converted
// with the publisher's ad zone (--pid, --promote), paced and retried as the pages were, the
// links filled into the list (so the rows, the CSV and the texts carry them), and the texts to
// post written (--promo-file, from --promo-template or the default template). A signed-out
// session or a check waits for fresh cookies as the run does (RunPauseWatch), or stops the
// conversion there. Ctrl-C stops the conversion; the rows converted so far keep their links.
#pragma once

#include <ostream>
#include <string>

#include "cli/options.h"
#include "cli/run_pause_watch.h"
#include "cli/wait_loop.h"
#include "state/main_form.h"
#include "state/shared_state.h"

namespace corvane::cli {

// What the step came to: 0, kExitPagesFailed when some rows were not converted,
// kExitNotSignedIn or kExitCheckRequired when it was stopped at a pause (or had no way to
// wait for a person), or kExitFailed when the text file could not be written; `reason` says
// why in one line.
struct PromotionEnd {
  int exitCode = 0;
  std::string reason;
};

// Converts every row of the list; the conversion's summary goes to `err` (unless quiet).
PromotionEnd PromoteCollectedRows(const CollectorOptions& options, const std::string& templateUtf8,
                                  state::SharedState& state, state::MainForm& form, WaitLoop& loop,
                                  RunPauseWatch& pauses, std::ostream& err);

}  // namespace corvane::cli
