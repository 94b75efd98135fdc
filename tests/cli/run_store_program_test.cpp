// The built corvane-cli with its run store, as a user meets it: a run killed at any moment and
// continued with --resume prints exactly the rows of an uninterrupted run, --new-only and
// --history work across runs, and a store it cannot use costs no row.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "sim/sandbox_server.h"
#include "support/spawned_program.h"
#include "support/temp_dir.h"
#include "support/wait.h"

namespace corvane::cli {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using testing::SpawnedProgram;

const std::string kProgram = std::string(CORVANE_BINARY_DIR) + "/cli/corvane-cli";
constexpr auto kBound = 60s;
// Five pages: two of each of the first two keywords, one of the third.
const std::vector<std::string> kRun = {"--pages", "2", "连衣裙", "T恤", "手机壳"};

std::string FileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// An environment variable set for the programs spawned while it lives.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (!value.empty()) setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() { unsetenv(name_); }

 private:
  const char* name_;
};

struct Finished {
  int status;
  std::string out, err;
};

class RunStoreProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox.Start();
    session = sandbox.CreateSession();
  }
  std::vector<std::string> Args(const fs::path& programDir, std::vector<std::string> more) const {
    std::vector<std::string> args = {"--cookies",        session.cookies,
                                     "--publisher-host", sandbox.PublisherHost(),
                                     "--program-dir",    programDir.string()};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  Finished Run(const fs::path& programDir, std::vector<std::string> more) {
    SpawnedProgram program(kProgram, Args(programDir, std::move(more)));
    Finished finished;
    finished.out = program.ReadRest(kBound);
    finished.err = program.ErrorOutput(kBound);
    finished.status = program.Wait(kBound);
    return finished;
  }
  // The rows of the run uninterrupted, without a store.
  const std::string& Reference() {
    if (reference_.empty()) {
      testing::TempDir other;
      const Finished whole = Run(other.Path(), [] {
        auto args = kRun;
        args.push_back("--no-store");
        return args;
      }());
      EXPECT_EQ(whole.status, 0) << whole.err;
      EXPECT_FALSE(fs::exists(other.Path() / "data")) << "--no-store made no store";
      reference_ = whole.out;
    }
    return reference_;
  }

  testing::TempDir dir;
  sim::SandboxServer sandbox;
  sim::SandboxServer::Session session;

 private:
  std::string reference_;
};

TEST_F(RunStoreProgramTest, ARunKilledAtAnyMomentAndResumedPrintsTheRowsOfAnUninterruptedRun) {
  const std::string& whole = Reference();
  ASSERT_GT(testing::LineCount(whole), 150u);
  struct Moment {
    const char* name;
    const char* killAt;  // empty: the test kills while a transfer is held
  };
  const Moment moments[] = {
      {"during a transfer", ""},
      {"between pages, inside a keyword's plan", "kept:1"},
      {"between pages, after a keyword's last page", "kept:2"},
      {"inside a commit", "commit:2"},
      {"inside the last commit", "commit:5"},
      {"between keywords", "keyword:3"},
      {"after the last page", "kept:5"},
  };
  for (const Moment& moment : moments) {
    testing::TempDir programDir;
    {
      const ScopedVariable kill("CORVANE_TEST_KILL_AT", moment.killAt);
      if (!*moment.killAt) {
        // The second keyword's first page is held by the platform until the kill.
        sandbox.SetFaults({.latencyMs = 600000, .keywords = {"T恤"}});
      }
      const std::uint64_t before = sandbox.SearchRequestCount();
      SpawnedProgram program(kProgram, Args(programDir.Path(), kRun));
      if (!*moment.killAt) {
        ASSERT_TRUE(testing::WaitUntil([&] { return sandbox.SearchRequestCount() >= before + 3; }))
            << moment.name;
        program.Signal(SIGKILL);
      }
      EXPECT_EQ(program.Wait(kBound), -1) << moment.name << ": " << program.ErrorOutput(1s);
      sandbox.SetFaults({});
    }
    // No Corvane holds the store while the history is read: a run still "running" was cut off.
    EXPECT_THAT(Run(programDir.Path(), {"--history"}).out,
                HasSubstr("\tinterrupted\t连衣裙; T恤; 手机壳\n"))
        << moment.name;
    const Finished resumed = Run(programDir.Path(), {"--resume"});
    EXPECT_EQ(resumed.status, 0) << moment.name << ": " << resumed.err;
    EXPECT_EQ(resumed.out, whole) << moment.name;
    // The continued run is the same run of the store, now finished.
    const Finished history = Run(programDir.Path(), {"--history"});
    EXPECT_THAT(history.out, HasSubstr("\tfinished\t连衣裙; T恤; 手机壳\n")) << moment.name;
    EXPECT_EQ(testing::LineCount(history.out), 2u) << history.out;
  }
}

TEST_F(RunStoreProgramTest, ResumeWithNothingToContinueSaysSo) {
  const Finished none = Run(dir.Path(), {"--resume"});
  EXPECT_EQ(none.status, 2);
  EXPECT_THAT(none.err, HasSubstr("does not exist"));
  ASSERT_EQ(Run(dir.Path(), kRun).status, 0);
  const Finished ended = Run(dir.Path(), {"--resume"});
  EXPECT_EQ(ended.status, 2);
  EXPECT_THAT(ended.err, HasSubstr("ended (finished); nothing to continue"));
  // The kept run's keywords, filters and rule for new items are its own.
  for (const char* given : {"连衣裙", "--new-only"}) {
    const Finished mixed = Run(dir.Path(), {"--resume", given});
    EXPECT_EQ(mixed.status, 2) << given;
    EXPECT_THAT(mixed.err, HasSubstr("give none")) << given;
  }
}

