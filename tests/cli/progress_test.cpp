/*
 * Checks how ProgressLine fits the terminal width. At 200 columns every field shows. At 80 columns
 * the keyword text is shortened with an ellipsis and the figures stay whole. At 16 columns the
 * line is simply cut off.
 */
#include "cli/progress.h"

#include <gtest/gtest.h>

namespace corvane::cli {
namespace {

TEST(ProgressLine, FitsTheTerminalAndAKeywordGivesWayFirst) {
  const Progress progress{.keyword = 2,
                          .keywordCount = 5,
                          .keywordText = "夏季连衣裙女装",
                          .page = 3,
                          .plan = 10,
                          .rows = 240,
                          .pagesRequested = 13,
                          .pagesFailed = 1,
                          .seconds = 3725};
  // 3725 seconds print as 1:02:05 (one hour, two minutes, five seconds). 13 pages over that time
  // is about 0.0035 a second, which shows as 0.0 at one decimal.
  EXPECT_EQ(ProgressLine(progress, 200),
            "keyword 2/5 夏季连衣裙女装 | page 3/10 | 240 rows | 1 failed | 0.0 pages/s | 1:02:05");
  const std::string narrow = ProgressLine(progress, 80);
  EXPECT_EQ(narrow,
            "keyword 2/5 夏季连衣\u2026 | page 3/10 | 240 rows | 1 failed | 0.0 pages/s | 1:02:05");
  // The 12-column prefix, 8 columns for four double-width characters, 1 for the ellipsis and 58
  // for the figures make 79, one under the 80 given.
  EXPECT_EQ(DisplayWidth(narrow), 79);
  // Too narrow for the figures: the line is cut, never wider than the terminal.
  EXPECT_EQ(ProgressLine(progress, 16), "keyword 2/5  | ");
}

}  // namespace
}  // namespace corvane::cli
