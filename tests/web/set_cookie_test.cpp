/*
 * Tests SetCookiePair, which reads one raw answer header line against the requesting host and
 * yields the cookie's name=value pair or nothing, and DomainMatches. The first table splits lines
 * that are not Set-Cookie headers from Set-Cookie lines carrying a pair no server may set. The
 * second varies only the Domain attributes, and the last test pins the rule for addresses.
 */
#include "web/set_cookie.h"

#include <gtest/gtest.h>

#include <optional>

namespace corvane::web {
namespace {

// Every case is judged against this one host, so a Domain is kept when it equals the host or is a
// suffix starting right after a dot, as test.localhost is.
const std::string kHost = "pub.test.localhost";

TEST(SetCookiePair, IsReadFromSetCookieLinesOfTheirOwnOnly) {
  const struct {
    std::string line;
    std::optional<std::string> pair;
  } cases[] = {
      {"Set-Cookie: a=1; Path=/; HttpOnly", "a=1"},
      {"set-cookie: a=1", "a=1"},
      {"SET-COOKIE:a=1;path=/", "a=1"},
      {"Set-Cookie: \ta=1\t ; Path=/", "a=1"},
      {"Set-Cookie: a=", "a="},
      {"Set-Cookie: q=\"quoted\"", "q=\"quoted\""},
      {"Set-Cookie: _tb_token_=e3f!#$%&'*+-./09:<>?@AZ[]^_`az{|}~",
       "_tb_token_=e3f!#$%&'*+-./09:<>?@AZ[]^_`az{|}~"},
      // Not a Set-Cookie line.
      {"X-Debug: was Set-Cookie: cookie2=hijacked;", std::nullopt},
      {"Set-Cookie2: a=1", std::nullopt},
      {"Set-Cookie : a=1", std::nullopt},
      {"Set-Cookie", std::nullopt},
      // Not a cookie a server may set.
      {"Set-Cookie:", std::nullopt},
      {"Set-Cookie: flag; Path=/", std::nullopt},
      {"Set-Cookie: =v", std::nullopt},
      {"Set-Cookie: a=x\ry; Path=/", std::nullopt},
      {"Set-Cookie: a=x y", std::nullopt},
      {"Set-Cookie: a=x\ty", std::nullopt},
      {"Set-Cookie: a=x\"y", std::nullopt},
      {"Set-Cookie: a=\"x", std::nullopt},
      {"Set-Cookie: a=1,2", std::nullopt},
      {"Set-Cookie: a=x\\y", std::nullopt},
      {"Set-Cookie: a=\x7F", std::nullopt},
      {"Set-Cookie: a=\xC1\xAC", std::nullopt},
      {std::string("Set-Cookie: a=x\0y", 17), std::nullopt},
      {"Set-Cookie: a b=1", std::nullopt},
      {"Set-Cookie: a(b)=1", std::nullopt},
      {"Set-Cookie: a = 1", std::nullopt},
  };
  // Comparing optionals checks presence and the exact pair at once: the expected pair has its
  // blanks and attributes stripped, as in the tab case.
  for (const auto& c : cases) EXPECT_EQ(SetCookiePair(c.line, kHost), c.pair) << c.line;
}

TEST(SetCookiePair, KeepsOnlyCookiesWhoseDomainCoversTheHost) {
  const struct {
    std::string attributes;
    bool kept;
  } cases[] = {
      {"Domain=pub.test.localhost", true},
      {"Domain=test.localhost", true},
      {"domain=.TEST.localhost", true},
      {"Path=/; Domain=localhost", true},
      {"Domain=", true},  // an empty Domain is no Domain
      {"Domain=evil.test.localhost", false},
      {"Domain=st.localhost", false},  // a suffix, but not at a dot
      {"Domain=x.pub.test.localhost", false},
      {"Domain=evil.localhost; Domain=test.localhost", true},  // the last one counts
      {"Domain=test.localhost; Domain=evil.localhost", false},
  };
  for (const auto& c : cases) {
    // A fixed a=1 pair comes before the attributes, so only the Domain rule decides whether the
    // pair survives.
    const std::string line = "Set-Cookie: a=1; " + c.attributes;
    EXPECT_EQ(SetCookiePair(line, kHost).has_value(), c.kept) << line;
  }
}

TEST(DomainMatches, AnAddressMatchesOnlyItself) {
  EXPECT_TRUE(DomainMatches("127.0.0.1", "127.0.0.1"));
  // For an address a suffix does not count, even one like 0.0.1 that starts right after a dot in
  // 127.0.0.1.
  EXPECT_FALSE(DomainMatches("127.0.0.1", "0.0.1"));
  EXPECT_FALSE(DomainMatches("[::1]", ":1]"));
}

}  // namespace
}  // namespace corvane::web
