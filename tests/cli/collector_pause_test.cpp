// The built corvane-cli when its run waits for a person: the session lapses or the platform
// asks for a check. With a cookie file it says where to go, waits until the file is saved
// anew and goes on with the same page; without one (or with --no-wait) it stops there and
// exits 4 or 5 with every output written; Ctrl-C during the wait stops it at once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/exit_codes.h"
#include "platform/files.h"
#include "sim/sandbox_server.h"
#include "support/sandbox_check.h"
#include "support/spawned_program.h"
#include "support/temp_dir.h"

namespace corvane::cli {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using testing::LineCount;
using testing::SpawnedProgram;

const std::string kProgram = std::string(CORVANE_BINARY_DIR) + "/cli/corvane-cli";
constexpr auto kBound = 60s;
const std::vector<std::string> kKeywords = {"连衣裙", "T恤", "手机壳"};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// The text after `marker` up to the next blank (or the end).
std::string WordAfter(const std::string& line, const std::string& marker) {
  const std::size_t start = line.find(marker);
  if (start == std::string::npos) return {};
  const std::size_t from = start + marker.size();
  return line.substr(from, line.find(' ', from) - from);
}

class CollectorPauseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox.Start();
    cleanRows = CleanRows();
    ASSERT_GT(LineCount(cleanRows), 100u);
  }

  std::string InDir(const char* name) const { return (dir.Path() / name).string(); }

  // The options of a run of the three keywords, three pages each, then `more`.
  std::vector<std::string> Args(std::vector<std::string> more) const {
    std::vector<std::string> args = {"--publisher-host",
                                     sandbox.PublisherHost(),
                                     "--program-dir",
                                     dir.Path().string(),
                                     "--filter=",
                                     "--pages",
                                     "3"};
    args.insert(args.end(), more.begin(), more.end());
    args.insert(args.end(), kKeywords.begin(), kKeywords.end());
    return args;
  }

  // The rows of an undisturbed run, as printed.
  std::string CleanRows() {
    const auto session = sandbox.CreateSession();
    SpawnedProgram program(kProgram, Args({"--cookies", session.cookies, "--quiet"}));
    std::string rows = program.ReadRest(kBound);
    EXPECT_EQ(program.Wait(kBound), kExitFinished);
    return rows;
  }

  // Once the run's first row is out, the sandbox's clock jumps past the session's lifetime:
  // the next search finds the session signed out.
  void LapseAfterFirstRow(SpawnedProgram& program, std::string& rows) {
    const std::optional<std::string> first = program.ReadLine(kBound);
    ASSERT_TRUE(first);
    rows += *first + "\n";
    clockAhead = 10min;
  }

  std::string PassCheck(const std::string& checkUrl) {
    return testing::PassSandboxCheck(sandbox, checkUrl);
  }

  // Reads stderr up to the next line that says the run paused (returned), or to its end.
  static std::optional<std::string> NextPause(SpawnedProgram& program, std::string& err) {
    while (const std::optional<std::string> line = program.ReadErrorLine(kBound)) {
      err += *line + "\n";
      if (line->starts_with("corvane-cli: paused at ")) return line;
    }
    return std::nullopt;
  }

  corvane::testing::TempDir dir;
  std::atomic<std::chrono::steady_clock::duration> clockAhead{};
  sim::SandboxServer sandbox{sim::SandboxOptions{
      .clock = [this] { return std::chrono::steady_clock::now() + clockAhead.load(); }}};
  std::string cleanRows;
};

