// What corvane-cli's command line reader says of a command line it refuses, for tests of the
// refusals' wording.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "cli/options.h"

namespace corvane::cli {

// The refusal's text, or "(read)" when the command line was read.
inline std::string Refusal(std::vector<std::string> arguments) {
  try {
    ParseCommandLine(arguments);
  } catch (const std::invalid_argument& problem) {
    return problem.what();
  }
  return "(read)";
}

}  // namespace corvane::cli
