// The headless collector: fills the main form from its options, runs the very collection the
// window's start button runs, streams each page's rows to standard output as they arrive,
// and writes the other outputs when the run ends or is stopped.
#pragma once

#include "cli/collector_io.h"
#include "cli/exit_codes.h"
#include "cli/options.h"

namespace corvane::cli {

// Reads every input and checks every output before the first request; each problem is
// reported as one line on `io.err`, and the last line before a non-zero exit says why.
int RunCollector(const CollectorOptions& options, CollectorIo& io);

}  // namespace corvane::cli