// The person saves fresh cookies into the file at each pause: the run goes on with the same
// page and ends as an undisturbed run ends, every row once. A file saved again with the
// lapsed session pauses again at the same page.
TEST_F(CollectorPauseTest, ARunWaitsForTheCookieFileAndGoesOnWithTheSamePage) {
  struct Case {
    const char* name;
    sim::Faults faults;
    bool lapse;  // the session lapses after the first row
    std::string cause;
    // What the person saves at each pause (the pause's line given), in turn.
    std::vector<std::function<std::string(const std::string& pauseLine)>> saves;
  };
  std::string started;  // the cookies a case's run starts with
  const std::vector<Case> cases = {
      {"check",
       {.checkEvery = 4},
       false,
       "the platform asks for a check; pass it at http://" + sandbox.PublisherHost() +
           "/punish?x5secdata=",
       {[&](const std::string& line) {
         return started + "; " + PassCheck(WordAfter(line, "pass it at "));
       }}},
      {"lapsed session, its cookies saved again first",
       {.latencyMs = 150, .sessionLifetimeSeconds = 60},
       true,
       "the session is signed out; sign in again at http://" + sandbox.PublisherHost() + "/ ",
       {[&](const std::string&) { return started; },
        [&](const std::string&) { return sandbox.CreateSession().cookies + "\n"; }}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sandbox.SetFaults(c.faults);
    clockAhead = std::chrono::steady_clock::duration{};
    started = sandbox.CreateSession().cookies;
    const std::string file = InDir("cookies.txt");
    ASSERT_TRUE(platform::WriteWholeFile(file, started + "\n"));
    SpawnedProgram program(kProgram, Args({"--cookie-file", file}));
    std::string rows, err;
    if (c.lapse) LapseAfterFirstRow(program, rows);
    for (const auto& save : c.saves) {
      const std::optional<std::string> pause = NextPause(program, err);
      ASSERT_TRUE(pause) << err;
      EXPECT_THAT(*pause, HasSubstr(c.cause));
      EXPECT_THAT(*pause, HasSubstr("and save the new cookies to \"" + file + "\""));
      ASSERT_TRUE(platform::WriteWholeFile(file, save(*pause)));
    }
    rows += program.ReadRest(kBound);
    ASSERT_EQ(program.Wait(kBound), kExitFinished) << program.ErrorOutput(kBound);
    err += program.ErrorOutput(kBound);
    EXPECT_EQ(rows, cleanRows);
    std::size_t pauses = 0;
    for (std::size_t at = 0; (at = err.find("corvane-cli: paused at ", at)) != std::string::npos;
         ++at) {
      ++pauses;
    }
    EXPECT_EQ(pauses, c.saves.size()) << err;
    EXPECT_THAT(err, HasSubstr("全部关键词采集完成！\n"));
    EXPECT_THAT(err, HasSubstr(", 0 failed, " + std::to_string(c.saves.size()) + " pause"));
  }
}

// A save the collector cannot use is named, and the wait goes on for the next one.
TEST_F(CollectorPauseTest, ACookieFileItCannotUseIsNamedAndTheWaitGoesOn) {
  sandbox.SetFaults({.checkEvery = 4});
  const std::string cookies = sandbox.CreateSession().cookies;
  const std::string file = InDir("cookies.txt");
  ASSERT_TRUE(platform::WriteWholeFile(file, cookies));
  SpawnedProgram program(kProgram, Args({"--cookie-file", file}));
  std::string err;
  const std::optional<std::string> pause = NextPause(program, err);
  ASSERT_TRUE(pause) << err;
  ASSERT_TRUE(platform::WriteWholeFile(file, "cookie2=x; t=y\n"));
  std::optional<std::string> named;
  while ((named = program.ReadErrorLine(kBound)) && !named->starts_with("corvane-cli: ")) {
  }
  ASSERT_TRUE(named);
  EXPECT_EQ(*named,
            "corvane-cli: the session cookies hold no _tb_token_ entry; still waiting "
            "for fresh cookies in \"" +
                file + "\"");
  ASSERT_TRUE(platform::WriteWholeFile(
      file, cookies + "; " + PassCheck(WordAfter(*pause, "pass it at ")) + "\n"));
  EXPECT_EQ(program.ReadRest(kBound), cleanRows);
  EXPECT_EQ(program.Wait(kBound), kExitFinished);
}

// Without a file to wait for, the run stops at the paused page: every output holds the rows
// so far, and the exit status says what the person has to do.
TEST_F(CollectorPauseTest, WithoutAFileToWaitForTheRunStopsThereAndSaysWhy) {
  struct Case {
    const char* name;
    sim::Faults faults;
    bool lapse;
    std::vector<std::string> session;
    int exitCode;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"inline cookies, lapsed",
       {.latencyMs = 150, .sessionLifetimeSeconds = 60},
       true,
       {"--cookies", ""},
       kExitNotSignedIn,
       "the session is not signed in: the run stopped at keyword 1, page "},
      {"inline cookies, check",
       {.checkEvery = 4},
       false,
       {"--cookies", ""},
       kExitCheckRequired,
       "the platform asks for a check: the run stopped at keyword 2, page 1"},
      {"--no-wait, lapsed",
       {.latencyMs = 150, .sessionLifetimeSeconds = 60},
       true,
       {"--cookie-file", InDir("cookies.txt"), "--no-wait"},
       kExitNotSignedIn,
       "the session is not signed in"},
      {"--no-wait, check",
       {.checkEvery = 4},
       false,
       {"--cookie-file", InDir("cookies.txt"), "--no-wait"},
       kExitCheckRequired,
       "the platform asks for a check"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case on a session of its own: a check or a lapse stays with its session.
    const std::string cookies = sandbox.CreateSession().cookies;
    std::vector<std::string> session = c.session;
    if (session[0] == "--cookies") session[1] = cookies;
    ASSERT_TRUE(platform::WriteWholeFile(InDir("cookies.txt"), cookies));
    sandbox.SetFaults(c.faults);
    clockAhead = std::chrono::steady_clock::duration{};
    std::vector<std::string> more = {"--csv", InDir("rows.csv"), "--links", InDir("links.txt")};
    more.insert(more.end(), session.begin(), session.end());
    SpawnedProgram program(kProgram, Args(more));
    std::string rows;
    if (c.lapse) LapseAfterFirstRow(program, rows);
    rows += program.ReadRest(kBound);
    ASSERT_EQ(program.Wait(kBound), c.exitCode);
    const std::string err = program.ErrorOutput(kBound);
    EXPECT_THAT(err, HasSubstr("corvane-cli: paused at "));
    EXPECT_THAT(err, ::testing::Not(HasSubstr("and save the new cookies")));
    EXPECT_THAT(err, HasSubstr(c.says));
    EXPECT_THAT(err, HasSubstr("corvane-cli: stopped: "));
    // The rows so far: those of the undisturbed run's first pages.
    ASSERT_GT(LineCount(rows), 0u);
    EXPECT_TRUE(cleanRows.starts_with(rows));
    EXPECT_EQ(LineCount(platform::ReadWholeFile(InDir("rows.csv")).value_or("")),
              LineCount(rows) + 1);
    EXPECT_EQ(LineCount(platform::ReadWholeFile(InDir("links.txt")).value_or("")), LineCount(rows));
  }
}

// The conversion after the run meets the check halfway, or its session lapses. With a cookie
// file it says where to go, waits for the file saved anew and goes on with the same item,
// every row converted once; without one (or with --no-wait) it stops there, the rows
// converted so far kept, and exits 5.
TEST_F(CollectorPauseTest, AConversionWaitsForTheCookieFileOrStopsThere) {
  const struct {
    const char* name;
    bool inlineCookies;
    bool noWait;
    bool lapse = false;  // the session lapses once the run has ended, rather than a check
  } cases[] = {
      {"cookie file", false, false},
      {"inline cookies", true, false},
      {"--no-wait", false, true},
      {"lapsed session, cookie file", false, false, true},
  };
  const auto promoting = [this](std::vector<std::string> more) {
    more.insert(more.begin(), {"--pid", sandbox.AdZonePids("sandbox").at(0), "--promote",
                               "--columns", "promotionLink"});
    return Args(more);
  };
  // An undisturbed conversion: the rows with their links (some items have none). Its searches
  // count towards a session's check before its conversions do.
  const std::uint64_t searchesBefore = sandbox.SearchRequestCount();
  SpawnedProgram clean(kProgram,
                       promoting({"--cookies", sandbox.CreateSession().cookies, "--quiet"}));
  const std::vector<std::string> cleanLines = Lines(clean.ReadRest(kBound));
  const int cleanExit = clean.Wait(kBound);
  const auto searches = static_cast<int>(sandbox.SearchRequestCount() - searchesBefore);
  const int rows = static_cast<int>(LineCount(cleanRows));
  ASSERT_EQ(static_cast<int>(cleanLines.size()), rows);
  const int failAt = rows / 2;  // the conversion that meets the check (1-based)
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The round after the passed check is too short to meet another.
    sandbox.SetFaults(c.lapse ? sim::Faults{.latencyMs = 30, .sessionLifetimeSeconds = 60}
                              : sim::Faults{.checkEvery = searches + failAt});
    clockAhead = std::chrono::steady_clock::duration{};
    const std::string started = sandbox.CreateSession().cookies;
    const std::string file = InDir("cookies.txt");
    ASSERT_TRUE(platform::WriteWholeFile(file, started + "\n"));
    std::vector<std::string> more = {c.inlineCookies ? "--cookies" : "--cookie-file",
                                     c.inlineCookies ? started : file};
    if (c.noWait) more.push_back("--no-wait");
    const std::uint64_t conversionsBefore = sandbox.PromotionRequestCount();
    SpawnedProgram program(kProgram, promoting(more));
    std::string err;
    if (c.lapse) {
      // The conversions begin once the run's last status line is out.
      while (const std::optional<std::string> line = program.ReadErrorLine(kBound)) {
        err += *line + "\n";
        if (line->find("全部关键词采集完成") != std::string::npos) break;
      }
      clockAhead = 10min;
    }
    const std::optional<std::string> pause = NextPause(program, err);
    ASSERT_TRUE(pause) << err;
    if (c.lapse) {
      // The row it pauses at depends on whether the next request was on its way.
      EXPECT_THAT(*pause, HasSubstr(" of " + std::to_string(rows) + " to convert (item "));
      EXPECT_THAT(*pause, HasSubstr("the session is signed out; sign in again at http://" +
                                    sandbox.PublisherHost() + "/ "));
    } else {
      EXPECT_THAT(*pause, HasSubstr("corvane-cli: paused at row " + std::to_string(failAt) +
                                    " of " + std::to_string(rows) + " to convert (item "));
      EXPECT_THAT(*pause, HasSubstr("the platform asks for a check; pass it at http://" +
                                    sandbox.PublisherHost() + "/punish?x5secdata="));
    }
    const bool waits = !c.inlineCookies && !c.noWait;
    EXPECT_EQ(pause->find("and save the new cookies to \"" + file + "\"") != std::string::npos,
              waits);
    if (waits) {
      ASSERT_TRUE(platform::WriteWholeFile(
          file, c.lapse ? sandbox.CreateSession().cookies + "\n"
                        : started + "; " + PassCheck(WordAfter(*pause, "pass it at ")) + "\n"));
    }
    const std::vector<std::string> printed = Lines(program.ReadRest(kBound));
    ASSERT_EQ(program.Wait(kBound), waits ? cleanExit : kExitCheckRequired)
        << program.ErrorOutput(kBound);
    err += program.ErrorOutput(kBound);
    EXPECT_EQ(err.find("corvane-cli: paused at "), err.rfind("corvane-cli: paused at ")) << err;
    const std::uint64_t conversions = sandbox.PromotionRequestCount() - conversionsBefore;
    if (waits) {
      // Every row once, the one that met the check twice.
      EXPECT_EQ(printed, cleanLines);
      EXPECT_EQ(conversions, static_cast<std::uint64_t>(rows) + 1);
    } else {
      // Every row printed; those before the check with their links, the others without.
      ASSERT_EQ(printed.size(), cleanLines.size());
      for (std::size_t row = 0; row < printed.size(); ++row) {
        const std::string& line = cleanLines[row];
        EXPECT_EQ(printed[row],
                  static_cast<int>(row) < failAt - 1 ? line : line.substr(0, line.rfind('\t') + 1))
            << "row " << row;
      }
      EXPECT_EQ(conversions, static_cast<std::uint64_t>(failAt));
      EXPECT_THAT(err, HasSubstr("the platform wants a check passed in a browser"));
    }
  }
}

