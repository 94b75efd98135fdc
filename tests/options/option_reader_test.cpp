// The option reader and its value checks: the forms a value can be given in, the one-line
// refusals, and numbers that are refused rather than read wrong or thrown past a boundary.
#include "options/option_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "options/value_checks.h"

namespace corvane::options {
namespace {

// A small program: a switch, a checked number, a free text, and words.
struct Program {
  // Each field starts unset, so a case can check that an option it never gives leaves the field as
  // it was; Read fills them only through the callbacks registered below.
  bool on = false;
  std::optional<std::string> number, text;
  std::vector<std::string> words;

  // The refusal, or nothing when the arguments were read.
  std::optional<std::string> Read(const std::vector<std::string>& arguments) {
    // The constructor's callback builds the refusal for an argument that nothing registered
    // claims; the tests expect exactly "unknown " followed by the whole argument, "=value"
    // included.
    OptionReader reader([](const std::string& argument) { return "unknown " + argument; });
    reader.Flag("--on", on);
    // The check guards every value given, not only the last: with 3 and then 10, the 10 refuses
    // the whole read even though the earlier 3 passed.
    reader.Value("--number", [this](const std::string& v) { number = v; })
        ->check(WholeNumber(1, 9));
    reader.Value("--text", [this](const std::string& v) { text = v; });
    // Words gathers, in order, each argument that is no option, and every argument after "--".
    reader.Words(words);
    // Read reports a refusal only by throwing OptionError; its what() text becomes the one-line
    // message that the refusal test compares exactly.
    try {
      reader.Read(arguments);
    } catch (const OptionError& error) {
      return error.what();
    }
    return std::nullopt;
  }
};

TEST(OptionReader, ReadsEveryFormAValueIsGivenIn) {
  struct Case {
    std::vector<std::string> arguments;
    std::optional<std::string> number, text;
    std::vector<std::string> words;
    bool on = false;
  };
  // Each case gives the arguments, then the expected number, text, words and switch; members a
  // case leaves out keep their defaults, so on is false unless the case ends with true.
  const std::vector<Case> cases = {
      {{"--number", "3", "w"}, "3", {}, {"w"}},
      {{"--number=3", "w"}, "3", {}, {"w"}},
      // An empty value after "=" is a value; the next argument stays a word.
      {{"--text=", "w"}, {}, "", {"w"}},
      {{"--text", "", "w"}, {}, "", {"w"}},
      // The next argument is the value, whatever it looks like.
      {{"--text", "-x"}, {}, "-x", {}},
      {{"--text", "--on=1"}, {}, "--on=1", {}},
      {{"--text", "--"}, {}, "--", {}},
      {{"--text=a=b"}, {}, "a=b", {}},
      // The last one given wins.
      {{"--number", "2", "--number", "3"}, "3", {}, {}},
      // After "--" everything is a word; "-" alone is a word.
      {{"--", "--on", "-x"}, {}, {}, {"--on", "-x"}},
      {{"-", "--on"}, {}, {}, {"-"}, true},
      {{"连衣裙", "--on", "T恤"}, {}, {}, {"连衣裙", "T恤"}, true},
  };
  for (const Case& c : cases) {
    Program program;
    // The printed argument list is attached to each failure, so a failing row can be found among
    // the cases.
    const std::string shown = ::testing::PrintToString(c.arguments);
    // An ASSERT stops at the first case that is refused, since the field checks after it would
    // mean nothing.
    ASSERT_EQ(program.Read(c.arguments), std::nullopt) << shown;
    EXPECT_EQ(program.number, c.number) << shown;
    EXPECT_EQ(program.text, c.text) << shown;
    EXPECT_EQ(program.words, c.words) << shown;
    EXPECT_EQ(program.on, c.on) << shown;
  }
}

TEST(OptionReader, RefusesInOneLineNamingTheOption) {
  // Option names are matched with case, so "--On" is unknown; a switch refuses any "=value", even
  // one that looks like a truth value.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--number"}, "--number needs a value"},
      {{"w", "--text"}, "--text needs a value"},
      {{"--number", "0"}, "--number takes a whole number from 1 to 9, not \"0\""},
      {{"--number=3x"}, "--number takes a whole number from 1 to 9, not \"3x\""},
      {{"--number", "3", "--number", "10"},
       "--number takes a whole number from 1 to 9, not \"10\""},
      {{"--on=1"}, "--on takes no value"},
      {{"--on=true"}, "--on takes no value"},
      {{"--bogus=3", "w"}, "unknown --bogus=3"},
      {{"-x"}, "unknown -x"},
      {{"--On"}, "unknown --On"},
  };
  for (const auto& [arguments, message] : cases) {
    Program program;
    EXPECT_EQ(program.Read(arguments), message) << ::testing::PrintToString(arguments);
  }
}

TEST(OptionReader, LeavesArgumentsToAnotherReaderAndRefusesStrayWords) {
  bool on = false;
  OptionReader reader([](const std::string& argument) { return "unknown " + argument; });
  reader.Flag("--on", on);
  // Arguments this predicate claims are left to another reader, not refused: "-platform" is passed
  // over and the "--on" after it is still read.
  reader.LeaveTo([](const std::string& argument) { return argument == "-platform"; });
  EXPECT_NO_THROW(reader.Read({"-platform", "--on"}));
  EXPECT_TRUE(on);

  // This reader registers no Words, so a plain word, or one after "--", is refused, and the
  // refusal begins with "unknown ".
  OptionReader strict([](const std::string& argument) { return "unknown " + argument; });
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"word"}, std::vector<std::string>{"--", "x"}}) {
    try {
      strict.Read(arguments);
      ADD_FAILURE() << arguments[0] << " was read";
    } catch (const OptionError& error) {
      // rfind from position 0 matches only at the start, so this checks that the message begins
      // with "unknown ".
      EXPECT_EQ(std::string(error.what()).rfind("unknown ", 0), 0u);
    }
  }
}

