// Reading one program's command line. CLI11 splits the arguments into options, their values
// and plain words and runs the checks of value_checks.h on each value; this reader hands the
// values over in the order they were given and turns every refusal into the one line the
// program prints, naming the option at fault.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace corvane::options {

// A refused command line. what() is one line without the program's name, e.g.
// "--pages needs a value".
class OptionError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

class OptionReader {
 public:
  // Words the refusal of an argument that names no option of the program, given the argument
  // as typed ("--bogus=1").
  using UnknownText = std::function<std::string(const std::string& argument)>;
  explicit OptionReader(UnknownText unknown);

  // A switch without a value: "--sandbox", or several names "-h,--help". "--sandbox=1" is
  // refused ("--sandbox takes no value").
  void Flag(const std::string& names, bool& target);

  // An option with one value, as "--name value" or "--name=value" ("--name=" gives the empty
  // value; "--name value" takes the next argument whatever it looks like). Every occurrence
  // must pass the checks added to the returned option (->check(...), ->transform(...)); `take`
  // then receives the values in the order given, so the last one given wins unless `take`
  // collects them.
  CLI::Option* Value(const std::string& name, std::function<void(const std::string&)> take);

  // Arguments that are no option, and every argument after "--". Without this, such an
  // argument is refused as unknown.
  void Words(std::vector<std::string>& target);

  // Arguments another reader takes later (the toolkit's single-dash options): not refused.
  void LeaveTo(std::function<bool(const std::string&)> other);

  // Reads the arguments after the program name. Throws OptionError.
  void Read(const std::vector<std::string>& arguments);

 private:
  // "--name=" and "--flag=value" in forms CLI11 reads as we mean them.
  std::vector<std::string> Normalised(const std::vector<std::string>& arguments) const;

  CLI::App app_;
  UnknownText unknown_;
  std::function<bool(const std::string&)> leftToOther_;
  std::vector<std::string>* words_ = nullptr;
  std::set<std::string> flagNames_;
  std::map<std::string, CLI::Option*> valueOptions_;  // by long name
  std::map<const CLI::Option*, std::function<void(const std::string&)>> takers_;
};

}  // namespace corvane::options