// Ctrl-C while the run waits for the file ends the collector at once, with every row so far
// in its outputs.
TEST_F(CollectorPauseTest, CtrlCDuringTheWaitStopsAtOnceKeepingTheRows) {
  sandbox.SetFaults({.checkEvery = 4});
  const std::string file = InDir("cookies.txt");
  ASSERT_TRUE(platform::WriteWholeFile(file, sandbox.CreateSession().cookies));
  SpawnedProgram program(kProgram, Args({"--cookie-file", file, "--csv", InDir("rows.csv")}));
  std::string err;
  ASSERT_TRUE(NextPause(program, err)) << err;
  const auto sent = std::chrono::steady_clock::now();
  program.Signal(SIGINT);
  // Stopped once its last line is out: the outputs are written by then.
  std::optional<std::string> line;
  while ((line = program.ReadErrorLine(kBound)) && line->find("stopped by SIGINT") == line->npos) {
  }
  const auto took = std::chrono::steady_clock::now() - sent;
  ASSERT_TRUE(line);
  EXPECT_LT(took, 200ms);
  ::testing::Test::RecordProperty(
      "stop_ms",
      std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
  ASSERT_EQ(program.Wait(kBound), 130);
  const std::string rows = program.ReadRest(kBound);
  EXPECT_TRUE(cleanRows.starts_with(rows));
  EXPECT_EQ(LineCount(rows), 120u);  // the first keyword's three pages
  EXPECT_EQ(LineCount(platform::ReadWholeFile(InDir("rows.csv")).value_or("")),
            LineCount(rows) + 1);
}

}  // namespace
}  // namespace corvane::cli
