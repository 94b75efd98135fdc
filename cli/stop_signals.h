// SIGINT and SIGTERM for the collector, received as data rather than in a handler: the
// signals are blocked and read from a signalfd that the main loop polls, so stopping a run
// is ordinary code on the main thread. Construct it before any other thread exists; threads
// started later inherit the blocked mask, so no thread is interrupted by these signals.
#pragma once

namespace corvane::cli {

class StopSignals {
 public:
  StopSignals();  // throws std::runtime_error when the signalfd cannot be made
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Readable when a signal is pending.
  int Fd() const { return fd_; }

  // The number of a pending signal (SIGINT or SIGTERM), or 0. The first one taken also makes
  // the next one end the process at once: both signals are unblocked on the calling thread,
  // with their default action.
  int Take();

 private:
  int fd_ = -1;
};

}  // namespace corvane::cli
