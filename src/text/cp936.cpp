/*
 * Text helpers over CP936 bytes that advance by whole characters through CharLength. A separator,
 * needle or space therefore matches only where a character starts, never at the trailing byte of a
 * double-byte character. The number readers first fold full-width digits, signs, the point and the
 * space to their ASCII forms.
 */
#include "text/cp936.h"

#include <charconv>
#include <limits>

namespace corvane::text {

std::vector<std::string> Split(std::string_view text, std::string_view separator) {
  std::vector<std::string> pieces;
  // Empty text gives no pieces. Leading or adjacent separators give empty pieces, but a trailing
  // one does not: "a,,b," split on "," gives "a", "", "b".
  if (text.empty()) return pieces;
  if (separator.empty()) {
    pieces.emplace_back(text);
    return pieces;
  }
  std::size_t pieceStart = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (text.compare(pos, separator.size(), separator) == 0) {
      pieces.emplace_back(text.substr(pieceStart, pos - pieceStart));
      pos += separator.size();
      pieceStart = pos;
    } else {
      pos += CharLength(text, pos);
    }
  }
  if (pieceStart < text.size()) pieces.emplace_back(text.substr(pieceStart));
  return pieces;
}

std::size_t Find(std::string_view text, std::string_view needle, std::size_t from) {
  // An empty needle matches at `from`, or nowhere when `from` is at or past the end.
  if (needle.empty()) return from < text.size() ? from : npos;
  // The byte search finds candidates quickly; the character walk, which only ever moves
  // forward, tells whether a candidate starts on a boundary.
  std::size_t boundary = from;
  // The boundary walk carries over from one candidate to the next, so the whole search walks the
  // text once. A candidate that falls inside a character leaves the boundary past it, and the next
  // byte search starts from there.
  for (std::size_t pos = from; (pos = text.find(needle, pos)) != npos; pos = boundary) {
    while (boundary < pos) boundary += CharLength(text, boundary);
    if (boundary == pos) return pos;
  }
  return npos;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  // An empty `from` returns the text unchanged; otherwise the loop would match at the same place
  // forever.
  if (from.empty()) return std::string(text);
  std::string result;
  result.reserve(text.size());
  std::size_t pos = 0;
  // The search resumes after each match, so inserted text is never searched and overlapping
  // matches count once: "aaa" with "aa" gives one replacement and keeps the final "a".
  for (std::size_t hit; (hit = Find(text, from, pos)) != npos; pos = hit + from.size()) {
    result.append(text.substr(pos, hit - pos)).append(to);
  }
  result.append(text.substr(pos));
  return result;
}

namespace {

bool IsFullWidthSpace(std::string_view text, std::size_t pos) {
  // The pos + 1 check makes sure both bytes of the A1 A1 pair exist before they are read.
  return pos + 1 < text.size() && static_cast<unsigned char>(text[pos]) == 0xA1 &&
         static_cast<unsigned char>(text[pos + 1]) == 0xA1;
}

}  // namespace

std::string_view Trim(std::string_view text) {
  // Walk forward by characters: a trailing A1 A1 only counts when it is a whole character.
  std::size_t begin = 0;
  // The leading loop stops at the first other byte, and it only steps over one-byte spaces or
  // whole pairs, so `begin` always lands on a character start.
  while (begin < text.size()) {
    if (text[begin] == ' ') {
      ++begin;
    } else if (IsFullWidthSpace(text, begin)) {
      begin += 2;
    } else {
      break;
    }
  }
  std::size_t end = begin;
  // `end` follows the end of the last non-space character, so trailing spaces are dropped; text
  // that is all spaces gives an empty view.
  for (std::size_t pos = begin; pos < text.size();) {
    const std::size_t length = CharLength(text, pos);
    const bool space = text[pos] == ' ' || IsFullWidthSpace(text, pos);
    pos += length;
    if (!space) end = pos;
  }
  return text.substr(begin, end - begin);
}

