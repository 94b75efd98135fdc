// The built corvane-cli as a user runs it: signals, pipes, a full disk and a terminal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "cli/progress.h"
#include "platform/files.h"
#include "sim/sandbox_server.h"
#include "support/gate.h"
#include "support/loopback.h"
#include "support/spawned_program.h"
#include "support/temp_dir.h"
#include "support/wait.h"

namespace corvane::cli {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using testing::LineCount;
using testing::SpawnedProgram;

const std::string kProgram = std::string(CORVANE_BINARY_DIR) + "/cli/corvane-cli";
constexpr auto kBound = 60s;

std::string LastLine(const std::string& text) {
  const std::size_t end = text.find_last_not_of("\r\n");
  if (end == std::string::npos) return {};
  const std::size_t start = text.find_last_of('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1, end - start);
}

class CollectorProgramTest : public ::testing::Test {
 protected:
  // A slowed sandbox, so that a run of several pages is still going when a test acts.
  void SetUp() override {
    sandbox.SetFaults({.latencyMs = 150});
    sandbox.Start();
    session = sandbox.CreateSession();
  }
  std::vector<std::string> Args(std::vector<std::string> more) const {
    std::vector<std::string> args = {
        "--cookies",     session.cookies,     "--publisher-host", sandbox.PublisherHost(),
        "--program-dir", dir.Path().string(), "--filter="};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  std::string InDir(const char* name) const { return (dir.Path() / name).string(); }

  corvane::testing::TempDir dir;
  sim::SandboxServer sandbox;
  sim::SandboxServer::Session session;
};

// Rows reach the pipe page by page while the run goes; a signal then stops it, and every output
// holds exactly the rows collected so far.
TEST_F(CollectorProgramTest, RowsStreamAndASignalKeepsThem) {
  for (const auto& [signal, exitCode, name] :
       {std::tuple{SIGINT, 130, "SIGINT"}, std::tuple{SIGTERM, 143, "SIGTERM"}}) {
    const std::uint64_t before = sandbox.SearchRequestCount();
    SpawnedProgram program(kProgram, Args({"--pages", "3", "--csv", InDir("rows.csv"), "--links",
                                           InDir("links.txt"), "连衣裙", "T恤", "手机壳", "帽子"}));
    const std::optional<std::string> first = program.ReadLine(kBound);
    ASSERT_TRUE(first) << name;
    EXPECT_EQ(program.Wait(0ms), -1) << name << ": the run ended before its first row was seen";
    EXPECT_LT(sandbox.SearchRequestCount() - before, 12u) << name;

    program.Signal(signal);
    ASSERT_EQ(program.Wait(kBound), exitCode) << name;
    const std::size_t rows = 1 + LineCount(program.ReadRest(kBound));
    EXPECT_LT(sandbox.SearchRequestCount() - before, 12u) << name;
    EXPECT_EQ(LineCount(platform::ReadWholeFile(InDir("links.txt")).value_or("")), rows) << name;
    EXPECT_EQ(LineCount(platform::ReadWholeFile(InDir("rows.csv")).value_or("")), rows + 1) << name;
    const std::string err = program.ErrorOutput(kBound);
    EXPECT_THAT(err, HasSubstr("采集已停止！")) << name;
    EXPECT_THAT(LastLine(err), HasSubstr(std::string("stopped by ") + name)) << name;
  }
}

// A signal during the filter list's download ends the program at once, not after the
// download's time limit.
TEST_F(CollectorProgramTest, ASignalStopsTheFilterListDownload) {
  corvane::testing::Gate arrived, release;
  corvane::testing::LoopbackServer server;
  server.server().Get("/keywords/guolv.txt", [&](const httplib::Request&, httplib::Response& res) {
    arrived.Open();
    release.Wait(kBound);
    res.set_content("late", "text/plain");
  });
  server.Start();
  std::filesystem::create_directories(dir.Path() / "data");
  setenv("CORVANE_FILTER_LIST_URL", server.Url("/keywords/guolv.txt").c_str(), 1);
  std::vector<std::string> args = Args({"--fetch-filter-list", "连衣裙"});
  std::erase(args, "--filter=");
  SpawnedProgram program(kProgram, args);
  unsetenv("CORVANE_FILTER_LIST_URL");
  ASSERT_TRUE(arrived.Wait(kBound));
  const auto sent = std::chrono::steady_clock::now();
  program.Signal(SIGINT);
  EXPECT_EQ(program.Wait(kBound), 130);
  EXPECT_LT(std::chrono::steady_clock::now() - sent, 5s);
  release.Open();
  EXPECT_THAT(LastLine(program.ErrorOutput(kBound)),
              HasSubstr("stopped by SIGINT while downloading the filter keyword list"));
  EXPECT_EQ(sandbox.SearchRequestCount(), 0u);
}

// A collector still waiting for an input on standard input (a pipe left open) ends at once on a
// signal, before any request.
TEST_F(CollectorProgramTest, ASignalStopsTheReadingOfStandardInput) {
  const struct {
    const char* option;
    std::string given;  // written into the pipe, which then stays open
  } inputs[] = {{"--keywords-file", "连衣裙\n"},
                {"--cookie-file", "cookie2=x; "},
                {"--filter-file", "二手|"}};
  for (const auto& [signal, exitCode, name] :
       {std::tuple{SIGINT, 130, "SIGINT"}, std::tuple{SIGTERM, 143, "SIGTERM"}}) {
    for (const auto& input : inputs) {
      std::vector<std::string> args = {"--publisher-host", sandbox.PublisherHost(),
                                       "--program-dir",    dir.Path().string(),
                                       input.option,       "-"};
      if (std::string(input.option) != "--keywords-file") args.push_back("连衣裙");
      if (std::string(input.option) != "--cookie-file") {
        args.insert(args.end(), {"--cookies", session.cookies});
      }
      SpawnedProgram program(kProgram, args, {.standardInputPipe = true});
      ASSERT_EQ(write(program.InputFd(), input.given.data(), input.given.size()),
                static_cast<ssize_t>(input.given.size()));
      // Once the collector has taken what was written it is waiting for more.
      ASSERT_TRUE(corvane::testing::WaitUntil(
          [&] {
            int waiting = -1;
            return ioctl(program.InputFd(), FIONREAD, &waiting) == 0 && waiting == 0;
          },
          kBound));
      const auto sent = std::chrono::steady_clock::now();
      program.Signal(signal);
      EXPECT_EQ(program.Wait(kBound), exitCode) << name << " " << input.option;
      EXPECT_LT(std::chrono::steady_clock::now() - sent, 5s) << name << " " << input.option;
      EXPECT_THAT(LastLine(program.ErrorOutput(kBound)),
                  HasSubstr(std::string("stopped by ") + name + " while reading the inputs"))
          << input.option;
    }
  }
  EXPECT_EQ(sandbox.SearchRequestCount(), 0u);
}

// Input over its cap, or that never ends, is refused at once with exit 2, before any request.
TEST_F(CollectorProgramTest, InputOverItsCapIsRefusedAtOnce) {
  // Ten megabytes of well-formed cookies: no session's cookie text is that large.
  std::string cookies = session.cookies;
  for (int i = 0; cookies.size() < 10'000'000; ++i) cookies += "; c" + std::to_string(i) + "=v";
  ASSERT_TRUE(platform::WriteWholeFile(InDir("cookies.txt"), cookies));
  // The writer below meets the closed pipe once the collector has gone.
  struct sigaction ignore {
  }, before{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &before);
  const struct Case {
    const char* name;
    std::vector<std::string> args;
    testing::SpawnOptions spawn;
    const char* says;
  } cases[] = {
      {"keywords from /dev/zero on standard input",
       {"--cookies", session.cookies, "--keywords-file", "-"},
       {.standardInputFile = "/dev/zero"},
       "the keywords file from standard input is larger than 16 MiB"},
      {"a cookie file of 10 MB",
       {"--cookie-file", InDir("cookies.txt"), "连衣裙"},
       {},
       "cookies.txt\" is larger than 1 MiB"},
      {"a cookie file of /dev/zero",
       {"--cookie-file", "/dev/zero", "连衣裙"},
       {},
       "the cookie file \"/dev/zero\" is larger than 1 MiB"},
      {"filter keywords from a pipe that never ends",
       {"--cookies", session.cookies, "--filter-file", "-", "连衣裙"},
       {.standardInputPipe = true},
       "the filter file from standard input is larger than 16 MiB"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--publisher-host", sandbox.PublisherHost(), "--program-dir",
                                     dir.Path().string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SpawnedProgram program(kProgram, args, c.spawn);
    std::jthread writer;
    if (c.spawn.standardInputPipe) {
      writer = std::jthread([fd = program.InputFd()] {
        const std::string chunk(64 * 1024, 'a');
        while (write(fd, chunk.data(), chunk.size()) > 0) {
        }
      });
    }
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(program.Wait(kBound), 2) << c.name;
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s) << c.name;
    EXPECT_THAT(LastLine(program.ErrorOutput(kBound)), HasSubstr(c.says)) << c.name;
  }
  sigaction(SIGPIPE, &before, nullptr);
  EXPECT_EQ(sandbox.SearchRequestCount(), 0u);
}

TEST(CollectorProgram, HelpAndVersionGoToStandardOutput) {
  const struct {
    const char* argument;
    const char* output;
  } cases[] = {{"--help", "usage: corvane-cli [options] KEYWORD..."},
               {"-h", "141  standard output was closed"},
               {"--version", "corvane-cli 0."}};
  for (const auto& c : cases) {
    SpawnedProgram program(kProgram, {c.argument});
    EXPECT_THAT(program.ReadRest(kBound), HasSubstr(c.output)) << c.argument;
    EXPECT_EQ(program.Wait(kBound), 0) << c.argument;
    EXPECT_EQ(program.ErrorOutput(kBound), "") << c.argument;
  }
}

TEST_F(CollectorProgramTest, FullDiskOnStandardOutputExitsOne) {
  sandbox.SetFaults({});
  SpawnedProgram program(kProgram, Args({"--quiet", "--pages", "1", "连衣裙"}),
                         {.standardOutputFile = "/dev/full"});
  EXPECT_EQ(program.Wait(kBound), 1);
  EXPECT_THAT(LastLine(program.ErrorOutput(kBound)),
              HasSubstr("writing standard output failed: No space left on device"));
}

// As with "| head": the reader goes away, the run stops, nothing is reported as an error, and
// the files still get the rows.
TEST_F(CollectorProgramTest, ClosedPipeEndsQuietly) {
  SpawnedProgram program(
      kProgram, Args({"--pages", "3", "--links", InDir("links.txt"), "连衣裙", "T恤", "手机壳"}));
  ASSERT_TRUE(program.ReadLine(kBound));
  program.CloseOutput();
  EXPECT_EQ(program.Wait(kBound), 141);
  const std::string err = program.ErrorOutput(kBound);
  EXPECT_THAT(err, ::testing::Not(HasSubstr("corvane-cli:"))) << err;
  EXPECT_GE(LineCount(platform::ReadWholeFile(InDir("links.txt")).value_or("")), 1u);
  EXPECT_LT(sandbox.SearchRequestCount(), 9u);
}

// On a terminal, one line redrawn in place that fits its width, instead of the status texts.
TEST_F(CollectorProgramTest, ProgressLineOnATerminal) {
  sandbox.SetFaults({.latencyMs = 150});
  testing::SpawnOptions onTerminal;
  onTerminal.standardErrorOnTerminal = true;
  SpawnedProgram program(kProgram, Args({"--pages", "2", "连衣裙", "T恤"}), onTerminal);
  // (The line is redrawn at least every 100 ms; a keyword's two pages take 300 ms.)
  const std::string rows = program.ReadRest(kBound);
  ASSERT_EQ(program.Wait(kBound), 0);
  const std::string terminal = program.ErrorOutput(kBound);
  EXPECT_THAT(terminal, HasSubstr("\rkeyword 1/2 连衣裙 | page "));
  EXPECT_THAT(terminal, HasSubstr("\rkeyword 2/2 T恤 | page "));
  EXPECT_THAT(terminal, ::testing::Not(HasSubstr("正在采集")));
  EXPECT_THAT(LastLine(terminal),
              HasSubstr("corvane-cli: " + std::to_string(LineCount(rows)) + " rows, 4 pages"));
  std::size_t start = 0;
  while ((start = terminal.find("\rkeyword", start)) != std::string::npos) {
    const std::size_t end = terminal.find("\x1b[K", start);
    ASSERT_NE(end, std::string::npos);
    const std::string line = terminal.substr(start + 1, end - start - 1);
    EXPECT_LE(DisplayWidth(line), 79) << line;
    EXPECT_THAT(line, ::testing::ContainsRegex("[0-9]:[0-9][0-9]$")) << line;
    start = end;
  }
}

}  // namespace
}  // namespace corvane::cli
