/*
 * Tests how the cookie jar keeps its text within limits on the size of each cookie, the number of
 * cookies and the total size, while the session cookies cookie2 and _tb_token_ are kept.
 * BoundCookieEntries applies the limits to a list of entries, and MergeCookies applies them when
 * an answer's cookies are folded into the jar text. WithoutUnsendableEntries and
 * SessionCookieTextOf filter entries by the characters they contain and by their form. Each test
 * pairs given texts with expected results in a table and reports the failing case.
 */
#include "web/cookie_jar.h"

#include <gtest/gtest.h>

#include "text/cp936.h"
#include "web/cookie_text.h"

namespace corvane::web {
namespace {

using Entries = std::vector<std::string>;

TEST(BoundCookieEntries, EvictsTheOldestButNeverTheSessionsOwnCookies) {
  // Small bounds: 16 bytes a cookie, 3 cookies, 40 bytes of text.
  const CookieJarLimits limits{16, 3, 40};
  const struct {
    const char* name;
    Entries entries;
    Entries bounded;
  } cases[] = {
      {"within the bounds", {"a=1", "b=2", "c=3"}, {"a=1", "b=2", "c=3"}},
      {"too many: the last go", {"a=1", "b=2", "c=3", "d=4", "e=5"}, {"a=1", "b=2", "c=3"}},
      {"the session's cookies stay, wherever they stand",
       {"a=1", "b=2", "cookie2=s", "c=3", "_tb_token_=t"},
       {"a=1", "cookie2=s", "_tb_token_=t"}},
      {"only the first entry of a session cookie's name is kept",
       {"cookie2=1", "cookie2=2", "cookie2=3", "cookie2=4"},
       {"cookie2=1", "cookie2=2", "cookie2=3"}},
      {"an entry over the size per cookie goes, a session cookie too",
       {"a=12345678901234567", "cookie2=123456789", "b=2"},
       {"b=2"}},
      {"too many bytes (46 with the separators)",
       {"a=123456789012", "b=123456789012", "c=123456789012"},
       {"a=123456789012", "b=123456789012"}},
      {"exactly at the bounds: 3 cookies, 40 bytes",
       {"a=1234567890", "b=1234567890", "c=1234567890"},
       {"a=1234567890", "b=1234567890", "c=1234567890"}},
      {"a cookie of exactly 16 bytes", {"a=12345678901234"}, {"a=12345678901234"}},
  };
  // Bytes count each entry plus a two-byte "; " between entries: three 14-byte entries make 14 * 3
  // + 2 * 2 = 46, over 40, so one goes, while three 12-byte entries make exactly 40 and stay.
  for (const auto& c : cases) {
    EXPECT_EQ(BoundCookieEntries(c.entries, limits), c.bounded) << c.name;
  }
}

// One answer setting thousands of new names: the jar keeps its bounds and the session.
TEST(MergeCookies, KeepsTheJarBoundedAndTheSessionAgainstAFlood) {
  std::string cookies = "t=1; cookie2=s; x=old; _tb_token_=tok";
  std::string flood;
  for (int i = 0; i < 5000; ++i) flood += "n" + std::to_string(i) + "=" + std::to_string(i) + "; ";
  // MergeCookies puts new entries before the old ones, so the flood's names come first.
  MergeCookies(cookies, flood);
  const std::vector<std::string> entries = text::Split(cookies, "; ");
  const CookieJarLimits limits;
  ASSERT_EQ(entries.size(), limits.maxCookies);
  EXPECT_LE(cookies.size(), limits.maxTextBytes);
  // The newest first: the flood's first names, then the session's cookies; the rest went.
  EXPECT_EQ(entries.front(), "n0=0");
  // n177 at index maxCookies - 3 means the default limits keep 178 flood names beside the two
  // session cookies; t and x go.
  EXPECT_EQ(entries[limits.maxCookies - 3], "n177=177");
  EXPECT_EQ(entries[limits.maxCookies - 2], "cookie2=s");
  EXPECT_EQ(entries.back(), "_tb_token_=tok");
  EXPECT_EQ(CookieValue(cookies, "t"), std::nullopt);

  // A session cookie set anew, or deleted, by the answer follows the answer as ever.
  std::string renewed = "cookie2=r; _tb_token_=deleted";
  MergeCookies(cookies, renewed);
  EXPECT_EQ(CookieValue(cookies, "cookie2"), "r");
  // An answer's "deleted" removes a session cookie like any other name; the protection is only
  // against eviction.
  EXPECT_EQ(CookieValue(cookies, "_tb_token_"), std::nullopt);
}

TEST(MergeCookies, BoundsAnOverLargeCookieText) {
  std::string cookies(300 * 1024, 'v');
  cookies = "big=" + cookies + "; cookie2=s";
  std::string none;
  MergeCookies(cookies, none);
  // The 300 KiB entry is over the size allowed for one cookie, so only cookie2 is left.
  EXPECT_EQ(cookies, "cookie2=s");
}

TEST(WithoutUnsendableEntries, LeavesOutOnlyEntriesWithControlCharacters) {
  // std::string members let a case hold an embedded NUL, built with an explicit length so the
  // literal is not cut at it.
  const struct {
    std::string given, sent;
  } cases[] = {
      {"a=1;  b=2", "a=1;  b=2"},
      {"a=1; k=v\tw", "a=1; k=v\tw"},
      {"a=1; bad=x\ry; c=3", "a=1; c=3"},
      {"bad=\n; c=3", "c=3"},
      {"a=1; b=\x1B[31m", "a=1"},
      {std::string("n=a\0b; c=3", 10), "c=3"},
      {"\x7F", ""},
  };
  // Tabs and doubled spaces stay; an entry with CR, LF, ESC, NUL or DEL is left out whole, with
  // its separator.
  for (const auto& c : cases) EXPECT_EQ(WithoutUnsendableEntries(c.given), c.sent) << c.given;
}

TEST(SessionCookieTextOf, KeepsTheWellFormedPairsOfAGivenText) {
  const struct {
    std::string given, session;
  } cases[] = {
      {"cookie2=s; _tb_token_=t", "cookie2=s; _tb_token_=t"},
      {" a=1 ;\tb=2;;", "a=1; b=2"},
      {"cookie2=s; bad=x\ry; _tb_token_=t", "cookie2=s; _tb_token_=t"},
      {"a=x y; flag; =v; c=\"q\"", "c=\"q\""},
      {"a=" + std::string(9000, 'v') + "; b=2", "b=2"},
  };
  // Pieces are trimmed and joined again with "; "; empty pieces, entries without "=" or a name,
  // values with spaces or control characters, and the 9000-character entry are dropped.
  for (const auto& c : cases) EXPECT_EQ(SessionCookieTextOf(c.given), c.session) << c.given;
}

}  // namespace
}  // namespace corvane::web
