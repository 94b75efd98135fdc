/*
 * Builds the CLI11 checks for option values. Each check wraps a function that returns empty text
 * to accept a value, or the refusal text that follows the option's name. The "OrEmpty" checks
 * accept the empty value first and otherwise screen the characters before testing the range.
 * Decimal refuses the empty value and then hands over to DecimalOrEmpty. OneOf alone rewrites the
 * value it accepts.
 */
#include "options/value_checks.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace corvane::options {

namespace {

// Values longer than this are cut in messages, so that a refusal stays one readable line.
constexpr std::size_t kLongestQuoted = 60;

// The empty text passes, so ParseDecimal can treat a missing side of the point as valid.
bool AllDigits(std::string_view text) {
  return text.find_first_not_of("0123456789") == std::string_view::npos;
}

// "1000000000" for 1e9, "0.001" for 1e-3: the bound as the user would type it.
std::string NumberText(double number) {
  char buffer[64];
  // Nine decimals and then trimming: 1e-3 prints "0.001000000" and becomes "0.001"; 20 prints
  // "20.000000000", which trims to "20." and then "20".
  std::snprintf(buffer, sizeof buffer, "%.9f", number);
  std::string text = buffer;
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text;
}

// The refusal takes the value as const, so these checks never change the value CLI11 stores.
CLI::Validator Check(std::function<std::string(const std::string&)> refusal) {
  return CLI::Validator([refusal](std::string& value) { return refusal(value); }, "");
}

}  // namespace

std::optional<long long> ParseWholeNumber(std::string_view text) {
  long long number = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, number);
  // Rejects trailing characters ("12a") and values outside long long, which from_chars reports as
  // an error.
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return number;
}

std::optional<double> ParseDecimal(std::string_view text) {
  const std::size_t point = text.find('.');
  std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  // "5." and ".5" pass with one empty side, but "." alone has both sides empty and is refused.
  if (!AllDigits(whole) || !AllDigits(fraction) || (whole.empty() && fraction.empty())) {
    return std::nullopt;
  }
  while (whole.size() > 1 && whole.front() == '0') whole.remove_prefix(1);
  // Leading zeros were stripped first, so "0000012" counts as 2 whole digits, while "1234567890"
  // has 10 and is refused.
  if (whole.size() > 9 || fraction.size() > 9) return std::nullopt;
  double number = 0;
  const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || stop != text.data() + text.size() || !std::isfinite(number)) {
    return std::nullopt;
  }
  return number;
}

std::string Quoted(std::string_view value) {
  if (value.size() <= kLongestQuoted) return "\"" + std::string(value) + "\"";
  // The three bytes left free take the "...", so at most 60 characters sit between the quotes.
  std::size_t cut = kLongestQuoted - 3;
  // Not inside a UTF-8 character.
  while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;
  return "\"" + std::string(value.substr(0, cut)) + "...\"";
}

CLI::Validator WholeNumber(long long low, long long high) {
  return Check([low, high](const std::string& value) -> std::string {
    const std::optional<long long> number = ParseWholeNumber(value);
    if (number && *number >= low && *number <= high) return {};
    return "takes a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
           ", not " + Quoted(value);
  });
}

CLI::Validator WholeNumberOrEmpty(long long low, long long high) {
  const CLI::Validator inRange = WholeNumber(low, high);
  return Check([inRange](const std::string& value) -> std::string {
    if (value.empty()) return {};
    // A leading "-" is refused here with the shorter message, before the range check could accept
    // it.
    if (!AllDigits(value)) return "takes a whole number, not " + Quoted(value);
    std::string copy = value;
    // CLI::Validator is called with a modifiable string, hence the copy.
    return inRange(copy);
  });
}

CLI::Validator DecimalOrEmpty(double low, double high, std::string unit) {
  return Check([low, high, unit](const std::string& value) -> std::string {
    if (value.empty()) return {};
    const std::size_t point = value.find('.');
    const bool digitsAndPoint =
        value.find_first_not_of("0123456789.") == std::string::npos &&
        (point == std::string::npos || value.find('.', point + 1) == std::string::npos) &&
        value != ".";
    if (!digitsAndPoint) return "takes a number such as 20 or 2.5, not " + Quoted(value);
    const std::optional<double> number = ParseDecimal(value);
    if (number && *number >= low && *number <= high) return {};
    // For "2.1234567890" (10 digits after the point) with unit "seconds" and 0 to 60, the refusal
    // reads "takes a number of seconds from 0 to 60 with at most 9 digits after the point, not
    // "2.1234567890"".
    const bool longFraction = point != std::string::npos && value.size() - point - 1 > 9;
    return "takes a number " + (unit.empty() ? std::string() : "of " + unit + " ") + "from " +
           NumberText(low) + " to " + NumberText(high) +
           (longFraction ? " with at most 9 digits after the point" : "") + ", not " +
           Quoted(value);
  });
}

CLI::Validator Decimal(double low, double high, std::string unit) {
  const CLI::Validator orEmpty = DecimalOrEmpty(low, high, unit);
  return Check([orEmpty, low, high, unit](const std::string& value) -> std::string {
    if (value.empty()) {
      return "takes a number " + (unit.empty() ? std::string() : "of " + unit + " ") + "from " +
             NumberText(low) + " to " + NumberText(high) + ", not \"\"";
    }
    std::string copy = value;
    return orEmpty(copy);
  });
}

CLI::Validator NotEmpty(std::string need) {
  return Check([need](const std::string& value) -> std::string {
    return value.empty() ? "needs " + need : std::string();
  });
}

CLI::Validator OneOf(std::vector<std::pair<std::string, std::string>> namesAndValues) {
  // Built without Check, because on a match the value is replaced by its paired value.
  return CLI::Validator(
      [namesAndValues](std::string& value) -> std::string {
        std::string names;
        for (std::size_t i = 0; i < namesAndValues.size(); ++i) {
          if (namesAndValues[i].first == value) {
            value = namesAndValues[i].second;
            return {};
          }
          // No separator before the first name, " or " before the last and ", " otherwise: three
          // names give "a, b or c", and two give "a or b".
          names += i == 0 ? "" : i + 1 == namesAndValues.size() ? " or " : ", ";
          names += namesAndValues[i].first;
        }
        return "takes " + names + ", not " + Quoted(value);
      },
      "");
}

CLI::Validator Form(bool (*valid)(std::string_view), std::string form) {
  return Check([valid, form](const std::string& value) -> std::string {
    return valid(value) ? std::string() : "takes " + form + ", not " + Quoted(value);
  });
}

}  // namespace corvane::options
