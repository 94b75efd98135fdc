// The headless collector: fills the main form from its options, runs the very collection the
// window's start button runs, streams each page's rows to standard output as they arrive,
// and writes the other outputs when the run ends or is stopped.
#pragma once

#include <functional>
#include <istream>
#include <ostream>

#include "cli/options.h"
#include "cli/stop_signals.h"

namespace corvane::cli {

// Exit codes.
inline constexpr int kExitFinished = 0;      // every page answered
inline constexpr int kExitFailed = 1;        // an output could not be written, or no run
inline constexpr int kExitBadInput = 2;      // bad usage or bad input, before any request
inline constexpr int kExitPagesFailed = 3;   // the run ended, some pages failed
inline constexpr int kExitNotSignedIn = 4;   // some pages failed: the session is not signed in
inline constexpr int kExitClosedPipe = 141;  // standard output was closed (128 + SIGPIPE)
// A run stopped by a signal exits with 128 + its number (130 SIGINT, 143 SIGTERM).

struct CollectorIo {
  CollectorIo(std::ostream& out, std::ostream& err, std::istream* in = nullptr)
      : out(out), err(err), in(in) {}
  std::ostream& out;           // standard output
  std::ostream& err;           // standard error
  std::istream* in = nullptr;  // standard input, for inputs given as "-"
  // Set when standard error is a terminal: its width in cells, asked at every redraw.
  std::function<int()> terminalColumns;
  // Standard output is that terminal too: the progress line is cleared before rows are written.
  bool outputOnTerminal = false;
  StopSignals* signals = nullptr;  // SIGINT and SIGTERM stop the run when given
};

// Reads every input and checks every output before the first request; each problem is
// reported as one line on `io.err`, and the last line before a non-zero exit says why.
int RunCollector(const CollectorOptions& options, CollectorIo& io);

}  // namespace corvane::cli
