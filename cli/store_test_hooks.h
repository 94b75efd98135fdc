// Test equipment for the run store, read from two environment variables that nothing else
// reads. CORVANE_TEST_STORE_PAGES=N makes the store full once its file holds N pages, as a full
// disk would. CORVANE_TEST_KILL_AT=MOMENT:N makes the collector end itself with SIGKILL at the
// named moment, as kill -9 or a crash would. The moments:
//   commit:N   inside the Nth page's transaction, just before it commits
//   kept:N     just after the Nth page was kept, before its rows are shown (between pages)
//   keyword:N  as keyword N begins, after the previous keyword's last page
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "state/shared_state.h"
#include "store/run_store.h"
#include "ui/observers.h"

namespace corvane::cli {

struct KillMoment {
  std::string moment;
  long long count = 0;
};

// The moment the environment names, if any (a malformed value names none).
std::optional<KillMoment> KillMomentFromEnvironment();

// The limits the store is opened with: the page limit, and a commit moment's hook.
store::StoreLimits StoreTestLimits(const std::optional<KillMoment>& moment);

// Arms the other moments: a recorder around `recorder` (returned), or a watch of the run's
// report (kept alive by `watch`).
std::shared_ptr<state::RunRecorder> ArmKillMoment(const KillMoment& moment,
                                                  std::shared_ptr<state::RunRecorder> recorder,
                                                  state::SharedState& state,
                                                  ui::Subscription& watch);

}  // namespace corvane::cli
