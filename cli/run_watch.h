// What the run's notifications leave for the collector's main thread. The callbacks run on the
// worker: they only record the status texts and wake the main thread's WaitLoop (a nonblocking
// write); they never write to a stream, so a slow reader of stderr or stdout can never hold the
// worker up inside a notification. Where the run is, the main thread reads from the run's
// published report.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "cli/wait_loop.h"
#include "state/main_form.h"
#include "state/shared_state.h"
#include "ui/observers.h"

namespace corvane::cli {

struct StatusChange {
  int part;
  std::string text;  // CP936
};

class RunWatch {
 public:
  explicit RunWatch(WaitLoop& loop) : loop_(loop) {}
  ~RunWatch() { Detach(); }
  RunWatch(const RunWatch&) = delete;
  RunWatch& operator=(const RunWatch&) = delete;

  // Wakes the loop at every published report, every change of the result list and every
  // status text, which it records.
  void Attach(state::SharedState& state, state::MainForm& form);
  // Returns once no callback runs any more.
  void Detach();

  // The status changes recorded since the last call.
  std::vector<StatusChange> TakeChanges();

 private:
  WaitLoop& loop_;
  std::mutex mutex_;
  std::vector<StatusChange> changes_;  // guarded by mutex_
  ui::Subscription reportSubscription_, statusSubscription_, listSubscription_;
};

}  // namespace corvane::cli
