// What the collector does once the run has ended (or was stopped): the link and CSV outputs,
// which hold every row collected; the summary line; and the exit code, with the reason for a
// non-zero one as the last line on stderr. The figures come from the run's report.
#pragma once

#include <ostream>

#include "cli/options.h"
#include "cli/row_stream.h"
#include "state/run_report.h"
#include "ui/report_list.h"

namespace corvane::cli {

// The rows go to standard output unless another output does.
bool RowsOnStandardOutput(const CollectorOptions& options);

struct RunEnd {
  state::RunReport report;  // the run's last
  int stopSignal = 0;       // the signal that stopped it, or 0
  double seconds = 0;       // since the collector began to work
  // Why the collector stopped the run at a pause (signed out, a check), or kNone.
  state::AnswerKind stoppedFor = state::AnswerKind::kNone;
};

// Writes the outputs and the summary; returns the exit code.
int FinishRun(const CollectorOptions& options, const ui::ReportList& list, RowStream& stream,
              const RunEnd& end, std::ostream& err);

}  // namespace corvane::cli
