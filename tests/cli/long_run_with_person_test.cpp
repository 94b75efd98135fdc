// A long collector run on the standalone sandbox (corvane-sim) whose sessions lapse and meet
// checks, with a person at hand who reads the pause line, passes the check or fetches a fresh
// session, and saves the cookie file: 50 keywords of 3 pages end with every row of an
// undisturbed run exactly once and the run's own end text.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <signal.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/exit_codes.h"
#include "platform/files.h"
#include "support/spawned_program.h"
#include "support/temp_dir.h"

namespace corvane::cli {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using testing::LineCount;
using testing::SpawnedProgram;

const std::string kCollector = std::string(CORVANE_BINARY_DIR) + "/cli/corvane-cli";
const std::string kSandbox = std::string(CORVANE_BINARY_DIR) + "/sim/corvane-sim";
constexpr auto kBound = 60s;
constexpr int kLifetimeSeconds = 2;

std::string Between(const std::string& text, const std::string& before, const std::string& after) {
  const std::size_t start = text.find(before);
  if (start == std::string::npos) return {};
  const std::size_t from = start + before.size();
  return text.substr(from, text.find(after, from) - from);
}

TEST(LongRunWithPerson, FiftyKeywordsMeetALapseAndChecksAndEndWithEveryRowOnce) {
  corvane::testing::TempDir dir;
  const auto in = [&](const char* name) { return (dir.Path() / name).string(); };
  std::string keywords;
  for (int i = 1; i <= 50; ++i) keywords += "关键词" + std::to_string(i) + "\n";
  ASSERT_TRUE(platform::WriteWholeFile(in("keywords.txt"), keywords));
  const std::vector<std::string> common = {
      "--keywords-file", in("keywords.txt"), "--pages",          "3",
      "--filter=",       "--program-dir",    dir.Path().string()};
  // The rows go to a file: a person who reads stderr is not there to drain a pipe.
  const auto collect = [&](std::vector<std::string> args, const char* rowsFile) {
    std::ofstream(in(rowsFile)).flush();
    args.insert(args.end(), common.begin(), common.end());
    return std::make_unique<SpawnedProgram>(
        kCollector, args, corvane::testing::SpawnOptions{.standardOutputFile = in(rowsFile)});
  };

  // The same catalogue undisturbed, on the collector's built-in sandbox.
  {
    const auto clean = collect({"--sandbox", "--quiet"}, "clean.tsv");
    ASSERT_EQ(clean->Wait(kBound), kExitFinished);
  }
  const std::string cleanRows = platform::ReadWholeFile(in("clean.tsv")).value_or("");
  ASSERT_GT(LineCount(cleanRows), 1000u);

  SpawnedProgram sandbox(kSandbox,
                         {"--port", "0", "--session-file", in("cookies.txt"), "--session-lifetime",
                          std::to_string(kLifetimeSeconds), "--check-every", "40"});
  const std::optional<std::string> served = sandbox.ReadLine(kBound);
  ASSERT_TRUE(served && sandbox.ReadLine(kBound));  // the session file is written by then
  const std::string port = Between(*served, "pub.sandbox.localhost:", " ");
  const std::string publisher = "pub.sandbox.localhost:" + port;
  httplib::Client person("127.0.0.1", std::stoi(port));
  const std::string firstCookies = platform::ReadWholeFile(in("cookies.txt")).value_or("");

  const auto started = std::chrono::steady_clock::now();
  const auto run =
      collect({"--cookie-file", in("cookies.txt"), "--publisher-host", publisher}, "rows.tsv");
  int checks = 0, lapses = 0;
  std::string err;
  while (const std::optional<std::string> line = run->ReadErrorLine(kBound)) {
    err += *line + "\n";
    if (!line->starts_with("corvane-cli: paused at ")) continue;
    if (line->find("the session is signed out") != std::string::npos) {
      ++lapses;
      // Signing in again: the sandbox's stand-in for the browser and its cookies.
      const httplib::Result fresh = person.Get("/sandbox/session", {{"Host", publisher}});
      ASSERT_TRUE(fresh && fresh->status == 200);
      ASSERT_TRUE(platform::WriteWholeFile(in("cookies.txt"), fresh->body));
      continue;
    }
    ASSERT_THAT(*line, HasSubstr("the platform asks for a check"));
    if (++checks == 1) {
      // The person takes longer than the session's lifetime over the first check: the
      // session lapses meanwhile, and the run meets that next.
      std::this_thread::sleep_for(std::chrono::seconds(kLifetimeSeconds) + 500ms);
    }
    const std::string data = Between(*line, "x5secdata=", " ");
    const httplib::Result passed = person.Post(
        "/punish", {{"Host", publisher}}, "x5secdata=" + data, "application/x-www-form-urlencoded");
    ASSERT_TRUE(passed && passed->status == 200);
    // The file's cookies with the new x5sec in place of an earlier check's.
    const std::string x5sec = passed->get_header_value("Set-Cookie");
    std::string cookies;
    std::istringstream file(platform::ReadWholeFile(in("cookies.txt")).value_or(""));
    for (std::string entry; std::getline(file, entry, ';');) {
      entry.erase(0, entry.find_first_not_of(" \n"));
      entry.erase(entry.find_last_not_of(" \n") + 1);
      if (!entry.empty() && !entry.starts_with("x5sec=")) cookies += entry + "; ";
    }
    ASSERT_TRUE(platform::WriteWholeFile(in("cookies.txt"),
                                         cookies + x5sec.substr(0, x5sec.find(';')) + "\n"));
  }
  ASSERT_EQ(run->Wait(kBound), kExitFinished) << err;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  sandbox.Signal(SIGTERM);
  EXPECT_EQ(sandbox.Wait(kBound), 0);

  const std::string rows = platform::ReadWholeFile(in("rows.tsv")).value_or("");
  EXPECT_EQ(rows, cleanRows);
  EXPECT_THAT(err, HasSubstr("全部关键词采集完成！\n"));
  EXPECT_GE(checks, 2);
  EXPECT_GE(lapses, 1);
  EXPECT_NE(platform::ReadWholeFile(in("cookies.txt")).value_or(""), firstCookies);
  const std::string summary = err.substr(err.rfind("corvane-cli: "));
  EXPECT_THAT(summary, HasSubstr(", 0 failed, " + std::to_string(checks + lapses) + " pauses, "));

  // The figures, for the record: the searches are the pages and one more for each pause.
  const int pages = std::stoi(Between(summary, " rows, ", " pages"));
  std::cout << "long run: " << LineCount(rows) << " rows, " << pages << " pages, " << checks
            << " checks, " << lapses << " lapses, " << pages + checks + lapses << " searches, "
            << seconds << " s\n";
  ::testing::Test::RecordProperty("rows", static_cast<int>(LineCount(rows)));
  ::testing::Test::RecordProperty("pauses", checks + lapses);
}

}  // namespace
}  // namespace corvane::cli
