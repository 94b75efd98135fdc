// The sandbox's fault switches as one table: each switch's option, its help text, how its
// value is read and the field of Faults it sets. corvane-sim's command line and help are made
// from it. A new switch is one entry here (and its field in faults.h) plus the code in
// search_faults.cpp that gives it meaning.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "options/option_reader.h"
#include "sim/faults.h"

namespace corvane::sim {

struct FaultSwitch {
  const char* option;     // "--latency"
  const char* valueName;  // "MS" in the help; empty for a switch without a value
  const char* help;       // may hold line breaks; the help indents the lines after the first
  // Tells the reader about the option; the value read goes into `faults`.
  std::function<void(options::OptionReader& reader, const char* option, Faults& faults)> add;
};

const std::vector<FaultSwitch>& FaultSwitches();

// Every switch of the table, read into `faults`.
void AddFaultSwitches(options::OptionReader& reader, Faults& faults);

// The help lines of the switches, in the table's order.
std::string FaultSwitchHelp();

// One help line in the sandbox's layout: the option and its value name in a column of their
// own, the text beside them.
std::string HelpLine(const std::string& optionAndValue, const std::string& help);

}  // namespace corvane::sim
