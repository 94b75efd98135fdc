// corvane, the desktop program: the sign-in window, then the main window on the session the
// user confirmed. `--sandbox` starts the sandbox platform in-process and points every host at
// it, so the program can be tried without an account; the sandbox's own switches (a session
// that lapses, checks, busy answers, faults) then set how it behaves.
#include <QApplication>
#include <QStringList>
#include <iostream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "options/option_reader.h"
#include "options/value_checks.h"
#include "qt/desktop_program.h"
#include "sim/fault_switches.h"
#include "sim/sandbox_configuration.h"
#include "sim/sandbox_server.h"
#include "state/configuration.h"

namespace {

// Returned when the sandbox cannot start.
constexpr int kExitFailed = 1;
// Returned for a bad argument and, through ReportMissingDisplay, when no display can be opened.
constexpr int kExitBadInput = 2;

// Printed after every argument error and, with the sandbox's switch help added, for --help.
const char kUsage[] =
    "usage: corvane [--sandbox] [--publisher-host H] [--sign-in-url-base URL] [--seller-host H]\n"
    "               [--filter-list-url URL]\n"
    "Opens the sign-in page of the affiliate platform; after 确认授权 the main window collects\n"
    "on the session signed in.\n"
    "  --sandbox                 start the sandbox platform in-process and use it for everything\n"
    "  --publisher-host H        host[:port] of the item-search service (pub.alimama.com)\n"
    "  --sign-in-url-base URL    scheme and host of the sign-in page (https://login.taobao.com)\n"
    "  --seller-host H           host[:port] the sign-in page returns to (sell.taobao.com)\n"
    "  --filter-list-url URL     the online filter keyword list, or its server's URL\n"
    "  -h, --help                this text\n"
    "  --version                 the program's version\n"
    "The environment variables CORVANE_PUBLISHER_HOST, CORVANE_SIGN_IN_URL_BASE,\n"
    "CORVANE_SELLER_HOST, CORVANE_FILTER_LIST_URL and CORVANE_PROGRAM_DIR set the same values;\n"
    "an option wins over the environment.\n"
    "With --sandbox, the sandbox's switches set how it behaves (as corvane-sim's do), e.g.\n"
    "  corvane --sandbox --session-lifetime 60 --check-every 20\n";

// `values` holds only the value options actually given, keyed by their long name. The --sandbox
// check relies on it being empty otherwise.
struct Options {
  bool sandbox = false;
  corvane::sim::Faults sandboxFaults;
  bool help = false;
  bool version = false;
  std::map<std::string, std::string> values;  // option name -> value
};

bool IsSignInUrlBase(std::string_view value) {
  return corvane::state::IsHttpUrl(value) &&
         value.find('/', value.find("://") + 3) == std::string_view::npos;
}

// Our options, checked before the application object exists so that a mistyped one is
// reported even where no display can be opened. Single-dash options other than -h are Qt's
// (-platform ...).
Options ParseOptions(int argc, char* argv[]) {
  using namespace corvane::options;
  using corvane::state::IsHostAndPort;
  using corvane::state::IsHttpUrl;
  Options options;
  OptionReader reader(
      [](const std::string& argument) { return "unknown argument \"" + argument + "\""; });
  // Registers a value option whose text is stored under `name` in options.values. The option is
  // checked with `valid`, and `form` is passed along with that check.
  const auto value = [&](const char* name, bool (*valid)(std::string_view), const char* form) {
    reader.Value(name, [&options, name](const std::string& v) { options.values[name] = v; })
        ->check(Form(valid, form));
  };
  value("--publisher-host", IsHostAndPort, "HOST[:PORT]");
  value("--seller-host", IsHostAndPort, "HOST[:PORT]");
  value("--sign-in-url-base", IsSignInUrlBase, "http(s)://HOST[:PORT]");
  value("--filter-list-url", IsHttpUrl, "an http(s) URL");
  reader.Flag("--sandbox", options.sandbox);
  // The sandbox's switches write into sandboxFaults. Any switch left at its default keeps it equal
  // to Faults{}, which the check below uses.
  corvane::sim::AddFaultSwitches(reader, options.sandboxFaults);
  reader.Flag("-h,--help", options.help);
  reader.Flag("--version", options.version);
  // Single-dash arguments are left for QApplication to take; they are judged again after it
  // exists.
  reader.LeaveTo([](const std::string& argument) {
    return argument.starts_with("-") && !argument.starts_with("--");
  });
  reader.Read(std::vector<std::string>(argv + 1, argv + argc));
  if (!options.sandbox && options.sandboxFaults != corvane::sim::Faults{}) {
    throw std::invalid_argument("the sandbox's switches need --sandbox");
  }
  // std::map orders the names, so the error names the first given option alphabetically, e.g.
  // --filter-list-url before --publisher-host.
  if (options.sandbox && !options.values.empty()) {
    throw std::invalid_argument("--sandbox chooses its own hosts; drop " +
                                options.values.begin()->first);
  }
  return options;
}

}  // namespace

