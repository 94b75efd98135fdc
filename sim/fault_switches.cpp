/*
 * Registers every fault switch with an option reader and writes their help, both from one table
 * built once. Each table entry carries an add callback made by a builder for one kind of value: a
 * flag, a scaled whole number in a range, a named cookie kind, or a repeatable keyword. The
 * callback binds the option to a field of the Faults passed in. AddFaultSwitches and
 * FaultSwitchHelp walk the same table, so parsing and help agree in contents and order. HelpLine
 * lays out every help line.
 */
#include "sim/fault_switches.h"

#include <algorithm>
#include <utility>

#include "options/value_checks.h"

namespace corvane::sim {

namespace {

using options::OptionReader;
using Add = std::function<void(OptionReader&, const char*, Faults&)>;

// The help text starts in this column.
constexpr std::size_t kHelpColumn = 21;

// Binds the option as a flag to one bool field of the Faults given at registration.
Add Switch(bool Faults::*field) {
  return [field](OptionReader& reader, const char* option, Faults& faults) {
    reader.Flag(option, faults.*field);
  };
}

// A whole number from `low` to `high`, stored times `scale`.
template <typename Field>
Add Number(Field Faults::*field, long long low, long long high, long long scale = 1) {
  // The setter holds `faults` by reference, so that Faults must outlive the reading. For example,
  // --huge-body 3 stores 3 × 1048576 = 3145728 in hugeBodyBytes.
  return [=](OptionReader& reader, const char* option, Faults& faults) {
    reader
        .Value(option,
               [&faults, field, scale](const std::string& value) {
                 faults.*field = static_cast<Field>(*options::ParseWholeNumber(value) * scale);
               })
        ->check(options::WholeNumber(low, high));
  };
}

Add Cookies(std::vector<std::pair<std::string, CookieFault>> kinds) {
  return [kinds](OptionReader& reader, const char* option, Faults& faults) {
    // Each kind's name is paired with its position as text, so "many" goes with "3"; the setter
    // reads the value it receives as that position.
    std::vector<std::pair<std::string, std::string>> names;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
      names.emplace_back(kinds[i].first, std::to_string(i));
    }
    reader
        .Value(option,
               [&faults, kinds](const std::string& index) {
                 faults.cookies = kinds[*options::ParseWholeNumber(index)].second;
               })
        ->transform(options::OneOf(std::move(names)));
  };
}

// Every use of the option appends, so two uses of --fault-keyword collect both keywords in the
// order given; an empty keyword is refused.
Add EachKeyword(std::vector<std::string> Faults::*field) {
  return [field](OptionReader& reader, const char* option, Faults& faults) {
    reader
        .Value(option,
               [&faults, field](const std::string& keyword) { (faults.*field).push_back(keyword); })
        ->check(options::NotEmpty("a keyword"));
  };
}

}  // namespace

const std::vector<FaultSwitch>& FaultSwitches() {
  // The table's order is the order of registration and of the help lines.
  static const std::vector<FaultSwitch> table = {
      {"--latency", "MS", "delay every search answer by MS milliseconds",
       Number(&Faults::latencyMs, 0, 600000)},
      {"--fail-status", "CODE", "answer searches with HTTP status CODE (400..599)",
       Number(&Faults::failStatus, 400, 599)},
      {"--reset", "", "close search connections without an answer",
       Switch(&Faults::resetConnection)},
      {"--truncate", "", "send only half of every search answer", Switch(&Faults::truncateBody)},
      {"--non-json", "", "answer searches with an HTML page", Switch(&Faults::nonJsonBody)},
      {"--huge-body", "MB", "make search answers at least MB megabytes",
       Number(&Faults::hugeBodyBytes, 1, 1024, 1 << 20)},
      {"--redirect-loop", "", "redirect searches to themselves, for ever",
       Switch(&Faults::redirectLoop)},
      {"--drip", "MS", "send search answers 1 KB at a time, MS milliseconds apart",
       Number(&Faults::dripDelayMs, 1, 60000)},
      {"--silent", "", "accept search connections and never answer them", Switch(&Faults::silent)},
      {"--cookies", "KIND",
       "add unusual Set-Cookie lines to search answers: no-attributes,\n"
       "deleted, huge-value (4 KB) or many (100 cookies)",
       Cookies({{"no-attributes", CookieFault::kNoAttributes},
                {"deleted", CookieFault::kDeleted},
                {"huge-value", CookieFault::kHugeValue},
                {"many", CookieFault::kMany}})},
      {"--fault-every", "N", "apply the faults above to every Nth search only",
       Number(&Faults::faultEvery, 1, 1000000)},
      {"--fault-keyword", "K",
       "apply the faults (the latency too) only to searches for K;\n"
       "may be given several times",
       EachKeyword(&Faults::keywords)},
      {"--session-lifetime", "SECONDS",
       "sign a session out once it went unused for SECONDS (searches\n"
       "and /common/getUnionPubContextInfo.json renew it)",
       Number(&Faults::sessionLifetimeSeconds, 1, 31536000)},
      {"--check-every", "N",
       "from a session's Nth search on, answer its searches with a\n"
       "check (rgv587_flag) until its page is passed; then again\n"
       "N searches later",
       Number(&Faults::checkEvery, 1, 1000000)},
      {"--busy-every", "N", "answer every Nth search with 429 and Retry-After: 1",
       Number(&Faults::busyEvery, 1, 1000000)},
      {"--new-items", "N",
       "give every keyword N items more, as after the catalogue changed\n"
       "(the other items stay as they are)",
       Number(&Faults::newItems, 1, 1000)},
  };
  return table;
}

void AddFaultSwitches(OptionReader& reader, Faults& faults) {
  // Each entry registers under its own option name and writes into the one `faults` passed here.
  for (const FaultSwitch& entry : FaultSwitches()) entry.add(reader, entry.option, faults);
}

// "  --latency MS" is 14 characters, so it is padded with spaces to 21 and its text starts beside
// it. "  --session-lifetime SECONDS" is 28 characters, so a line break ends it and its text starts
// on the next line after 21 spaces.
std::string HelpLine(const std::string& optionAndValue, const std::string& help) {
  std::string line = "  " + optionAndValue;
  // An option too long for its column has its text start on the next line.
  if (line.size() >= kHelpColumn) line += "\n";
  // The test is >=, so an option of exactly 21 characters moves its text down as well.
  line.resize(line.back() == '\n' ? line.size() + kHelpColumn : kHelpColumn, ' ');
  for (const char c : help) {
    line += c;
    // Every line break in the help text is followed by 21 spaces, so continuation lines line up
    // under the first line.
    if (c == '\n') line.append(kHelpColumn, ' ');
  }
  return line + "\n";
}

std::string FaultSwitchHelp() {
  std::string help;
  for (const FaultSwitch& entry : FaultSwitches()) {
    const std::string valueName = entry.valueName;
    // The value name follows after one space only when it is not empty, giving "--latency MS" but
    // a plain "--reset".
    help += HelpLine(std::string(entry.option) + (valueName.empty() ? "" : " " + valueName),
                     entry.help);
  }
  return help;
}

}  // namespace corvane::sim
