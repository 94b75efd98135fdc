/*
 * Connects three notification sources to the wait loop. Report changes and list changes only wake
 * it. Status part changes are also queued under the mutex, for TakeChanges to drain on the main
 * thread.
 */
#include "cli/run_watch.h"

#include <utility>

namespace corvane::cli {

void RunWatch::Attach(state::SharedState& state, state::MainForm& form) {
  reportSubscription_ =
      state.RunReportChanged().Subscribe([this](const state::RunReport&) { loop_.Wake(); });
  statusSubscription_ = form.状态条1.PartChanged().Subscribe([this, &form](int part) {
    StatusChange change{part, form.状态条1.PartText(part)};
    {
      std::lock_guard lock(mutex_);
      changes_.push_back(std::move(change));
    }
    loop_.Wake();
  });
  listSubscription_ = form.超级列表框_采集宝贝.ListChanged().Subscribe(
      [this](const ui::ReportListChange&) { loop_.Wake(); });
}

void RunWatch::Detach() {
  reportSubscription_.Reset();
  statusSubscription_.Reset();
  listSubscription_.Reset();
}

std::vector<StatusChange> RunWatch::TakeChanges() {
  std::lock_guard lock(mutex_);
  // Swaps the queue out under the lock, so callbacks can keep appending while the caller handles
  // the batch it took.
  return std::exchange(changes_, {});
}

}  // namespace corvane::cli
