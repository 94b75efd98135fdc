#include "cli/output.h"

#include "text/charset.h"

namespace corvane::cli {

std::string TabSeparatedText(const Rows& rows) {
  std::string out;
  for (const auto& row : rows) {
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (c) out += '\t';
      std::string cell = text::Cp936ToUtf8(row[c]);
      for (char& ch : cell) {
        if (ch == '\t' || ch == '\r' || ch == '\n') ch = ' ';
      }
      out += cell;
    }
    out += '\n';
  }
  return out;
}

}  // namespace corvane::cli
