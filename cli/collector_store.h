// The collector and the run store: the store opened for a run (or not, with --no-store), the
// kept run that --resume continues, and the list that --history prints. A store that cannot
// be opened costs the run nothing: one stderr line names the file and the problem, and the
// run goes on in memory.
#pragma once

#include <memory>
#include <ostream>

#include "cli/collector_io.h"
#include "cli/options.h"
#include "state/configuration.h"
#include "store/run_store.h"
#include "store/store_recorder.h"

namespace corvane::cli {

// The store of the program directory, or none: --no-store, or one line on `err` saying why.
std::shared_ptr<store::RunStore> OpenRunStore(const state::Configuration& configuration,
                                              const store::StoreLimits& limits, std::ostream& err);

// --history: one line per kept run, oldest first (run, start, end, rows, outcome, keywords),
// tab-separated UTF-8 on `io.out`. Exit status 0, or 1 when the store cannot be read.
int PrintRunHistory(const state::Configuration& configuration, CollectorIo& io);

// The tab-separated lines of --history, with their heading.
std::string RunHistoryText(const std::vector<store::RunSummary>& runs);

}  // namespace corvane::cli
