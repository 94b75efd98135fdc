// corvane-sim's command line: the parser's table, and the built program run as a child.
#include "sim/command_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "sim/sandbox_server.h"
#include "support/spawned_program.h"
#include "support/temp_dir.h"
#include "support/text_pattern.h"

namespace corvane::sim {
namespace {

using namespace std::chrono_literals;
using corvane::testing::MatchesPattern;
using corvane::testing::SpawnedProgram;

// The text of `line` between `before` and the next `after` (or the line's end); empty when
// `before` is not there.
std::string Between(const std::string& line, const std::string& before, const std::string& after) {
  // For example, Between("a:80 b", "a:", " ") gives "80".
  const auto start = line.find(before);
  if (start == std::string::npos) return {};
  const auto from = start + before.size();
  // When `after` is missing, find returns npos, and substr clamps the oversized length to the rest
  // of the line.
  return line.substr(from, line.find(after, from) - from);
}

// The path is joined at compile time from the build directory macro.
const std::string kProgram = CORVANE_BINARY_DIR "/sim/corvane-sim";

// Mixes "--opt value" and "--opt=value" forms. It also repeats --fault-keyword, whose values
// accumulate in order.
TEST(CommandLine, ReadsOptionsInBothForms) {
  const auto parsed = ParseCommandLine({"--port",
                                        "8080",
                                        "--latency=250",
                                        "--fail-status",
                                        "503",
                                        "--reset",
                                        "--truncate",
                                        "--non-json",
                                        "--huge-body",
                                        "8",
                                        "--fault-every=4",
                                        "--threads",
                                        "4",
                                        "--redirect-loop",
                                        "--drip",
                                        "5",
                                        "--silent",
                                        "--cookies=many",
                                        "--fault-keyword",
                                        "T恤",
                                        "--fault-keyword=abc",
                                        "--session-lifetime",
                                        "1800",
                                        "--check-every=30",
                                        "--busy-every",
                                        "7",
                                        "--new-items=12"});
  // On refusal the variant holds the message instead, which is printed as the reason.
  ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed)) << std::get<std::string>(parsed);
  const CommandLine& line = std::get<CommandLine>(parsed);
  EXPECT_EQ(line.options.port, 8080);
  EXPECT_EQ(line.options.threads, 4);
  // --huge-body is read in megabytes: 8 becomes 8 << 20, or 8388608 bytes.
  const Faults expected{.latencyMs = 250,
                        .resetConnection = true,
                        .failStatus = 503,
                        .nonJsonBody = true,
                        .truncateBody = true,
                        .hugeBodyBytes = 8u << 20,
                        .redirectLoop = true,
                        .dripDelayMs = 5,
                        .silent = true,
                        .cookies = CookieFault::kMany,
                        .faultEvery = 4,
                        .keywords = {"T恤", "abc"},
                        .sessionLifetimeSeconds = 1800,
                        .checkEvery = 30,
                        .busyEvery = 7,
                        .newItems = 12};
  EXPECT_EQ(line.options.faults, expected);
  EXPECT_FALSE(line.help);

  // No arguments give port 0 and default faults.
  const auto none = ParseCommandLine({});
  ASSERT_TRUE(std::holds_alternative<CommandLine>(none));
  EXPECT_EQ(std::get<CommandLine>(none).options.port, 0);
  EXPECT_EQ(std::get<CommandLine>(none).options.faults, Faults{});
}

// The same bad lists feed both the parser test and the child-process test. They cover missing
// values, non-numbers, out-of-range or overflowing numbers, trailing text, values given to
// switches, unknown kinds, unknown options, a bare positional argument, and "--", which is not
// taken as an end of options.
const std::vector<std::vector<std::string>> kBadOptions = {
    {"--port"},
    {"--port", "abc"},
    {"--port", "70000"},
    {"--port", "-1"},
    {"--port", "12x"},
    {"--port", "99999999999999999999999"},
    {"--latency", ""},
    {"--fail-status", "200"},
    {"--fault-every", "0"},
    {"--reset=1"},
    {"--drip", "0"},
    {"--cookies", "some"},
    {"--fault-keyword="},
    {"--silent=yes"},
    {"--session-file"},
    {"--session-file="},
    {"--bogus"},
    {"8080"},
    {"--version=2"},
    {"--huge-body", "1025"},
    {"--session-lifetime", "0"},
    {"--check-every", "-3"},
    {"--busy-every", "1.5"},
    {"--new-items", "0"},
    {"--", "--port", "1"},
};

