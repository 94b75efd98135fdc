#include "cli/cookie_file_watch.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.h"
#include "support/temp_dir.h"

namespace corvane::cli {
namespace {

using namespace std::chrono_literals;

// A save counts once, after it settled, and only a save after the one taken counts again: the
// same bytes saved anew count (the user saved again), a missing file never does.
TEST(CookieFileWatch, ASaveCountsOnceItSettled) {
  corvane::testing::TempDir dir;
  const std::filesystem::path file = dir.Path() / "cookies.txt";
  ASSERT_TRUE(platform::WriteWholeFile(file, "cookie2=a; _tb_token_=a"));
  CookieFileWatch watch(file, 0ms);
  EXPECT_FALSE(watch.ChangedAndSettled());

  ASSERT_TRUE(platform::WriteWholeFile(file, "cookie2=b; _tb_token_=b"));
  EXPECT_FALSE(watch.ChangedAndSettled());  // first seen: it may still be written
  EXPECT_TRUE(watch.ChangedAndSettled());
  watch.Take();
  EXPECT_FALSE(watch.ChangedAndSettled());

  ASSERT_TRUE(platform::WriteWholeFile(file, "cookie2=b; _tb_token_=b"));
  EXPECT_FALSE(watch.ChangedAndSettled());
  EXPECT_TRUE(watch.ChangedAndSettled());
  watch.Take();

  std::filesystem::remove(file);
  EXPECT_FALSE(watch.ChangedAndSettled());
  EXPECT_FALSE(watch.ChangedAndSettled());

  // A file that keeps changing never settles.
  CookieFileWatch slow(dir.Path() / "other.txt", 0ms);
  for (const char* text : {"c", "cc", "ccc"}) {
    ASSERT_TRUE(platform::WriteWholeFile(dir.Path() / "other.txt", text));
    EXPECT_FALSE(slow.ChangedAndSettled()) << text;
  }
  EXPECT_TRUE(slow.ChangedAndSettled());
}

TEST(CookieFileWatch, ASaveIsTakenOnlyAfterTheSettleTime) {
  corvane::testing::TempDir dir;
  const std::filesystem::path file = dir.Path() / "cookies.txt";
  ASSERT_TRUE(platform::WriteWholeFile(file, "a"));
  CookieFileWatch watch(file, 1h);
  ASSERT_TRUE(platform::WriteWholeFile(file, "b"));
  EXPECT_FALSE(watch.ChangedAndSettled());
  EXPECT_FALSE(watch.ChangedAndSettled());
}

TEST(CookieFileWatch, OnlyARegularFileCanBeWatched) {
  corvane::testing::TempDir dir;
  ASSERT_TRUE(platform::WriteWholeFile(dir.Path() / "cookies.txt", "a"));
  EXPECT_TRUE(CookieFileWatch::CanWatch(dir.Path() / "cookies.txt"));
  EXPECT_FALSE(CookieFileWatch::CanWatch(dir.Path()));
  EXPECT_FALSE(CookieFileWatch::CanWatch("/dev/null"));
  EXPECT_FALSE(CookieFileWatch::CanWatch(dir.Path() / "missing.txt"));
}

}  // namespace
}  // namespace corvane::cli
