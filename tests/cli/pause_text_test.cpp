#include <gtest/gtest.h>

#include "cli/run_pause_watch.h"
#include "text/charset.h"

namespace corvane::cli {
namespace {

// The pause's line sends the person to the right page: a check's own page, else the
// publisher site (where one signs in again, and where the site shows a check that came
// without a page); what the platform sent is made printable.
TEST(PauseText, NamesTheCauseAndThePageToOpen) {
  const struct {
    const char* name;
    state::AnswerKind cause;
    std::string checkUrl;  // CP936
    std::optional<std::filesystem::path> file;
    std::string expected;
  } cases[] = {
      {"signed out", state::AnswerKind::kSignedOut, "", "s.txt",
       "paused at keyword 2 (T恤), page 3: the session is signed out; sign in again at "
       "http://pub.example:81/ and save the new cookies to \"s.txt\""},
      {"signed out, a check page left from before", state::AnswerKind::kSignedOut,
       "https://pub.example/punish?x5secdata=old", std::nullopt,
       "paused at keyword 2 (T恤), page 3: the session is signed out; sign in again at "
       "http://pub.example:81/"},
      {"check with its page", state::AnswerKind::kCheckRequired,
       "https://pub.example/punish?x5secdata=a1", "s.txt",
       "paused at keyword 2 (T恤), page 3: the platform asks for a check; pass it at "
       "https://pub.example/punish?x5secdata=a1 and save the new cookies to \"s.txt\""},
      {"check without a page (frequenctCheckFail)", state::AnswerKind::kCheckRequired, "",
       std::nullopt,
       "paused at keyword 2 (T恤), page 3: the platform asks for a check; pass it at "
       "http://pub.example:81/"},
      {"a check page with control characters", state::AnswerKind::kCheckRequired,
       "https://x/\x1b]0;t\x07", std::nullopt,
       "paused at keyword 2 (T恤), page 3: the platform asks for a check; pass it at "
       "https://x/\\x1B]0;t\\x07"},
  };
  for (const auto& c : cases) {
    state::RunReport report;
    report.runState = state::RunState::Paused;
    report.keyword = 2;
    report.keywordText = text::Utf8ToCp936("T恤");
    report.page = 3;
    report.pausedFor = c.cause;
    report.checkUrl = c.checkUrl;
    EXPECT_EQ(PauseText(report, "pub.example:81", c.file), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace corvane::cli