TEST(CommandLine, RejectsBadOptionsWithAMessage) {
  for (const auto& args : kBadOptions) {
    const auto parsed = ParseCommandLine(args);
    // Prints only the first argument, which is enough to tell the cases apart.
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << args[0];
    EXPECT_FALSE(std::get<std::string>(parsed).empty());
  }
}

TEST(CommandLine, RefusalsSayWhatIsWrongWithWhichOption) {
  // Exact wording: the option, its allowed range or kinds, and the refused text in quotes.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--port"}, "--port needs a value"},
      {{"--port", "70000"}, "--port takes a whole number from 0 to 65535, not \"70000\""},
      {{"--huge-body=0"}, "--huge-body takes a whole number from 1 to 1024, not \"0\""},
      {{"--reset=1"}, "--reset takes no value"},
      {{"--cookies", "some"},
       "--cookies takes no-attributes, deleted, huge-value or many, not \"some\""},
      {{"--fault-keyword="}, "--fault-keyword needs a keyword"},
      {{"--session-file="}, "--session-file needs a file name"},
      {{"--bogus=1"}, "unknown option \"--bogus=1\" (see --help)"},
      {{"8080"}, "unknown option \"8080\" (see --help)"},
  };
  for (const auto& [args, message] : cases) {
    const auto parsed = ParseCommandLine(args);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << args[0];
    EXPECT_EQ(std::get<std::string>(parsed), message);
  }
}

// The help is made from the switch table; its layout is the one users know.
TEST(CommandLine, UsageListsEveryOptionInItsColumn) {
  // Compared byte for byte, so a change to any option's help line or column changes this text.
  EXPECT_EQ(UsageText(),
            "usage: corvane-sim [options]\n"
            "Serves the sandbox affiliate platform on 127.0.0.1 until SIGINT or SIGTERM.\n"
            "At start it signs in one session and prints a corvane-cli command line that uses it;\n"
            "GET /sandbox/session on the publisher host answers a fresh session's cookie text.\n"
            "  --port N           port to listen on (0, the default: a free port)\n"
            "  --threads N        connections served at once (default 512)\n"
            "  --latency MS       delay every search answer by MS milliseconds\n"
            "  --fail-status CODE answer searches with HTTP status CODE (400..599)\n"
            "  --reset            close search connections without an answer\n"
            "  --truncate         send only half of every search answer\n"
            "  --non-json         answer searches with an HTML page\n"
            "  --huge-body MB     make search answers at least MB megabytes\n"
            "  --redirect-loop    redirect searches to themselves, for ever\n"
            "  --drip MS          send search answers 1 KB at a time, MS milliseconds apart\n"
            "  --silent           accept search connections and never answer them\n"
            "  --cookies KIND     add unusual Set-Cookie lines to search answers: no-attributes,\n"
            "                     deleted, huge-value (4 KB) or many (100 cookies)\n"
            "  --fault-every N    apply the faults above to every Nth search only\n"
            "  --fault-keyword K  apply the faults (the latency too) only to searches for K;\n"
            "                     may be given several times\n"
            "  --session-lifetime SECONDS\n"
            "                     sign a session out once it went unused for SECONDS (searches\n"
            "                     and /common/getUnionPubContextInfo.json renew it)\n"
            "  --check-every N    from a session's Nth search on, answer its searches with a\n"
            "                     check (rgv587_flag) until its page is passed; then again\n"
            "                     N searches later\n"
            "  --busy-every N     answer every Nth search with 429 and Retry-After: 1\n"
            "  --new-items N      give every keyword N items more, as after the catalogue changed\n"
            "                     (the other items stay as they are)\n"
            "  --session-file F   write the cookie text of a signed-in session to F\n"
            "  --help             show this text\n"
            "  --version          the program's version\n");
}

