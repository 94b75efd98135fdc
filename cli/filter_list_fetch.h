// The online filter keyword list, fetched before the run as the window's 在线获取 fetches it,
// but step by step so that a failure stops the collector: a run with the old list would keep
// rows that the user asked to leave out.
#pragma once

#include <optional>
#include <ostream>

#include "cli/run_display.h"
#include "cli/run_watch.h"
#include "cli/wait_loop.h"
#include "state/configuration.h"
#include "state/main_form.h"

namespace corvane::cli {

// Nothing when the list is in the filter box and in data/filtration.ini; otherwise the exit
// code, its reason written on `err`. The download runs on a thread of its own while `loop`
// waits, so that a stop signal ends it at once instead of after the download's time limit.
std::optional<int> FetchFilterList(const state::Configuration& configuration, state::MainForm& form,
                                   WaitLoop& loop, RunWatch& watch, RunDisplay& display,
                                   std::ostream& err);

}  // namespace corvane::cli