namespace {

// The ASCII form of the character at `pos`, folding the full-width forms (A3 xx) of digits,
// signs and the point; `length` receives the character's byte count.
char AsciiForm(std::string_view text, std::size_t pos, std::size_t& length) {
  length = CharLength(text, pos);
  // The trail byte minus 0x80 gives the ASCII form: B0 gives '0' (0x30), AB gives '+', AD gives
  // '-', AE gives '.'.
  if (length == 2 && static_cast<unsigned char>(text[pos]) == 0xA3) {
    const unsigned char trail = static_cast<unsigned char>(text[pos + 1]);
    if ((trail >= 0xB0 && trail <= 0xB9) || trail == 0xAB || trail == 0xAD || trail == 0xAE) {
      return static_cast<char>(trail - 0x80);
    }
  }
  if (length == 2 && IsFullWidthSpace(text, pos)) return ' ';
  // Any other multi-byte character yields '\0', which ends number parsing.
  return length == 1 ? text[pos] : '\0';
}

}  // namespace

// Skips leading blanks, takes one optional sign, then reads digits up to the first non-digit with
// no error: "  12ab" gives 12, and empty text gives 0. Out-of-range values clamp.
long long ToInteger(std::string_view text) {
  std::size_t pos = 0;
  std::size_t length = 0;
  auto current = [&] { return pos < text.size() ? AsciiForm(text, pos, length) : '\0'; };
  while (pos < text.size()) {
    const char c = current();
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') break;
    pos += length;
  }
  bool negative = false;
  if (const char sign = current(); sign == '+' || sign == '-') {
    negative = sign == '-';
    pos += length;
  }
  constexpr unsigned long long limit = std::numeric_limits<long long>::max();
  unsigned long long magnitude = 0;
  for (char c; (c = current()) >= '0' && c <= '9'; pos += length) {
    // Tested before the step, which could otherwise wrap around past 2^64 and come back small.
    const unsigned digit = static_cast<unsigned>(c - '0');
    // With limit 9223372036854775807 and magnitude 922337203685477580, the digit 7 still fits,
    // since (limit - 7) / 10 equals the magnitude, while the digit 8 clamps. So
    // "-9223372036854775808" clamps to the minimum, which is its exact value.
    if (magnitude > (limit - digit) / 10) {
      return negative ? std::numeric_limits<long long>::min()
                      : std::numeric_limits<long long>::max();
    }
    magnitude = magnitude * 10 + digit;
  }
  const long long value = static_cast<long long>(magnitude);
  // The magnitude never exceeds the long long maximum, so neither the cast nor the negation
  // overflows.
  return negative ? -value : value;
}

// Plain ASCII only, with no blanks and no full-width forms. The mantissa needs at least one digit,
// so "." fails while "1." and ".5" pass; an exponent needs digits, so "1e" fails.
bool IsDecimalNumber(std::string_view text) {
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i - start;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t mantissa = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  return i == text.size();
}

std::optional<double> ToDecimal(std::string_view text) {
  // The text's ASCII form, white space dropped at both ends; the library reads the number.
  std::string ascii;
  bool digits = false;
  bool point = false;
  bool trailingSpace = false;
  std::size_t length = 0;
  for (std::size_t pos = 0; pos < text.size(); pos += length) {
    const char c = AsciiForm(text, pos, length);
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
      // A blank counts as trailing only once something has been read, so leading blanks are simply
      // skipped.
      if (!ascii.empty()) trailingSpace = true;
      continue;
    }
    if (trailingSpace) return std::nullopt;  // a blank inside the number
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else if (!((c == '+' || c == '-') && ascii.empty())) {
      return std::nullopt;
    }
    ascii += c;
  }
  if (!digits) return std::nullopt;
  // from_chars takes no plus sign.
  const std::size_t skip = ascii[0] == '+' ? 1 : 0;
  double value = 0;
  const auto [end, error] =
      std::from_chars(ascii.data() + skip, ascii.data() + ascii.size(), value);
  // The library must consume the whole text, or the result is rejected.
  if (error != std::errc() || end != ascii.data() + ascii.size()) return std::nullopt;
  return value;
}

std::string NumberText(long long number) {
  // Plain ASCII digits, with a leading minus for negative numbers.
  return std::to_string(number);
}

}  // namespace corvane::text