// Each bad list, run as the real program, must exit with status 2 and one stderr line prefixed
// with the program name.
TEST(CorvaneSim, BadOptionsExitWithStatus2AndOneLine) {
  for (const auto& args : kBadOptions) {
    SpawnedProgram child(kProgram, args);
    EXPECT_EQ(child.Wait(30s), 2) << args[0];
    const std::string error = child.ErrorOutput(30s);
    EXPECT_THAT(error, ::testing::StartsWith("corvane-sim: ")) << args[0];
    EXPECT_EQ(testing::LineCount(error), 1u) << error;
  }
}

TEST(CorvaneSim, ServesUntilTerminated) {
  // Port 0 lets the program choose a free port, which is then read back from its first output
  // line.
  SpawnedProgram child(kProgram, {"--port", "0"});
  const std::optional<std::string> line = child.ReadLine(30s);
  ASSERT_TRUE(line);
  // The port is cut between the publisher host's colon and the next space.
  const std::string portText = Between(*line, "pub.sandbox.localhost:", " ");
  ASSERT_TRUE(MatchesPattern(portText, "#*")) << *line;
  EXPECT_EQ(*line, "corvane-sim: publisher http://pub.sandbox.localhost:" + portText +
                       " login http://login.sandbox.localhost:" + portText +
                       "/member/login.jhtml filter-list http://www.sandbox.localhost:" + portText +
                       "/keywords/guolv.txt");
  const int port = std::stoi(portText);

  httplib::Client client("127.0.0.1", port);
  // A search without session cookies is answered with NOT_LOGIN, which shows the server is up.
  const httplib::Result result = client.Get("/items/search.json?q=abc&_tb_token_=x",
                                            {{"Host", "pub.sandbox.localhost:" + portText}});
  ASSERT_TRUE(result);
  EXPECT_THAT(result->body, ::testing::HasSubstr("\"NOT_LOGIN\""));

  // SIGTERM ends serving, and the program exits with status 0.
  child.Signal(SIGTERM);
  EXPECT_EQ(child.Wait(30s), 0);
}

// The session it signs in at start works as printed and as written to --session-file.
TEST(CorvaneSim, HandsOutASignedInSession) {
  corvane::testing::TempDir dir;
  const std::string file = (dir.Path() / "session.txt").string();
  SpawnedProgram child(kProgram, {"--session-file", file});
  // The first line lists the addresses, and the second is the collector command.
  const std::optional<std::string> first = child.ReadLine(30s);
  const std::optional<std::string> command = child.ReadLine(30s);
  ASSERT_TRUE(first && command);
  // The program as it was started (a path ending in "/", or none), then its options.
  ASSERT_TRUE(MatchesPattern(*command,
                             "*corvane-cli --publisher-host pub.sandbox.localhost:#* "
                             "--cookies 'cookie2=*; _tb_token_=*' *"))
      << *command;
  // A keyword follows the cookies, so the line runs as pasted.
  EXPECT_NE(command->substr(command->rfind("' ") + 2), "") << *command;
  // Whatever precedes corvane-cli is the program's directory prefix.
  const std::string program = command->substr(0, command->find("corvane-cli"));
  EXPECT_TRUE(program.empty() || program.ends_with('/')) << *command;
  const std::string port = Between(*command, "pub.sandbox.localhost:", " ");
  const std::string cookies = Between(*command, "--cookies '", "'");
  // The token is last in the quoted cookies, so no ";" follows it and Between takes the rest:
  // "cookie2=x; _tb_token_=y" gives "y".
  const std::string token = Between(cookies, "_tb_token_=", ";");
  ASSERT_TRUE(MatchesPattern(port, "#*")) << *command;
  ASSERT_FALSE(token.empty()) << *command;
  // The session file holds exactly the printed cookie text plus a newline.
  EXPECT_EQ(platform::ReadWholeFile(file), cookies + "\n");

  httplib::Client client("127.0.0.1", std::stoi(port));
  const httplib::Result result =
      client.Get("/items/search.json?q=abc&_tb_token_=" + token,
                 {{"Host", "pub.sandbox.localhost:" + port}, {"Cookie", cookies}});
  ASSERT_TRUE(result);
  EXPECT_THAT(result->body, ::testing::HasSubstr("\"status\":\"OK\""));

  // How to renew the file once its session lapsed: a fresh session's cookie text.
  const std::optional<std::string> renew = child.ReadLine(30s);
  ASSERT_TRUE(renew);
  EXPECT_EQ(*renew,
            "corvane-sim: fresh cookies for the session file: curl -s http://"
            "pub.sandbox.localhost:" +
                port + "/sandbox/session > '" + file + "'");
  const httplib::Result fresh =
      client.Get("/sandbox/session", {{"Host", "pub.sandbox.localhost:" + port}});
  ASSERT_TRUE(fresh);
  EXPECT_TRUE(MatchesPattern(fresh->body, "cookie2=*; _tb_token_=*; t=*\n")) << fresh->body;
  // The handed-out session must differ from the one signed in at start.
  EXPECT_NE(fresh->body, cookies + "\n");
  child.Signal(SIGTERM);
  EXPECT_EQ(child.Wait(30s), 0);
}