int main(int argc, char* argv[]) {
  using namespace corvane;
  Options options;
  try {
    // Both the reader's errors and the checks above arrive as invalid_argument.
    options = ParseOptions(argc, argv);
  } catch (const std::invalid_argument& problem) {
    std::cerr << "corvane: " << problem.what() << "\n" << kUsage;
    return kExitBadInput;
  }
  // When both are given, --help wins.
  if (options.help || options.version) {
    std::cout << (options.help
                      ? std::string(kUsage) + "\nThe sandbox's switches:\n" + sim::FaultSwitchHelp()
                      : "corvane " CORVANE_VERSION "\n");
    return 0;
  }

  // Both calls run before the application object is built.
  qt::ReportMissingDisplay(kExitBadInput);
  qt::PrepareBrowserEnvironment();
  QApplication app(argc, argv);
  // Whatever Qt did not take is refused.
  const QStringList arguments = QApplication::arguments();
  // Qt's own options (e.g. "-platform offscreen") are gone from this list by now, and double-dash
  // ones were checked by ParseOptions. So only a leftover single-dash argument such as "-x" is
  // refused here.
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    if (arguments[i].startsWith(QLatin1Char('-')) &&
        !arguments[i].startsWith(QLatin1String("--")) && arguments[i] != QLatin1String("-h")) {
      std::cerr << "corvane: unknown argument \"" << arguments[i].toStdString() << "\"\n" << kUsage;
      return kExitBadInput;
    }
  }

  state::Configuration configuration;
  // The environment is applied first and the options afterwards, so an option given on the command
  // line overrides its environment variable.
  state::ApplyEnvironment(configuration);
  // Only options actually given replace the value; absent ones keep the environment's value or the
  // default.
  const auto set = [&](const char* option, std::string& target) {
    if (const auto given = options.values.find(option); given != options.values.end()) {
      target = given->second;
    }
  };
  set("--publisher-host", configuration.publisherHost);
  set("--sign-in-url-base", configuration.signInUrlBase);
  set("--seller-host", configuration.sellerHost);
  set("--filter-list-url", configuration.filterListUrl);

  // Held in main's scope so that the server outlives RunDesktopProgram.
  std::optional<sim::SandboxServer> sandbox;
  if (options.sandbox) {
    try {
      sandbox.emplace(sim::SandboxOptions{.faults = options.sandboxFaults});
      sandbox->Start();
    } catch (const std::runtime_error& problem) {
      std::cerr << "corvane: the sandbox could not start: " << problem.what() << "\n";
      return kExitFailed;
    }
    // The sandbox overrides the hosts only after the environment has been applied; command-line
    // hosts were already refused with --sandbox.
    sim::PointAtSandbox(configuration, *sandbox);
  }
  return qt::RunDesktopProgram(configuration);
}
