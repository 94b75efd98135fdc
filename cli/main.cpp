// corvane-cli: the headless collector.
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/collector.h"
#include "cli/options.h"
#include "cli/stop_signals.h"

int main(int argc, char** argv) {
  using namespace corvane::cli;
  // A write to a closed pipe fails with EPIPE instead of killing the process, so the collector
  // can stop the run and still write its files.
  signal(SIGPIPE, SIG_IGN);
  CollectorOptions options;
  try {
    options = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::invalid_argument& problem) {
    std::cerr << "corvane-cli: " << problem.what() << "\n";
    return kExitBadInput;
  }
  if (options.help || options.version) {
    std::cout << (options.help ? kUsage : std::string(kVersionText) + "\n") << std::flush;
    return std::cout ? kExitFinished : kExitFailed;
  }
  try {
    // Before any thread starts: every thread inherits the blocked signals.
    StopSignals signals;
    CollectorIo io(std::cout, std::cerr, &std::cin);
    io.signals = &signals;
    io.inFd = STDIN_FILENO;
    if (isatty(STDERR_FILENO)) {
      io.outputOnTerminal = isatty(STDOUT_FILENO);
      io.terminalColumns = [] {
        winsize size{};
        return ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
      };
    }
    return RunCollector(options, io);
  } catch (const std::runtime_error& problem) {
    std::cerr << "corvane-cli: " << problem.what() << "\n";
    return kExitFailed;
  }
}
