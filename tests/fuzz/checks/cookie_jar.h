// Properties of the bounded cookie jar: whatever the old and the new cookie text, the merged
// text keeps the jar's bounds, does not grow when merged again, and keeps the session's sign-in
// cookie unless the new text itself sets or deletes it.
#pragma once

#include <string>
#include <string_view>

#include "fuzz/checks/check.h"
#include "text/cp936.h"
#include "web/cookie_jar.h"
#include "web/cookie_text.h"

namespace corvane::fuzz {

namespace detail {

// The text without blanks, as the merge removes them: ASCII spaces and whole full-width ones.
inline std::string Spaceless(std::string_view text) {
  std::string result;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t length = text::CharLength(text, pos);
    const std::string_view character = text.substr(pos, length);
    if (character != " " && character != "\xA1\xA1") result.append(character);
    pos += length;
  }
  return result;
}

// The text as the merge reads it: blanks removed, and a lead byte standing alone at its end
// (half a character) dropped.
inline std::string AsMerged(std::string_view text) {
  std::string result = Spaceless(text);
  std::size_t last = 0;
  for (std::size_t pos = 0; pos < result.size(); pos += text::CharLength(result, pos)) last = pos;
  if (last + 1 == result.size() && text::IsLeadByte(static_cast<unsigned char>(result[last]))) {
    result.pop_back();
  }
  return result;
}

}  // namespace detail

// Input: the old cookie text, a zero byte, the new cookie text (empty when absent).
inline void CheckCookieJar(std::string_view input) {
  const auto [oldInput, newInput, hasNew] = SplitAtZero(input);
  const web::CookieJarLimits limits;
  std::string merged(oldInput);
  std::string newText(newInput);
  web::MergeCookies(merged, newText);

  const auto entries = text::Split(merged, "; ");
  CORVANE_CHECK(entries.size() <= limits.maxCookies);
  CORVANE_CHECK(merged.size() <= limits.maxTextBytes);
  for (const auto& entry : entries) CORVANE_CHECK(entry.size() <= limits.maxCookieBytes);

  // Merged again, the text never grows (it may shrink: several new entries of one name all
  // stay, and only the first of them once they are old).
  std::string again = merged;
  std::string none;
  web::MergeCookies(again, none);
  CORVANE_CHECK(again.size() <= merged.size());

  // The first old entry named cookie2 survives a flood of other names.
  for (const auto& entry : text::Split(newText, ";")) {
    if (web::CookieName(entry) == "cookie2") return;
  }
  for (const auto& entry : text::Split(detail::AsMerged(oldInput), ";")) {
    if (web::CookieName(entry) != "cookie2") continue;
    if (!entry.ends_with("=deleted") && entry.size() <= limits.maxCookieBytes) {
      bool found = false;
      for (const auto& kept : entries) found = found || kept == entry;
      CORVANE_CHECK(found);
    }
    return;
  }
}

}  // namespace corvane::fuzz
