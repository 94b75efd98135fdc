/*
 * Tests RunDisplay, which writes a run's status texts and progress to the collector's error
 * stream. Status texts arrive in CP936 and come out as UTF-8, with control characters turned into
 * spaces. Off a terminal, each status text prints as its own line, and progress draws nothing. On
 * a terminal, only the progress line built from a RunReport appears, and it ends with the
 * erase-to-end-of-line sequence.
 */
#include "cli/run_display.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "text/charset.h"

namespace corvane::cli {
namespace {

using ::testing::HasSubstr;
using text::Utf8ToCp936;

// Declared before io, so io is built on streams that already exist.
struct Screen {
  std::ostringstream out, err;
  CollectorIo io{out, err};
};

TEST(RunDisplay, OffATerminalEachStatusTextIsOneLineUntilItChanges) {
  Screen screen;
  RunDisplay display(screen.io, false, RunDisplay::Clock::now());
  // The third entry repeats part 0's current text "a", so it adds no line.
  display.ShowStatusTexts({{0, "a"}, {1, "x"}, {0, "a"}, {0, Utf8ToCp936("完成")}, {1, "x"}});
  state::RunReport report;
  report.keyword = 1;
  report.keywordCount = 1;
  display.DrawProgress(report, true);
  display.ClearProgress();
  EXPECT_EQ(screen.err.str(), "a\nx\n完成\n");

  // A status text never writes a control character to the terminal raw.
  display.ShowStatusTexts({{0, "\x1b[31mred\x07"}});
  // ESC and BEL each become one space: "\x1b[31mred\x07" comes out as " [31mred ".
  EXPECT_THAT(screen.err.str(), ::testing::EndsWith("\n [31mred \n"));

  Screen quiet;
  // A true second argument silences the display.
  RunDisplay silent(quiet.io, true, RunDisplay::Clock::now());
  silent.ShowStatusTexts({{0, "a"}});
  EXPECT_EQ(quiet.err.str(), "");
}

// The line shows the keyword's pages that are through against the plan's last page, as the
// run publishes them; nothing is drawn before the first keyword, and no status text is shown.
TEST(RunDisplay, OnATerminalTheProgressLineComesFromTheReport) {
  struct Case {
    std::string name;
    state::RunReport report;
    std::string line;  // empty: nothing drawn
  };
  const auto report = [](int keyword, const char* text, long long page, long long done,
                         long long last, int rows, int failed) {
    state::RunReport r;
    r.runState = state::RunState::Running;
    r.keyword = keyword;
    r.keywordCount = 2;
    r.keywordText = Utf8ToCp936(text);
    r.page = page;
    r.keywordPagesDone = done;
    r.lastPage = last;
    r.rows = rows;
    r.pagesRequested = done;
    r.pagesFailed = failed;
    return r;
  };
  // The page shown is keywordPagesDone, not page: a report asking page 3 with 2 done shows "page
  // 2/3". A lastPage of 0 shows as "?".
  const std::vector<Case> cases = {
      {"before the first keyword", report(0, "", 0, 0, 0, 0, 0), ""},
      {"page 1 asked, the plan unknown", report(1, "连衣裙", 1, 0, 0, 0, 0),
       "\rkeyword 1/2 连衣裙 | page 0/? | 0 rows | 0 failed | "},
      {"page 3 of 3 asked", report(2, "T恤", 3, 2, 3, 120, 1),
       "\rkeyword 2/2 T恤 | page 2/3 | 120 rows | 1 failed | "},
      {"the last page through", report(2, "T恤", 3, 3, 3, 160, 1),
       "\rkeyword 2/2 T恤 | page 3/3 | 160 rows | 1 failed | "},
      {"a keyword's control characters", report(1, "a\x1b[2Jb\x07", 1, 0, 0, 0, 0),
       "\rkeyword 1/2 a [2Jb  | page 0/? | "},
  };
  for (const auto& c : cases) {
    Screen screen;
    screen.io.terminalColumns = [] { return 200; };
    RunDisplay display(screen.io, false, RunDisplay::Clock::now());
    // A status text drawn before the progress must not appear on a terminal, as the empty first
    // case proves.
    display.ShowStatusTexts({{0, Utf8ToCp936("正在采集[联盟采集]任务的第[1]个关键词：连衣裙")}});
    display.DrawProgress(c.report, true);
    if (c.line.empty()) {
      EXPECT_EQ(screen.err.str(), "") << c.name;
    } else {
      EXPECT_THAT(screen.err.str(), HasSubstr(c.line)) << c.name;
      EXPECT_THAT(screen.err.str(), ::testing::EndsWith("\x1b[K")) << c.name;
    }
  }
}

}  // namespace
}  // namespace corvane::cli
