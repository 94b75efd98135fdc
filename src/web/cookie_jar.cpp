/*
 * Bounds and filters Cookie header text. SessionCookieTextOf splits at ';', keeps the trimmed
 * entries IsCookiePair accepts, bounds them with BoundCookieEntries and joins them with "; ".
 * BoundCookieEntries drops oversized entries, then evicts from the end until both the count and
 * the byte limit hold, sparing the first entry of each session cookie name.
 */
#include "web/cookie_jar.h"

#include <algorithm>
#include <unordered_set>

#include "web/cookie_text.h"
#include "web/set_cookie.h"

namespace corvane::web {

namespace {

constexpr std::size_t kSeparatorBytes = 2;  // "; "

bool IsSessionCookieName(std::string_view name) {
  return std::find(kSessionCookieNames.begin(), kSessionCookieNames.end(), name) !=
         kSessionCookieNames.end();
}

bool IsUnsendable(char c) {
  const auto byte = static_cast<unsigned char>(c);
  // Control bytes other than tab, and DEL, are unsendable; bytes from 0x80 up pass.
  return (byte < 0x20 && c != '\t') || byte == 0x7F;
}

std::string_view TrimBlanks(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::vector<std::string> BoundCookieEntries(std::vector<std::string> entries,
                                            const CookieJarLimits& limits) {
  std::erase_if(entries,
                [&](const std::string& entry) { return entry.size() > limits.maxCookieBytes; });
  std::size_t count = entries.size();
  std::size_t bytes = 0;
  for (const std::string& entry : entries) bytes += entry.size();
  // Bytes measure the joined text: three 10-byte entries give 30 + 2 × 2 = 34.
  if (count > 1) bytes += (count - 1) * kSeparatorBytes;
  if (count <= limits.maxCookies && bytes <= limits.maxTextBytes) return entries;

  // Only the first entry of a session cookie's name is kept from eviction: a flood of entries
  // of that name must not pin them all.
  std::vector<bool> kept(entries.size(), false);
  std::unordered_set<std::string> sessionNamesSeen;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string name = CookieName(entries[i]);
    if (IsSessionCookieName(name) && sessionNamesSeen.insert(name).second) kept[i] = true;
  }
  std::vector<bool> evicted(entries.size(), false);
  // Later entries go first, and eviction stops once both limits hold; if only spared entries
  // remain, the loop ends with the limits still exceeded.
  for (std::size_t i = entries.size(); i-- > 0;) {
    if (count <= limits.maxCookies && bytes <= limits.maxTextBytes) break;
    if (kept[i]) continue;
    evicted[i] = true;
    // Each removal also takes one separator while more than one entry is left: from 34, evicting
    // one entry leaves 22, that is 20 + 2.
    bytes -= entries[i].size() + (count > 1 ? kSeparatorBytes : 0);
    --count;
  }
  std::vector<std::string> bounded;
  bounded.reserve(count);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!evicted[i]) bounded.push_back(std::move(entries[i]));
  }
  return bounded;
}

std::string WithoutUnsendableEntries(std::string_view cookies) {
  // Text with no unsendable byte comes back unchanged, leading blanks included.
  if (std::none_of(cookies.begin(), cookies.end(), IsUnsendable)) return std::string(cookies);
  std::string result;
  while (!cookies.empty()) {
    const std::size_t end = cookies.find(';');
    const std::string_view entry = cookies.substr(0, end);
    cookies = end == std::string_view::npos ? std::string_view() : cookies.substr(end + 1);
    if (std::any_of(entry.begin(), entry.end(), IsUnsendable)) continue;
    if (result.empty()) {
      // The first kept entry loses its leading spaces; later entries keep theirs after the ';'.
      result.append(entry.substr(std::min(entry.find_first_not_of(' '), entry.size())));
    } else {
      result.append(";").append(entry);
    }
  }
  return result;
}

std::string SessionCookieTextOf(std::string_view given, const CookieJarLimits& limits) {
  std::vector<std::string> entries;
  while (!given.empty()) {
    const std::size_t end = given.find(';');
    const std::string_view entry = TrimBlanks(given.substr(0, end));
    given = end == std::string_view::npos ? std::string_view() : given.substr(end + 1);
    if (IsCookiePair(entry)) entries.emplace_back(entry);
  }
  std::string text;
  for (const std::string& entry : BoundCookieEntries(std::move(entries), limits)) {
    if (!text.empty()) text += "; ";
    text += entry;
  }
  return text;
}

}  // namespace corvane::web
