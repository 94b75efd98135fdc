// Properties of the collector's input readers on arbitrary file contents: a file is either
// refused with a BadInput that names it, or read into CP936 text that holds no control
// character, and its keywords are whole trimmed lines.
#pragma once

#include <string>
#include <string_view>

#include "cli/input_text.h"
#include "fuzz/checks/check.h"
#include "text/charset.h"

namespace corvane::fuzz {

inline void CheckCollectorInputs(std::string_view bytes) {
  const std::string name = "the keywords file \"k.txt\"";
  std::string text;
  try {
    text = cli::DecodeTextFile(bytes, name);
  } catch (const cli::BadInput& refused) {
    CORVANE_CHECK(std::string_view(refused.what()).starts_with(name));
    return;
  }

  // What was read: CP936 characters, with tabs and line breaks as the only control bytes.
  CORVANE_CHECK(cli::IsValidCp936(text));
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    CORVANE_CHECK(byte >= 0x20 || c == '\t' || c == '\r' || c == '\n');
    CORVANE_CHECK(byte != 0x7F);
  }
  std::string_view unmarked = bytes;
  if (unmarked.starts_with("\xEF\xBB\xBF")) unmarked.remove_prefix(3);
  if (text::IsValidUtf8(unmarked)) {
    CORVANE_CHECK(text == text::Utf8ToCp936(unmarked));
  } else {
    CORVANE_CHECK(text == bytes);  // CP936 as it stands
  }

  // Keywords: one per non-blank line, trimmed, none holding a line break.
  const auto keywords = cli::KeywordLines(text);
  std::size_t lines = 1;
  for (const char c : text) lines += c == '\n';
  CORVANE_CHECK(keywords.size() <= lines);
  for (const auto& keyword : keywords) {
    CORVANE_CHECK(!keyword.empty() && cli::TrimBlanks(keyword) == keyword);
    CORVANE_CHECK(keyword.find('\n') == std::string::npos);
    CORVANE_CHECK(text.find(keyword) != std::string::npos);
  }

  // A filter file: only one final line break goes.
  const std::string filter = cli::WithoutFinalLineBreak(text);
  CORVANE_CHECK(text.starts_with(filter));
  const std::string_view dropped = std::string_view(text).substr(filter.size());
  CORVANE_CHECK(dropped.empty() || dropped == "\n" || dropped == "\r\n");
}

}  // namespace corvane::fuzz
