// Option reading for corvane-sim: the server's own options, and the fault switches from
// their table.
#include "sim/command_line.h"

#include "options/option_reader.h"
#include "options/value_checks.h"
#include "sim/fault_switches.h"

namespace corvane::sim {

// Built once, on the first call, as a static, so the returned view stays valid; the fault
// switches' help lines sit between --threads and --session-file, in their table's order.
std::string_view UsageText() {
  static const std::string text =
      "usage: corvane-sim [options]\n"
      "Serves the sandbox affiliate platform on 127.0.0.1 until SIGINT or SIGTERM.\n"
      "At start it signs in one session and prints a corvane-cli command line that uses it;\n"
      "GET /sandbox/session on the publisher host answers a fresh session's cookie text.\n" +
      HelpLine("--port N", "port to listen on (0, the default: a free port)") +
      HelpLine("--threads N", "connections served at once (default 512)") + FaultSwitchHelp() +
      HelpLine("--session-file F", "write the cookie text of a signed-in session to F") +
      HelpLine("--help", "show this text") + HelpLine("--version", "the program's version");
  return text;
}

std::variant<CommandLine, std::string> ParseCommandLine(const std::vector<std::string>& args) {
  using namespace corvane::options;
  CommandLine line;
  // The reader is given the message text for an argument that no option names.
  OptionReader reader([](const std::string& argument) {
    return "unknown option \"" + argument + "\" (see --help)";
  });
  // Makes a setter that writes the parsed number into one field of `line` through a reference. It
  // dereferences the parse result unchecked, and each use here pairs it with a WholeNumber range
  // check.
  const auto whole = [](int& target) {
    return [&target](const std::string& value) {
      target = static_cast<int>(*ParseWholeNumber(value));
    };
  };
  reader.Value("--port", whole(line.options.port))->check(WholeNumber(0, 65535));
  reader.Value("--threads", whole(line.options.threads))->check(WholeNumber(2, 4096));
  AddFaultSwitches(reader, line.options.faults);
  reader.Value("--session-file", [&](const std::string& file) { line.sessionFile = file; })
      ->check(NotEmpty("a file name"));
  reader.Flag("-h,--help", line.help);
  reader.Flag("--version", line.version);
  // A rejected option ends parsing, and its message becomes the result's string alternative, which
  // main prints before exiting with 2.
  try {
    reader.Read(args);
  } catch (const OptionError& problem) {
    return problem.what();
  }
  return line;
}

}  // namespace corvane::sim
