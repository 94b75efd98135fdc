// The collector's streams and what it knows about them: standard output and error, standard
// input for inputs given as "-", whether stderr is a terminal, and the stop signals.
#pragma once

#include <functional>
#include <istream>
#include <ostream>

#include "cli/stop_signals.h"

namespace corvane::cli {

struct CollectorIo {
  CollectorIo(std::ostream& out, std::ostream& err, std::istream* in = nullptr)
      : out(out), err(err), in(in) {}
  std::ostream& out;           // standard output
  std::ostream& err;           // standard error
  std::istream* in = nullptr;  // standard input, for inputs given as "-"
  // Standard input's descriptor, when it is read as one: then with the stop signals watched.
  int inFd = -1;
  // Set when standard error is a terminal: its width in cells, asked at every redraw.
  std::function<int()> terminalColumns;
  // Standard output is that terminal too: the progress line is cleared before rows are written.
  bool outputOnTerminal = false;
  StopSignals* signals = nullptr;  // SIGINT and SIGTERM stop the run when given
};

}  // namespace corvane::cli
