// Properties of the network encodings and the charset conversions on arbitrary bytes.
#pragma once

#include <string>
#include <string_view>

#include "fuzz/checks/check.h"
#include "text/charset.h"
#include "web/encoding.h"

namespace corvane::fuzz {

inline void CheckEncoding(std::string_view bytes) {
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

  // Percent-encoding: only escapes (and the kept characters), and decoding gives the bytes
  // back, less the zero bytes that decoding drops.
  std::string withoutZeros(bytes);
  std::erase(withoutZeros, '\0');
  for (const bool keep : {false, true}) {
    const std::string encoded = web::UrlEncode(bytes, keep);
    for (const char c : encoded) {
      const bool escapeChar = c == '%' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
      const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '.';
      CORVANE_CHECK(escapeChar || (keep && kept));
    }
    if (!keep) CORVANE_CHECK(encoded.size() == 3 * bytes.size());
    CORVANE_CHECK(web::UrlDecode(encoded) == withoutZeros);
  }

  // Decoding never grows the text; text without "%" comes back as it is; fromUtf8 is the
  // plain decoding followed by the charset conversion.
  const std::string decoded = web::UrlDecode(bytes);
  CORVANE_CHECK(decoded.size() <= bytes.size());
  if (bytes.find('%') == std::string_view::npos) CORVANE_CHECK(decoded == bytes);
  CORVANE_CHECK(web::UrlDecode(bytes, true) == web::Utf8ToAnsi(decoded));

  // CP936 -> UTF-8 always gives well-formed UTF-8; when nothing had to be replaced, the way
  // back gives the same bytes.
  const std::string utf8 = web::AnsiToUtf8(bytes);
  CORVANE_CHECK(text::IsValidUtf8(utf8));
  CORVANE_CHECK(utf8 == text::Cp936ToUtf8(bytes));
  if (utf8.find(kReplacement) == std::string::npos) {
    CORVANE_CHECK(web::Utf8ToAnsi(utf8) == bytes);
  }

  // UTF-8 -> CP936 gives whole characters only: read back it needs no replacement, and ASCII
  // passes through both ways unchanged.
  const std::string ansi = web::Utf8ToAnsi(bytes);
  CORVANE_CHECK(ansi == text::Utf8ToCp936(bytes));
  CORVANE_CHECK(web::AnsiToUtf8(ansi).find(kReplacement) == std::string::npos);
  if (text::IsValidUtf8(bytes)) {
    CORVANE_CHECK(ansi.size() <= bytes.size() * 2);
  }
  bool ascii = true;
  for (const char c : bytes) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) CORVANE_CHECK(utf8 == bytes && ansi == bytes);
}

}  // namespace corvane::fuzz
