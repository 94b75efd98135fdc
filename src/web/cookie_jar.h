// The bounds of the session's cookie text, kept as a browser bounds its jar for one host: a
// size per cookie, a number of cookies and a size of the whole text, the oldest cookies
// evicted first. The cookie text lists the newest entries first (MergeCookies puts an
// answer's cookies before the ones it already held), so the oldest stand at its end.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::web {

struct CookieJarLimits {
  std::size_t maxCookieBytes = 8192;     // one entry, name and value
  std::size_t maxCookies = 180;          // entries of the whole text
  std::size_t maxTextBytes = 64 * 1024;  // the whole text, separators included
};

// The cookies a session cannot do without: the token its searches carry and the sign-in's
// own cookie. The first entry of each is never evicted to make room for others.
inline constexpr std::array<std::string_view, 2> kSessionCookieNames = {"_tb_token_", "cookie2"};

// A cookie file larger than this is no session's cookie text: it is refused before it is read.
inline constexpr std::uintmax_t kMaxCookieFileBytes = 1024 * 1024;

// The entries of a cookie text within `limits`: an entry over the size per cookie goes; then,
// while there are too many entries or bytes, the last entry that is not a kept session cookie
// goes. The order of the rest is kept.
std::vector<std::string> BoundCookieEntries(std::vector<std::string> entries,
                                            const CookieJarLimits& limits = {});

// The cookie text with the entries that a request header cannot carry (control characters
// other than tab: CR, LF, NUL ...) left out; the other entries stay exactly as they were.
std::string WithoutUnsendableEntries(std::string_view cookies);

// A cookie text as a user gives it (a cookie file, a pasted Cookie header value) made into a
// session's cookie text: entries split at ";" and trimmed, those that are not well-formed
// cookie pairs (IsCookiePair) left out, the rest bounded as the jar is and joined by "; ".
std::string SessionCookieTextOf(std::string_view given, const CookieJarLimits& limits = {});

}  // namespace corvane::web
