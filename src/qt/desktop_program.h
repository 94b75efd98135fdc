// The desktop program from start to end, after the application object exists: the shared
// state, the authorization window as the only window, the message loop, and the end.
//
// Closing the authorization window before confirming ends the program. Once the user has
// confirmed, the authorization window comes back when a run waits for the user or the user
// asks to sign in again (run_pause_window.h), and closing the main window ends the program: the
// window stops and joins a run first, then the hidden authorization window is destroyed and the
// shared state released, in that order, on the UI thread.
#pragma once

#include <functional>

#include "state/configuration.h"
#include "state/shared_state.h"

namespace corvane::qt {

class AuthorizationWindow;
class MainWindow;

// Before the application object exists: the embedded browser cannot start its own sandbox
// when the process runs as root, so it is switched off then; the browser shares its GL
// contexts with the widgets.
void PrepareBrowserEnvironment();

// Before the application object exists: when Qt finds no display to show windows on (no
// DISPLAY, or one that cannot be reached), the program says so in one line naming the ways
// out and exits with `exitCode`, instead of Qt's abort with its advice to reinstall.
void ReportMissingDisplay(int exitCode);

// For tests and tools that drive the program from inside.
struct DesktopProgramHooks {
  std::function<void(AuthorizationWindow&, state::SharedState&)> started;
  std::function<void(MainWindow&)> mainWindowOpened;
};

// Runs the program's message loop until its last window has closed; returns the exit code 0.
int RunDesktopProgram(const state::Configuration& configuration,
                      const DesktopProgramHooks& hooks = {});

}  // namespace corvane::qt