TEST_F(RunStoreProgramTest, NewOnlyAndTheHistoryAcrossRuns) {
  const Finished first = Run(dir.Path(), kRun);
  ASSERT_EQ(first.status, 0) << first.err;
  auto newOnly = kRun;
  newOnly.push_back("--new-only");
  const Finished again = Run(dir.Path(), newOnly);
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, "");

  // After the catalogue changed: exactly the rows an ordinary run shows that the first run did
  // not have, numbered from 1.
  sandbox.SetFaults({.newItems = 30});
  testing::TempDir other;
  const Finished all = Run(other.Path(), kRun);
  const Finished fresh = Run(dir.Path(), newOnly);
  EXPECT_EQ(fresh.status, 0) << fresh.err;
  const auto links = [](const std::string& out) {
    std::vector<std::string> result;
    std::size_t from = 0;
    for (std::size_t end; (end = out.find('\n', from)) != std::string::npos; from = end + 1) {
      const std::string line = out.substr(from, end - from);
      result.push_back(line.substr(line.rfind('\t') + 1));
    }
    return result;
  };
  std::vector<std::string> expected;
  const auto known = links(first.out);
  for (const std::string& link : links(all.out)) {
    if (std::find(known.begin(), known.end(), link) == known.end()) expected.push_back(link);
  }
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(links(fresh.out), expected);
  EXPECT_EQ(fresh.out.substr(0, 2), "1\t");

  const Finished history = Run(dir.Path(), {"--history"});
  EXPECT_EQ(history.status, 0);
  EXPECT_THAT(history.out, ::testing::StartsWith("run\tstarted\tended\trows\toutcome\tkeywords\n"));
  EXPECT_THAT(history.out, HasSubstr("\t0\tfinished (new only)\t连衣裙; T恤; 手机壳\n"));
  EXPECT_EQ(testing::LineCount(history.out), 4u);
}

// A store it cannot use: the run and its rows are whole, one stderr line names the file and
// the problem, and the file stays as it was.
TEST_F(RunStoreProgramTest, AStoreItCannotUseCostsNoRow) {
  const std::string& whole = Reference();
  struct Case {
    const char* name;
    std::function<void(const fs::path& data)> prepare;
    const char* problem;
    const char* pages = "";  // CORVANE_TEST_STORE_PAGES
  };
  std::vector<Case> cases = {
      {"a file of garbage",
       [](const fs::path& data) {
         fs::create_directories(data);
         std::ofstream(data / "corvane.db", std::ios::binary) << std::string(3000, '\x7f');
       },
       "file is not a database"},
      {"a data folder that is a file", [](const fs::path& data) { std::ofstream(data) << "x"; },
       "unable to open"},
      {"a full disk on the way", [](const fs::path&) {}, "database or disk is full", "60"},
  };
  if (geteuid() != 0) {
    cases.push_back({"a read-only folder",
                     [](const fs::path& data) {
                       fs::create_directories(data);
                       chmod(data.c_str(), 0555);
                     },
                     "unable to open"});
  }
  for (const Case& c : cases) {
    testing::TempDir programDir;
    const fs::path data = programDir.Path() / "data";
    c.prepare(data);
    const std::string before =
        fs::is_regular_file(data / "corvane.db") ? FileBytes(data / "corvane.db") : "";
    const ScopedVariable pages("CORVANE_TEST_STORE_PAGES", c.pages);
    const Finished run = Run(programDir.Path(), kRun);
    chmod(data.c_str(), 0755);
    EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
    EXPECT_EQ(run.out, whole) << c.name;
    const std::string line = "corvane-cli: the run store " + (data / "corvane.db").string();
    EXPECT_THAT(run.err, HasSubstr(line)) << c.name;
    EXPECT_THAT(run.err, HasSubstr(c.problem)) << c.name << ": " << run.err;
    std::size_t told = 0;
    for (std::size_t at = run.err.find(line); at != std::string::npos;
         at = run.err.find(line, at + 1)) {
      ++told;
    }
    EXPECT_EQ(told, 1u) << c.name;
    if (!before.empty()) {
      EXPECT_EQ(FileBytes(data / "corvane.db"), before) << c.name;
    }
  }
}

// Another Corvane holds the store: the second run goes on in memory.
TEST_F(RunStoreProgramTest, AStoreHeldByAnotherCollectorCostsNoRow) {
  const std::string& whole = Reference();
  sandbox.SetFaults({.latencyMs = 600000, .keywords = {"held"}});
  const std::uint64_t before = sandbox.SearchRequestCount();
  SpawnedProgram holder(kProgram, Args(dir.Path(), {"held"}));
  ASSERT_TRUE(testing::WaitUntil([&] { return sandbox.SearchRequestCount() > before; }));
  const Finished second = Run(dir.Path(), kRun);
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.out, whole);
  EXPECT_THAT(second.err,
              HasSubstr("the run store " + (dir.Path() / "data" / "corvane.db").string()));
  EXPECT_THAT(second.err, HasSubstr("locked"));
  holder.Signal(SIGKILL);
  holder.Wait(kBound);
  sandbox.SetFaults({});
}

}  // namespace
}  // namespace corvane::cli
