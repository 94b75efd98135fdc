#include "options/option_reader.h"

#include <algorithm>
#include <string_view>

namespace corvane::options {

namespace {

// The option's name in an argument such as "--name=value".
std::string NameOf(const std::string& argument) {
  return argument.substr(0, argument.find('='));
}

// CLI11 words its errors "NAME: TEXT"; our lines are "NAME TEXT".
std::string OptionAndText(const std::string& error) {
  const std::size_t colon = error.find(": ");
  if (colon == std::string::npos) return error;
  return error.substr(0, colon) + " " + error.substr(colon + 2);
}

std::string OptionOf(const std::string& error) {
  return error.substr(0, error.find(": "));
}

}  // namespace

OptionReader::OptionReader(UnknownText unknown) : unknown_(std::move(unknown)) {
  app_.set_help_flag();  // the programs print their own usage text
  app_.allow_extras();   // unknown arguments are refused below, in the program's words
  app_.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

void OptionReader::Flag(const std::string& names, bool& target) {
  CLI::Option* option = app_.add_flag(names, target);
  for (const std::string& name : option->get_lnames()) flagNames_.insert("--" + name);
}

CLI::Option* OptionReader::Value(const std::string& name,
                                 std::function<void(const std::string&)> take) {
  CLI::Option* option = app_.add_option(name);
  valueOptions_[name] = option;
  takers_[option] = std::move(take);
  return option;
}

void OptionReader::Words(std::vector<std::string>& target) {
  words_ = &target;
  app_.add_option("words", target);
}

void OptionReader::LeaveTo(std::function<bool(const std::string&)> other) {
  leftToOther_ = std::move(other);
}

std::vector<std::string> OptionReader::Normalised(const std::vector<std::string>& arguments) const {
  std::vector<std::string> normal;
  normal.reserve(arguments.size() + 1);
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--") {
      normal.insert(normal.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i),
                    arguments.end());
      break;
    }
    normal.push_back(argument);
    if (!argument.starts_with("--")) continue;
    const std::string name = NameOf(argument);
    const bool inlineValue = name.size() != argument.size();
    if (flagNames_.contains(name)) {
      if (inlineValue) throw OptionError(name + " takes no value");
    } else if (valueOptions_.contains(name)) {
      if (!inlineValue) {
        // The next argument is the value, even when it looks like an option ("--filter -x").
        if (i + 1 < arguments.size()) normal.push_back(arguments[++i]);
      } else if (argument.size() == name.size() + 1) {
        // CLI11 would take the next argument for "--name="; the empty value is meant.
        normal.back() = name;
        normal.emplace_back();
      }
    }
  }
  return normal;
}

void OptionReader::Read(const std::vector<std::string>& arguments) {
  std::vector<std::string> reversed = Normalised(arguments);
  std::reverse(reversed.begin(), reversed.end());  // CLI11 reads from the back
  try {
    app_.parse(reversed);
  } catch (const CLI::ValidationError& error) {
    throw OptionError(OptionAndText(error.what()));
  } catch (const CLI::ArgumentMismatch& error) {
    // The only mismatch left: the last argument is an option whose value is missing.
    throw OptionError(OptionOf(error.what()) + " needs a value");
  } catch (const CLI::Error& error) {
    throw OptionError(error.what());
  }
  for (const std::string& argument : app_.remaining()) {
    if (argument == "--" && words_ != nullptr) continue;
    if (leftToOther_ && leftToOther_(argument)) continue;
    throw OptionError(unknown_(argument));
  }
  std::map<const CLI::Option*, std::size_t> used;
  for (const CLI::Option* option : app_.parse_order()) {
    const auto taker = takers_.find(option);
    if (taker == takers_.end()) continue;
    taker->second(option->results().at(used[option]++));
  }
}

}  // namespace corvane::options
