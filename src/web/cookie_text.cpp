#include "web/cookie_text.h"

#include <unordered_set>

#include "text/cp936.h"
#include "web/cookie_jar.h"

namespace corvane::web {

namespace {

constexpr std::string_view kEntrySeparator = "; ";
constexpr std::string_view kDeletedSuffix = "=deleted";

// Drops ASCII spaces and whole full-width spaces (A1 A1); tabs and everything else stay.
std::string WithoutSpaces(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t length = text::CharLength(text, pos);
    const std::string_view character = text.substr(pos, length);
    if (character != " " && character != "\xA1\xA1") result.append(character);
    pos += length;
  }
  return result;
}

// The merged text as the jar bounds it; a text within the bounds comes back unchanged.
std::string WithinJarBounds(std::string merged) {
  const std::vector<std::string> entries = text::Split(merged, kEntrySeparator);
  const std::vector<std::string> bounded = BoundCookieEntries(entries);
  if (bounded.size() == entries.size()) return merged;
  std::string text;
  for (const std::string& entry : bounded) {
    if (!text.empty()) text.append(kEntrySeparator);
    text.append(entry);
  }
  return text;
}

// A text whose last character is half of one (a lead byte with nothing after it) loses that
// byte: joined to the next entry, its last entry would take the separator's ";" as its second
// byte, and the merged text would no longer split into the entries it was made of. (Within a
// text a lead byte always has a byte after it, so only the last entry can end so.)
std::string WithoutHalfCharacterAtEnd(std::string text) {
  std::size_t pos = 0;
  while (pos < text.size() && pos + text::CharLength(text, pos) < text.size()) {
    pos += text::CharLength(text, pos);
  }
  if (pos + 1 == text.size() && text::IsLeadByte(static_cast<unsigned char>(text[pos]))) {
    text.pop_back();
  }
  return text;
}

bool EndsInDeleted(std::string_view entry) {
  return entry.size() >= kDeletedSuffix.size() &&
         entry.substr(entry.size() - kDeletedSuffix.size()) == kDeletedSuffix;
}

}  // namespace

std::string MergeCookies(std::string& oldText, std::string& newText) {
  oldText = WithoutHalfCharacterAtEnd(WithoutSpaces(oldText));
  newText = WithoutHalfCharacterAtEnd(WithoutSpaces(newText));

  const std::vector<std::string> oldEntries = text::Split(oldText, ";");
  std::vector<std::string> entries = text::Split(newText, ";");
  // The names are looked up in a set, so that thousands of new names cost no more than a
  // walk over them. The list grows while the old entries are walked, so of several old
  // entries with one name only the first is kept.
  std::unordered_set<std::string> names;
  for (const std::string& entry : entries) names.insert(CookieName(entry));
  for (const std::string& entry : oldEntries) {
    if (names.insert(CookieName(entry)).second) entries.push_back(entry);
  }

  std::string merged;
  for (const std::string& entry : entries) {
    if (EndsInDeleted(entry)) continue;
    merged.append(entry).append(kEntrySeparator);
  }
  if (!merged.empty()) merged.resize(merged.size() - kEntrySeparator.size());

  oldText = RemoveDuplicateEntries(merged, kEntrySeparator);
  oldText = WithinJarBounds(std::move(oldText));
  return oldText;
}

std::string CookieName(std::string_view entry) {
  const std::size_t equals = text::Find(entry, "=");
  return std::string(text::Trim(equals == text::npos ? entry : entry.substr(0, equals)));
}

bool HasCookieNamed(const std::vector<std::string>& entries, std::string_view name) {
  for (const std::string& entry : entries) {
    if (CookieName(entry) == name) return true;
  }
  return false;
}

std::string RemoveDuplicateEntries(std::string_view text, std::string_view separator) {
  std::unordered_set<std::string> seen;
  std::string result;
  result.reserve(text.size() + separator.size());
  for (std::string& piece : text::Split(text, separator)) {
    if (seen.contains(piece)) continue;
    result.append(piece).append(separator);
    seen.insert(std::move(piece));
  }
  if (result.size() >= separator.size()) result.resize(result.size() - separator.size());
  return result;
}

std::string TextBetween(std::string_view text, std::string_view start, std::string_view end) {
  const std::size_t startPos = text::Find(text, start);
  if (startPos == text::npos) return {};
  const std::size_t valueStart = startPos + start.size();
  const std::size_t endPos = text::Find(text, end, valueStart);
  if (endPos == text::npos) return {};
  return std::string(text.substr(valueStart, endPos - valueStart));
}

std::optional<std::string> CookieValue(std::string_view cookies, std::string_view name) {
  while (!cookies.empty()) {
    const std::size_t end = cookies.find(';');
    std::string_view entry = cookies.substr(0, end);
    cookies = end == std::string_view::npos ? std::string_view() : cookies.substr(end + 1);
    while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
    const std::size_t equals = entry.find('=');
    if (equals == std::string_view::npos) continue;
    std::string_view key = entry.substr(0, equals);
    while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
    if (key != name) continue;
    std::string_view value = entry.substr(equals + 1);
    while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
    return std::string(value);
  }
  return std::nullopt;
}

}  // namespace corvane::web
