// The command line of corvane-sim. Every bad option ends in one clear message.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "sim/sandbox_server.h"

namespace corvane::sim {

struct CommandLine {
  SandboxOptions options;
  std::string sessionFile;  // where to write a signed-in session's cookie text; empty: nowhere
  bool help = false;
  bool version = false;
};

// The options after the program name. A text on failure, saying what was wrong.
std::variant<CommandLine, std::string> ParseCommandLine(const std::vector<std::string>& args);

std::string_view UsageText();

}  // namespace corvane::sim
