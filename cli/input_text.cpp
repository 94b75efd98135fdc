#include "cli/input_text.h"

#include "text/charset.h"
#include "text/cp936.h"

namespace corvane::cli {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Lines split at LF, each without its CR; the last line break adds no line.
std::vector<std::string_view> RawLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }
  return lines;
}

// 1-based number of the first line for which `valid` is false, 0 when there is none.
template <typename Valid>
std::size_t FirstBadLine(std::string_view bytes, Valid valid) {
  const auto lines = RawLines(bytes);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!valid(lines[i])) return i + 1;
  }
  return 0;
}

}  // namespace

bool IsValidCp936(std::string_view bytes) {
  // No CP936 character decodes to U+FFFD, which marks every invalid sequence.
  return text::Cp936ToUtf8(bytes).find("\xEF\xBF\xBD") == std::string::npos;
}

std::string DecodeTextFile(std::string_view bytes, const std::string& what) {
  if (const std::size_t bad = FirstBadLine(bytes, [](std::string_view line) {
        for (unsigned char c : line) {
          if ((c < 0x20 && c != '\t' && c != '\r') || c == 0x7F) return false;
        }
        return true;
      })) {
    throw BadInput(what + " is not a text file (line " + std::to_string(bad) +
                   " holds a control character)");
  }
  const bool marked = bytes.starts_with(kByteOrderMark);
  if (marked) bytes.remove_prefix(kByteOrderMark.size());
  if (text::IsValidUtf8(bytes)) return text::Utf8ToCp936(bytes);
  const std::size_t badUtf8 = FirstBadLine(bytes, text::IsValidUtf8);
  if (marked) {
    throw BadInput(what + " is marked as UTF-8 but line " + std::to_string(badUtf8) +
                   " is not valid UTF-8");
  }
  if (IsValidCp936(bytes)) return std::string(bytes);
  // The encoding that reads further is the one the file was meant to be in.
  const std::size_t badCp936 = FirstBadLine(bytes, IsValidCp936);
  const bool utf8Further = badUtf8 >= badCp936;
  throw BadInput(what + " is neither UTF-8 nor CP936 text: line " +
                 std::to_string(utf8Further ? badUtf8 : badCp936) + " is not valid " +
                 (utf8Further ? "UTF-8" : "CP936"));
}

std::string_view TrimBlanks(std::string_view cp936) {
  // The program's trim takes spaces and full-width spaces; tabs are blanks in a list file too.
  while (true) {
    const std::size_t before = cp936.size();
    cp936 = text::Trim(cp936);
    while (!cp936.empty() && cp936.front() == '\t') cp936.remove_prefix(1);
    while (!cp936.empty() && cp936.back() == '\t') cp936.remove_suffix(1);
    if (cp936.size() == before) return cp936;
  }
}

std::vector<std::string> KeywordLines(std::string_view cp936) {
  std::vector<std::string> keywords;
  for (const std::string_view line : RawLines(cp936)) {
    const std::string_view keyword = TrimBlanks(line);
    if (!keyword.empty()) keywords.emplace_back(keyword);
  }
  return keywords;
}

std::string WithoutFinalLineBreak(std::string text) {
  if (text.ends_with("\r\n")) {
    text.resize(text.size() - 2);
  } else if (text.ends_with('\n')) {
    text.pop_back();
  }
  return text;
}

}  // namespace corvane::cli