// What a check says about a value, "" when it lets the value through.
std::string Refusal(const CLI::Validator& check, std::string value) {
  // A CLI11 validator takes its argument by non-const reference and returns "" to accept or a
  // message to refuse; the by-value parameter supplies a string it may change.
  return check(value);
}

// About 10^400 is past the largest double, and kTiny, 10^-401, is below the smallest positive one,
// so a naive conversion of either would throw, saturate to infinity or fall to zero.
const std::string k400Digits(400, '9');
const std::string kTiny = "0." + std::string(400, '0') + "1";

// Numbers no option takes: none of them may get through to a conversion that throws or
// saturates, and none may be read as a smaller number.
TEST(ValueChecks, RefuseNumbersBeyondTheirBounds) {
  // The two OrEmpty checks are built here without bounds; the refusals further down show
  // DecimalOrEmpty stops at 999999999.
  const std::vector<std::pair<const char*, CLI::Validator>> checks = {
      {"whole", WholeNumber(0, 65535)},
      {"whole or empty", WholeNumberOrEmpty()},
      {"decimal or empty", DecimalOrEmpty()},
      {"seconds", Decimal(0.001, 86400, "seconds")},
  };
  for (const auto& [name, check] : checks) {
    // Overflow, underflow, exponents, special words, signs, hex, surrounding spaces, a second
    // point and full-width digits: each of the four checks must refuse each of these.
    for (const std::string& value :
         {k400Digits, kTiny, std::string("1e999"), std::string("1e3"), std::string("nan"),
          std::string("inf"), std::string("-1"), std::string("+5"), std::string("0x10"),
          std::string(" 5"), std::string("5 "), std::string("1.2.3"), std::string("１２")}) {
      EXPECT_NE(Refusal(check, value), "") << name << " let through " << value;
    }
  }
  // 0.0009 is under the 0.001 floor; the unit word given to Decimal appears in the range the
  // message states.
  EXPECT_EQ(Refusal(Decimal(0.001, 86400, "seconds"), "0.0009"),
            "takes a number of seconds from 0.001 to 86400, not \"0.0009\"");
  EXPECT_EQ(Refusal(DecimalOrEmpty(), "1000000000"),
            "takes a number from 0 to 999999999, not \"1000000000\"");
  EXPECT_EQ(Refusal(DecimalOrEmpty(), "2,5"), "takes a number such as 20 or 2.5, not \"2,5\"");
  // This check also takes bounds, yet its refusal of a fraction names no range, only the
  // whole-number form.
  EXPECT_EQ(Refusal(WholeNumberOrEmpty(1, 9), "5.5"), "takes a whole number, not \"5.5\"");
}

TEST(ValueChecks, LetNumbersThroughUpToTheirBounds) {
  const std::vector<std::tuple<const char*, CLI::Validator, std::vector<std::string>>> cases = {
      {"whole", WholeNumber(0, 65535), {"0", "65535", "080"}},
      {"whole or empty", WholeNumberOrEmpty(), {"", "0", "999999999", "000000000005"}},
      {"decimal or empty",
       DecimalOrEmpty(),
       {"", "0", ".5", "5.", "999999999", "999999998.999999999", "999999999.0", "0.000000001",
        "00000000030"}},
      {"seconds", Decimal(0.001, 86400, "seconds"), {"0.001", "0.0015", "86400", "60"}},
  };
  for (const auto& [name, check, values] : cases) {
    for (const std::string& value : values) {
      EXPECT_EQ(Refusal(check, value), "") << name << " refused " << value;
    }
  }
}

TEST(ValueChecks, ParsedDecimalsAreTheTypedNumbers) {
  // ParseDecimal gives nullopt for every form the checks refuse, such as "." with no digit, an
  // exponent, a sign or a word, and for the overflowing and underflowing strings instead of
  // infinity or zero.
  const std::vector<std::pair<std::string, std::optional<double>>> cases = {
      {"2.5", 2.5},          {".5", 0.5},           {"5.", 5.0},
      {"0.001", 0.001},      {"030", 30.0},         {"999999999", 999999999.0},
      {"", std::nullopt},    {".", std::nullopt},   {k400Digits, std::nullopt},
      {kTiny, std::nullopt}, {"1e5", std::nullopt}, {"inf", std::nullopt},
      {"-1", std::nullopt},
  };
  for (const auto& [text, number] : cases) EXPECT_EQ(ParseDecimal(text), number) << text;
}

TEST(ValueChecks, LongValuesAreCutInTheMessageOnACharacterBoundary) {
  EXPECT_EQ(Quoted("abc"), "\"abc\"");
  // Six multibyte characters follow 56 ASCII letters; the limit falls inside the first of them, so
  // the cut keeps just the letters and splits no character.
  const std::string quoted = Quoted(std::string(56, 'a') + "连衣裙连衣裙");
  EXPECT_EQ(quoted, "\"" + std::string(56, 'a') + "...\"");
  // However long the value, the quoted form stays short enough for a one-line message.
  EXPECT_LT(Quoted(k400Digits).size(), 70u);
}

}  // namespace
}  // namespace corvane::options
