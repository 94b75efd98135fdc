/*
 * Turns CP936 result rows into tab-joined UTF-8 lines for a terminal. Each cell is converted to
 * UTF-8 first, then every control character in it is replaced by a space.
 */
#include "cli/output.h"

#include "text/charset.h"

namespace corvane::cli {

std::string TerminalText(std::string utf8) {
  std::string shown;
  shown.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    const unsigned char next = i + 1 < utf8.size() ? static_cast<unsigned char>(utf8[i + 1]) : 0;
    if (c < 0x20 || c == 0x7F) {
      shown += ' ';
    } else if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {  // U+0080-U+009F
      shown += ' ';
      ++i;
    } else {
      shown += static_cast<char>(c);
    }
  }
  return shown;
}

std::string TabSeparatedText(const Rows& rows) {
  std::string out;
  for (const auto& row : rows) {
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (c) out += '\t';
      out += TerminalText(text::Cp936ToUtf8(row[c]));
    }
    out += '\n';
  }
  return out;
}

}  // namespace corvane::cli
