// What the screenshot tools start from: a program folder of their own holding the filter
// keyword file, the in-process sandbox with a session signed in there, and a way to let the
// window's queued refreshes and paints land.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "sim/sandbox_server.h"
#include "state/configuration.h"
#include "state/shared_state.h"

namespace corvane::screenshots {

// data/filtration.ini with the usual three filter keywords, in <temp>/<tool>; the folder.
std::filesystem::path ProgramFolder(const std::string& tool);

// The sandbox started, the configuration pointed at it and at the tool's program folder, and
// a shared state signed in there (null, with a line on stderr, when signing in failed).
struct SignedInSandbox {
  explicit SignedInSandbox(const std::string& tool);
  sim::SandboxServer sandbox;
  state::Configuration configuration;
  std::unique_ptr<state::SharedState> state;
};

// Processes events until `done` holds or `ms` passed; whether it holds.
bool SettleUntil(const std::function<bool()>& done, int ms);
// Processes events for `ms` (refreshes and paints land).
void Settle(int ms);

}  // namespace corvane::screenshots
