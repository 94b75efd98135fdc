// corvane, the desktop program: the main window on a session. `--sandbox` starts the sandbox
// platform in-process and signs in to it the way the collector does; without it the window
// opens on an empty session.
#include <QApplication>
#include <QStringList>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>

#include "qt/main_window.h"
#include "sim/sandbox_server.h"
#include "sim/sandbox_sign_in.h"
#include "state/configuration.h"
#include "state/main_form.h"
#include "state/shared_state.h"
#include "web/cookie_text.h"

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitBadInput = 2;

const char kUsage[] =
    "usage: corvane [--sandbox]\n"
    "  --sandbox  start the sandbox platform in-process and open the window signed in to it\n";

}  // namespace

// Our options are checked before the application object exists, so that a mistyped one is
// reported even where no display can be opened. Single-dash options are Qt's (-platform ...);
// whatever Qt does not take is refused afterwards.
int main(int argc, char* argv[]) {
  using namespace corvane;
  bool useSandbox = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--sandbox") {
      useSandbox = true;
    } else if (argument == "--help" || argument == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (argument.rfind("--", 0) == 0 || argument.rfind('-', 0) != 0) {
      std::cerr << "corvane: unknown argument \"" << argument << "\"\n" << kUsage;
      return kExitBadInput;
    }
  }
  QApplication app(argc, argv);
  const QStringList arguments = QApplication::arguments();
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    if (arguments[i] != QLatin1String("--sandbox")) {
      std::cerr << "corvane: unknown argument \"" << arguments[i].toStdString() << "\"\n" << kUsage;
      return kExitBadInput;
    }
  }

  state::Configuration configuration;
  state::ApplyEnvironment(configuration);
  std::optional<sim::SandboxServer> sandbox;
  try {
    if (useSandbox) {
      sandbox.emplace();
      sandbox->Start();
      configuration.publisherHost = sandbox->PublisherHost();
      configuration.loginHost = sandbox->LoginHost();
      configuration.filterListHost = sandbox->FilterListHost();
    }
  } catch (const std::runtime_error& problem) {
    std::cerr << "corvane: the sandbox could not start: " << problem.what() << "\n";
    return kExitFailed;
  }

  state::SharedState state(configuration);
  if (sandbox) {
    state.sessionCookies = sim::SignInToSandbox(*sandbox, state.webClient);
    state.sessionToken = web::CookieValue(state.sessionCookies, "_tb_token_").value_or("");
    if (state.sessionToken.empty()) {
      std::cerr << "corvane: signing in to the sandbox failed\n";
      return kExitFailed;
    }
  }

  state::MainForm form;
  // The window stops and joins a run when it closes, before the form and the state go.
  qt::MainWindow window(state, form);
  return QApplication::exec();
}
