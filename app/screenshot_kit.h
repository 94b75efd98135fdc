// What the screenshot tools start from: their arguments (the pictures to write), a program
// folder of their own holding the filter keyword file, the in-process sandbox with a session
// signed in there, a way to let the window's queued refreshes and paints land, and the
// pictures saved.
#pragma once

#include <QPixmap>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "sim/sandbox_server.h"
#include "state/configuration.h"
#include "state/shared_state.h"

namespace corvane::screenshots {

// The tool's arguments after its name, the pictures it writes, when there are `count` of them;
// none, with `usage` on stderr, otherwise.
std::optional<QStringList> Pictures(int count, const char* usage);

// Saves `picture` as a PNG at `path`; false, with "TOOL: cannot write PATH" on stderr, when it
// cannot be written.
bool SavePicture(const QPixmap& picture, const QString& path, const std::string& tool);

// Opens a modal dialog through `open` and photographs it from inside its own loop once it has
// shown for `settleMs`, then closes it; whether the picture was saved at `path` (if not,
// "TOOL: cannot render the dialog into PATH" on stderr).
bool SaveModalDialog(const std::function<void()>& open, const QString& path, int settleMs,
                     const std::string& tool);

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
