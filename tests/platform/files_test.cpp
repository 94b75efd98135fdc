// Whole-file writes: what the folder holds afterwards when the write succeeds, when it goes
// through symbolic links, and when it fails or the process dies halfway.
#include "platform/files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>

#include "support/temp_dir.h"

namespace corvane::platform {
namespace {

namespace fs = std::filesystem;

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

mode_t Mode(const fs::path& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

TEST(WriteWholeFile, ReplacesTheFileOrWritesThroughItsLinks) {
  const mode_t umaskNow = umask(022);
  const struct Case {
    const char* name;
    std::function<void(const fs::path&)> prepare;  // in an empty folder
    const char* written;                           // the name the write is given
    bool ok;
    std::set<std::string> names;  // what the folder holds afterwards
    const char* holder;           // the file that holds the new bytes
    mode_t mode;
  } cases[] = {
      {"a new file", [](const fs::path&) {}, "out.txt", true, {"out.txt"}, "out.txt", 0644},
      {"an old file keeps its mode",
       [](const fs::path& d) {
         WriteWholeFile(d / "out.txt", "old old old");
         fs::permissions(d / "out.txt", fs::perms(0640));
       },
       "out.txt",
       true,
       {"out.txt"},
       "out.txt",
       0640},
      {"a link is written through, not replaced",
       [](const fs::path& d) {
         WriteWholeFile(d / "real.txt", "old");
         fs::create_symlink("real.txt", d / "link.txt");
       },
       "link.txt",
       true,
       {"link.txt", "real.txt"},
       "real.txt",
       0644},
      {"a dangling link creates its target",
       [](const fs::path& d) { fs::create_symlink("real.txt", d / "link.txt"); },
       "link.txt",
       true,
       {"link.txt", "real.txt"},
       "real.txt",
       0644},
      {"a dangling link into a missing folder",
       [](const fs::path& d) { fs::create_symlink("missing/real.txt", d / "link.txt"); },
       "link.txt",
       false,
       {"link.txt"},
       nullptr,
       0},
      {"a link loop",
       [](const fs::path& d) {
         fs::create_symlink("b", d / "a");
         fs::create_symlink("a", d / "b");
       },
       "a",
       false,
       {"a", "b"},
       nullptr,
       0},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    c.prepare(dir.Path());
    EXPECT_EQ(WriteWholeFile(dir.Path() / c.written, "new"), c.ok) << c.name;
    EXPECT_EQ(Names(dir.Path()), c.names) << c.name;
    if (c.holder) {
      EXPECT_EQ(ReadWholeFile(dir.Path() / c.holder), "new") << c.name;
      EXPECT_EQ(Mode(dir.Path() / c.holder), c.mode) << c.name;
    }
  }
  umask(umaskNow);
}

// A device is written in place: a full disk says so, and /dev/full stays what it is.
TEST(WriteWholeFile, ADeviceIsWrittenInPlace) {
  EXPECT_FALSE(WriteWholeFile("/dev/full", "bytes"));
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
  EXPECT_TRUE(WriteWholeFile("/dev/null", "bytes"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  // "/dev/stdout" and its kind lead to a pipe by a link that names no file in a folder.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const fs::path end = "/proc/self/fd/" + std::to_string(ends[1]);
  EXPECT_EQ(WriteTarget(end), end);
  EXPECT_TRUE(WriteWholeFile(end, "piped"));
  char got[8] = {};
  EXPECT_EQ(read(ends[0], got, sizeof got), 5);
  EXPECT_STREQ(got, "piped");
  close(ends[0]);
  close(ends[1]);
}

// Runs `write` in a child process and returns its exit status; the child may die halfway.
int InChild(const std::function<int()>& write) {
  const pid_t pid = fork();
  if (pid == 0) _exit(write());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// However the write ends before its rename, the old file is there as it was.
TEST(WriteWholeFile, AFailureOrACrashBeforeTheRenameKeepsTheOldFile) {
  const std::string big(1 << 20, 'x');
  const struct Case {
    const char* name;
    std::function<int(const fs::path&)> write;  // the child's exit status
    int status;
    bool temporaryLeft;  // only a crash leaves its temporary file behind
  } cases[] = {
      {"a failure between write and rename",
       [](const fs::path& file) { return WriteWholeFile(file, "new", [] { return false; }); }, 0,
       false},
      {"a crash between write and rename",
       [](const fs::path& file) {
         WriteWholeFile(file, "new", []() -> bool { _exit(9); });
         return 0;
       },
       9, true},
      {"a disk that fills up halfway",
       [&big](const fs::path& file) {
         // The file size limit makes a write fail as a full disk does (EFBIG for ENOSPC).
         signal(SIGXFSZ, SIG_IGN);
         const rlimit limit{4096, 4096};
         setrlimit(RLIMIT_FSIZE, &limit);
         return static_cast<int>(WriteWholeFile(file, big));
       },
       0, false},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    const fs::path file = dir.Path() / "rows.csv";
    ASSERT_TRUE(WriteWholeFile(file, "old rows"));
    EXPECT_EQ(InChild([&] { return c.write(file); }), c.status) << c.name;
    EXPECT_EQ(ReadWholeFile(file), "old rows") << c.name;
    const std::set<std::string> names = Names(dir.Path());
    EXPECT_EQ(names.size(), c.temporaryLeft ? 2u : 1u) << c.name;
    EXPECT_TRUE(names.contains("rows.csv")) << c.name;
  }
}

}  // namespace
}  // namespace corvane::platform
