// Properties of the cookie text: merging Set-Cookie pairs into the session's cookies, the
// cookie-value lookup and the marker search, on arbitrary bytes.
#pragma once

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "fuzz/checks/check.h"
#include "text/cp936.h"
#include "web/cookie_jar.h"
#include "web/cookie_text.h"

namespace corvane::fuzz {

namespace detail {

inline bool EndsInDeleted(std::string_view entry) {
  return entry.ends_with("=deleted");
}

// True when every ";", "=" and blank of the text starts a character, so that the byte-wise
// lookup and the character-wise merge see the same entries.
inline bool SeparatorsOnBoundaries(std::string_view text) {
  const auto boundary = Boundaries(text);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((text[i] == ';' || text[i] == '=' || text[i] == ' ') && !boundary[i]) return false;
  }
  return true;
}

inline std::optional<std::string> EntryValue(std::string_view entry) {
  const std::size_t equals = entry.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return std::string(entry.substr(equals + 1));
}

}  // namespace detail

// Input: the old cookie text, a zero byte, the new cookie text (empty when absent).
inline void CheckCookieText(std::string_view input) {
  const auto [oldInput, newInput, hasNew] = SplitAtZero(input);
  std::string oldText(oldInput);
  std::string newText(newInput);
  const std::string merged = web::MergeCookies(oldText, newText);
  CORVANE_CHECK(merged == oldText);

  // The new text comes back without blanks; the merged entries hold none.
  const auto newEntries = text::Split(newText, ";");
  for (const auto& entry : newEntries) {
    CORVANE_CHECK(text::Find(entry, " ") == text::npos);
    CORVANE_CHECK(text::Find(entry, "\xA1\xA1") == text::npos);
  }
  const auto mergedEntries = text::Split(merged, "; ");
  std::set<std::string> distinct;
  std::set<std::string> newNames;
  for (const auto& entry : newEntries) newNames.insert(web::CookieName(entry));
  std::map<std::string, int> namesOfOldEntries;
  for (const auto& entry : mergedEntries) {
    // No deleted entry, no exact repeat.
    CORVANE_CHECK(!detail::EndsInDeleted(entry));
    CORVANE_CHECK(distinct.insert(entry).second);
    // A name that the new text does not set occurs once: the old text's first entry of it.
    if (!newNames.contains(web::CookieName(entry))) {
      CORVANE_CHECK(++namesOfOldEntries[web::CookieName(entry)] == 1);
    }
  }

  // The lookup finds what the merge decided: the new text's first entry of a name wins, and
  // an old name keeps its first entry's value unless that entry was deleted. Only for texts
  // too small for the jar's bounds to evict anything (cookie_jar checks those).
  const web::CookieJarLimits limits;
  const bool nothingEvicted =
      input.size() < limits.maxCookieBytes &&
      static_cast<std::size_t>(std::count(input.begin(), input.end(), ';')) + 2 < limits.maxCookies;
  if (nothingEvicted && detail::SeparatorsOnBoundaries(merged) &&
      detail::SeparatorsOnBoundaries(newText)) {
    std::map<std::string, std::optional<std::string>> expected;
    std::set<std::string> settled;
    for (const auto& entry : newEntries) {
      const std::string name = web::CookieName(entry);
      if (detail::EndsInDeleted(entry) || !detail::EntryValue(entry)) continue;
      if (settled.insert(name).second) expected[name] = detail::EntryValue(entry);
    }
    for (const auto& name : newNames) {
      if (!settled.contains(name)) expected[name] = std::nullopt;
    }
    std::string oldSpaceless(oldInput);
    std::string none;
    web::MergeCookies(oldSpaceless, none);  // the old text on its own, spaces removed
    for (const auto& entry : text::Split(oldSpaceless, "; ")) {
      const std::string name = web::CookieName(entry);
      if (expected.contains(name)) continue;
      expected[name] = detail::EndsInDeleted(entry) ? std::nullopt : detail::EntryValue(entry);
    }
    for (const auto& [name, value] : expected) {
      if (name.find(';') != std::string::npos) continue;
      CORVANE_CHECK(web::CookieValue(merged, name) == value);
    }
  }

  // TextBetween: the markers stand around the text it gives.
  const std::string between = web::TextBetween(oldInput, "=", ";");
  if (!between.empty()) {
    CORVANE_CHECK(oldInput.find("=" + between + ";") != std::string_view::npos);
  }
  const std::string token = web::TextBetween(newInput, oldInput.substr(0, 4), "\"");
  if (!token.empty()) {
    CORVANE_CHECK(newInput.find(std::string(oldInput.substr(0, 4)) + token + "\"") !=
                  std::string_view::npos);
  }
}

}  // namespace corvane::fuzz
