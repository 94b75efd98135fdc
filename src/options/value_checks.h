// The kinds of value the programs' options take, each as a CLI11 check (CLI::Validator)
// whose refusal reads "takes ..., not "VALUE"" and follows the option's name in the message.
// The numbers a check lets through can be read with the parsers below, which never throw:
// whatever passed a check is finite and inside its bounds.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane::options {

// The largest whole number or decimal a number option takes where no tighter bound applies:
// nine digits, as many as the page count ever allowed.
inline constexpr long long kLargestNumber = 999999999;

// Digits with an optional leading "-", the whole text, inside the range of long long.
std::optional<long long> ParseWholeNumber(std::string_view text);

// Digits with at most one "." ("12", "2.5", ".5", "5."), no sign, no exponent, and no more
// than nine digits on either side of the point (leading zeros of the whole part aside), so
// that the value is finite and its digits survive the conversion; nothing otherwise.
std::optional<double> ParseDecimal(std::string_view text);

// The value as a message quotes it: in double quotes, cut short when it is long.
std::string Quoted(std::string_view value);

// A whole number from `low` to `high`.
CLI::Validator WholeNumber(long long low, long long high);
// Empty (an empty box) or digits only; then from `low` to `high`.
CLI::Validator WholeNumberOrEmpty(long long low = 0, long long high = kLargestNumber);
// Empty or a decimal number as ParseDecimal reads it, from `low` to `high`; `unit` names what
// the number counts in the refusal ("seconds"), empty for a plain number.
CLI::Validator DecimalOrEmpty(double low = 0, double high = kLargestNumber, std::string unit = {});
// A decimal number (not empty) from `low` to `high`.
CLI::Validator Decimal(double low, double high, std::string unit = {});
// Anything but the empty text; `need` says what is missing ("a file name").
CLI::Validator NotEmpty(std::string need);
// One of the names; a transformer that replaces the name by its value.
CLI::Validator OneOf(std::vector<std::pair<std::string, std::string>> namesAndValues);
// A text that `valid` accepts; `form` describes it in the refusal ("HOST[:PORT]").
CLI::Validator Form(bool (*valid)(std::string_view), std::string form);

}  // namespace corvane::options
