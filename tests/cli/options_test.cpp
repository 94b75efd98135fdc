// corvane-cli's command line: the wording of its refusals, and number options that end in
// exit 2 naming the option whatever the number, never in an abort.
#include "cli/options.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/command_line_refusal.h"
#include "support/spawned_program.h"

namespace corvane::cli {
namespace {

using namespace std::chrono_literals;

TEST(CollectorOptions, RefusalsSayWhatIsWrongWithWhichOption) {
  // Each case pairs an argument list with the exact refusal text. Text that is no number at all,
  // including a leading minus or a fraction where a whole number is needed, gets the short
  // wording. A number outside the range gets the wording that states the range.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--sandbox", "--bogus=1", "k"}, "unknown option --bogus (see --help)"},
      {{"--sandbox", "-x", "k"}, "unknown option -x (see --help)"},
      {{"--sandbox", "k", "--pages"}, "--pages needs a value"},
      {{"--sandbox=1", "k"}, "--sandbox takes no value"},
      {{"--sandbox", "--pages", "0", "k"},
       "--pages takes a whole number from 1 to 999999999, not \"0\""},
      {{"--sandbox", "--pages", "3x", "k"}, "--pages takes a whole number, not \"3x\""},
      {{"--sandbox", "--scope", "world", "k"}, "--scope takes all, taobao or tmall, not \"world\""},
      {{"--sandbox", "--shop-level", "21", "k"},
       "--shop-level takes a whole number from 1 to 20, not \"21\""},
      {{"--sandbox", "--max-price", "2,5", "k"},
       "--max-price takes a number such as 20 or 2.5, not \"2,5\""},
      {{"--sandbox", "--csv", "", "k"}, "--csv needs a file name (or - for the standard stream)"},
      {{"--cookies", "a=1", "--publisher-host", "pub example", "k"},
       "--publisher-host takes HOST[:PORT], not \"pub example\""},
      // The transport measures silence in whole milliseconds: less would mean no limit at all.
      {{"--sandbox", "--stall-timeout", "0.0009", "k"},
       "--stall-timeout takes a number of seconds from 0.001 to 86400, not \"0.0009\""},
      {{"--sandbox", "--interval", "-1", "k"}, "--interval takes a whole number, not \"-1\""},
      {{"--sandbox", "--interval", "3600001", "k"},
       "--interval takes a whole number from 0 to 3600000, not \"3600001\""},
      {{"--sandbox", "--interval", "1.5", "k"}, "--interval takes a whole number, not \"1.5\""},
      {{"--sandbox", "--retries", "101", "k"},
       "--retries takes a whole number from 0 to 100, not \"101\""},
      {{"--sandbox", "--retry-wait", "61", "k"},
       "--retry-wait takes a number of seconds from 0 to 60, not \"61\""},
  };
  for (const auto& [arguments, message] : cases) {
    EXPECT_EQ(Refusal(arguments), message) << ::testing::PrintToString(arguments);
  }
  // The lower bound is inclusive: 0.001 is taken while 0.0009 is refused above.
  EXPECT_EQ(ParseCommandLine({"--sandbox", "--stall-timeout", "0.001", "k"}).stallTimeoutSeconds,
            0.001);
  // The OPTION=VALUE form is read the same as a value given as the next argument.
  EXPECT_EQ(ParseCommandLine({"--sandbox", "--scope=taobao", "k"}).scope, 1);
  const CollectorOptions paced = ParseCommandLine(
      {"--sandbox", "--interval", "250", "--retries", "0", "--retry-wait", "0.5", "k"});
  EXPECT_EQ(paced.intervalMs, 250);
  EXPECT_EQ(paced.retries, 0);
  EXPECT_EQ(paced.retryWaitSeconds, 0.5);
  const CollectorOptions plain = ParseCommandLine({"--sandbox", "k"});
  // When none of the pacing options is given, interval, retries and retry wait all stay zero.
  EXPECT_FALSE(plain.intervalMs || plain.retries || plain.retryWaitSeconds);
}

// Numbers past what a number can hold, or no numbers at all: the program refuses them before
// any request, in one line naming the option.
TEST(CollectorOptions, NoNumberAbortsTheProgram) {
  // 400 nines overflow every integer type and even a double. The tiny value underflows a double to
  // zero, 1e999 overflows, nan and inf are spellings a float parser may accept, and -0 is a
  // negative zero.
  const std::string digits(400, '9');
  const std::string tiny = "0." + std::string(400, '0') + "1";
  std::vector<std::pair<std::string, std::string>> cases;
  // Every option is crossed with every value: ten options by six values make 60 runs.
  for (const char* option :
       {"--min-price", "--max-price", "--stall-timeout", "--min-rate", "--min-sales", "--pages",
        "--shop-level", "--interval", "--retries", "--retry-wait"}) {
    for (const std::string& value : {digits, tiny, std::string("1e999"), std::string("nan"),
                                     std::string("inf"), std::string("-0")}) {
      cases.push_back({option, value});
    }
  }
  for (const auto& [option, value] : cases) {
    // Each case spawns the real program instead of calling ParseCommandLine, so an abort or
    // uncaught exception shows as an exit code other than 2.
    testing::SpawnedProgram program(std::string(CORVANE_BINARY_DIR) + "/cli/corvane-cli",
                                    {"--sandbox", "--quiet", option, value, "k"});
    EXPECT_EQ(program.Wait(60s), 2) << option << " " << value.substr(0, 20);
    const std::string error = program.ErrorOutput(60s);
    // The one refusal line must start with the program name followed by the option itself,
    // whatever the value was.
    EXPECT_THAT(error, ::testing::StartsWith("corvane-cli: " + option + " ")) << error;
    // Exactly one line means no second message and no trace after the refusal.
    EXPECT_EQ(testing::LineCount(error), 1u) << error;
  }
}

}  // namespace
}  // namespace corvane::cli