// The printed collector command line, pasted into a shell as it stands, collects.
TEST(CorvaneSim, ThePrintedCommandRunsAsPasted) {
  corvane::testing::TempDir dir;
  SpawnedProgram sandbox(kProgram, {});
  ASSERT_TRUE(sandbox.ReadLine(30s));
  const std::optional<std::string> command = sandbox.ReadLine(30s);
  ASSERT_TRUE(command);
  // The program directory from the environment keeps the keyword record out of the build tree.
  SpawnedProgram pasted("/usr/bin/env",
                        {"CORVANE_PROGRAM_DIR=" + dir.Path().string(), "/bin/sh", "-c", *command});
  const std::string rows = pasted.ReadRest(60s);
  EXPECT_EQ(pasted.Wait(60s), 0) << *command << "\n" << pasted.ErrorOutput(30s);
  // Collected rows begin with "1" and a tab.
  EXPECT_THAT(rows, ::testing::StartsWith("1\t"));
  sandbox.Signal(SIGTERM);
  EXPECT_EQ(sandbox.Wait(30s), 0);
}

TEST(CorvaneSim, PortInUseIsReported) {
  // A first server holds a port; a second server on the same port must throw from Start.
  SandboxServer taken;
  taken.Start();
  SandboxServer second(SandboxOptions{.port = taken.Port()});
  EXPECT_THROW(second.Start(), std::runtime_error);

  // The program itself, given that taken port, exits with status 1 and names the address it could
  // not listen on.
  SpawnedProgram child(kProgram, {"--port", std::to_string(taken.Port())});
  EXPECT_EQ(child.Wait(30s), 1);
  EXPECT_THAT(child.ErrorOutput(30s), ::testing::HasSubstr("cannot listen on 127.0.0.1:"));
}

TEST(CorvaneSim, HelpAndVersionGoToStandardOutput) {
  // --help and --version both print to standard output and exit 0.
  for (const auto& [option, expected] :
       {std::pair{"--help", "usage: corvane-sim"}, std::pair{"--version", "corvane-sim 0."}}) {
    SpawnedProgram child(kProgram, {option});
    const std::optional<std::string> first = child.ReadLine(30s);
    ASSERT_TRUE(first) << option;
    EXPECT_THAT(*first, ::testing::StartsWith(expected));
    EXPECT_EQ(child.Wait(30s), 0) << option;
  }
}

}  // namespace
}  // namespace corvane::sim
