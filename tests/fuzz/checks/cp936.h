// Properties of the CP936 text conventions: splitting, boundary-aware search, trimming and the
// text/integer conversions, on arbitrary bytes.
#pragma once

#include <charconv>
#include <limits>
#include <string>
#include <string_view>

#include "fuzz/checks/check.h"
#include "text/cp936.h"

namespace corvane::fuzz {

namespace detail {

// The first boundary-aligned occurrence at or after `from`, found the slow way.
inline std::size_t NaiveFind(std::string_view text, std::string_view needle, std::size_t from) {
  const auto boundary = Boundaries(text);
  if (needle.empty()) return from < text.size() ? from : text::npos;
  for (std::size_t pos = from; pos + needle.size() <= text.size(); ++pos) {
    if (boundary[pos] && text.compare(pos, needle.size(), needle) == 0) return pos;
  }
  return text::npos;
}

// Full-width forms of an ASCII text's digits, signs and blanks, as typed with a Chinese IME.
inline std::string FullWidth(std::string_view ascii) {
  std::string wide;
  for (const char c : ascii) {
    if (c >= '0' && c <= '9') {
      wide += '\xA3';
      wide += static_cast<char>(0xB0 + (c - '0'));
    } else if (c == '+') {
      wide += "\xA3\xAB";
    } else if (c == '-') {
      wide += "\xA3\xAD";
    } else if (c == ' ') {
      wide += "\xA1\xA1";
    } else {
      wide += c;
    }
  }
  return wide;
}

// True unless the text ends in a lead byte that has no byte after it. After such a separator
// the split goes on at the next byte, which the text's own walk takes as a trail byte.
inline bool EndsOnWholeCharacter(std::string_view text) {
  std::size_t pos = 0;
  std::size_t last = 0;
  while (pos < text.size()) {
    last = pos;
    pos += text::CharLength(text, pos);
  }
  return text.empty() || pos - last == 2 ||
         !text::IsLeadByte(static_cast<unsigned char>(text[last]));
}

inline bool IsAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// ToInteger of an ASCII text, read with the standard library and saturated.
inline long long ReferenceInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::size_t end = i;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  if (end == i) return 0;
  std::string digits(negative ? 1 : 0, '-');
  digits.append(text.substr(i, end - i));
  long long value = 0;
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    return negative ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
  }
  return value;
}

}  // namespace detail

// Input: text, then optionally a zero byte and a separator/needle (a short default otherwise).
inline void CheckCp936(std::string_view input) {
  const auto [text, extra, hasExtra] = SplitAtZero(input);
  const std::string_view separator = hasExtra ? extra : std::string_view("|");
  const auto boundary = Boundaries(text);

  // Split: the pieces start on character boundaries (for a separator of whole characters), hold
  // no separator, and joined again give the text back (less a trailing separator).
  const bool wholeSeparator = detail::EndsOnWholeCharacter(separator);
  const auto pieces = text::Split(text, separator);
  CORVANE_CHECK(text.empty() == pieces.empty());
  std::string joined;
  std::size_t offset = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    CORVANE_CHECK(offset <= text.size() && (boundary[offset] || !wholeSeparator));
    CORVANE_CHECK(text.compare(offset, pieces[i].size(), pieces[i]) == 0);
    if (!separator.empty()) CORVANE_CHECK(text::Find(pieces[i], separator) == text::npos);
    if (i) joined += separator;
    joined += pieces[i];
    offset += pieces[i].size() + separator.size();
  }
  CORVANE_CHECK(joined == text || std::string(joined).append(separator) == text);

  // Find from every boundary agrees with the slow search (a few starts, to stay fast).
  std::size_t starts = 0;
  for (std::size_t from = 0; from <= text.size() && starts < 16; ++from) {
    if (!boundary[from]) continue;
    ++starts;
    CORVANE_CHECK(text::Find(text, separator, from) == detail::NaiveFind(text, separator, from));
  }

  // ReplaceAll by the same text changes nothing; removal leaves no boundary-aligned hit from
  // the start when the separator is one ASCII byte.
  CORVANE_CHECK(text::ReplaceAll(text, separator, separator) == text);
  if (separator.size() == 1 && static_cast<unsigned char>(separator[0]) < 0x80) {
    CORVANE_CHECK(!text::Contains(text::ReplaceAll(text, separator, ""), separator));
  }

  // Trim: a whole-character slice with no blank at either end, and a second trim keeps it.
  const std::string_view trimmed = text::Trim(text);
  CORVANE_CHECK(trimmed.data() >= text.data() &&
                trimmed.data() + trimmed.size() <= text.data() + text.size());
  const std::size_t begin = static_cast<std::size_t>(trimmed.data() - text.data());
  CORVANE_CHECK(boundary[begin] && boundary[begin + trimmed.size()]);
  CORVANE_CHECK(text::Trim(trimmed) == trimmed);
  if (!trimmed.empty()) {
    CORVANE_CHECK(trimmed.front() != ' ' && !trimmed.starts_with("\xA1\xA1"));
    const auto inner = Boundaries(trimmed);
    std::size_t last = trimmed.size() - 1;
    while (!inner[last]) --last;
    const std::string_view lastCharacter = trimmed.substr(last);
    CORVANE_CHECK(lastCharacter != " " && lastCharacter != "\xA1\xA1");
  }

  // ToInteger: ASCII text reads as the standard library reads it, and its full-width form
  // reads the same; NumberText and ToInteger are inverse.
  const long long value = text::ToInteger(text);
  CORVANE_CHECK(text::ToInteger(text::NumberText(value)) == value);
  if (detail::IsAscii(text)) {
    CORVANE_CHECK(value == detail::ReferenceInteger(text));
    CORVANE_CHECK(text::ToInteger(detail::FullWidth(text)) == value);
  }
}

}  // namespace corvane::fuzz
