/*
 * Measures UTF-8 text in terminal cells and builds a progress line that fits one row.
 * EachCharacter decodes each character from its lead byte and passes its start, length and width
 * to a visitor. DisplayWidth sums those widths, and CutToWidth stops before the first character
 * that would overflow. ProgressLine shortens the keyword first, then cuts the whole line.
 */
#include "cli/progress.h"

#include <cstdio>

namespace corvane::cli {

namespace {

bool IsWide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) ||
         (c >= 0x20000 && c <= 0x3FFFD);
}

// Calls `visit(start, length, width)` for every character of valid UTF-8 text.
template <typename Visit>
void EachCharacter(const std::string& utf8, Visit visit) {
  std::size_t i = 0;
  while (i < utf8.size()) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    // The length comes from the lead byte alone, because the text is taken as valid UTF-8. A
    // sequence cut off at the end is decoded from the bytes that are present.
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The mask keeps the lead byte's payload bits; for a length of 3 it is 0x3F >> 2 = 0x0F.
    char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k) {
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    if (!visit(i, length, IsWide(c) ? 2 : 1)) return;
    i += length;
  }
}

}  // namespace

int DisplayWidth(const std::string& utf8) {
  int width = 0;
  EachCharacter(utf8, [&](std::size_t, std::size_t, int w) {
    width += w;
    return true;
  });
  return width;
}

std::string ElapsedText(double seconds) {
  // Fractions are dropped: 3725.9 seconds gives 1:02:05, and 75 seconds gives 1:15.
  const long total = static_cast<long>(seconds);
  char buffer[32];
  if (total >= 3600) {
    std::snprintf(buffer, sizeof buffer, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60,
                  total % 60);
  } else {
    std::snprintf(buffer, sizeof buffer, "%ld:%02ld", total / 60, total % 60);
  }
  return buffer;
}

namespace {

// The longest start of `utf8` that takes at most `room` cells.
std::string CutToWidth(const std::string& utf8, int room) {
  std::size_t cut = 0;
  int width = 0;
  EachCharacter(utf8, [&](std::size_t start, std::size_t length, int w) {
    if (width + w > room) return false;
    width += w;
    cut = start + length;
    return true;
  });
  return utf8.substr(0, cut);
}

}  // namespace

std::string ProgressLine(const Progress& p, int columns) {
  char rate[32];
  // Pages per second over the whole run. Zero elapsed seconds shows 0.0 instead of dividing by
  // zero.
  std::snprintf(rate, sizeof rate, "%.1f", p.seconds > 0 ? p.pagesRequested / p.seconds : 0.0);
  const std::string head =
      "keyword " + std::to_string(p.keyword) + "/" + std::to_string(p.keywordCount) + " ";
  const std::string tail = " | page " + std::to_string(p.page) + "/" +
                           (p.plan > 0 ? std::to_string(p.plan) : "?") + " | " +
                           std::to_string(p.rows) + " rows | " + std::to_string(p.pagesFailed) +
                           " failed | " + rate + " pages/s | " + ElapsedText(p.seconds);
  // A line wider than the terminal would wrap, and the carriage return would then redraw only
  // its last part. One cell stays free for the cursor; a long keyword gives way first.
  const int room = columns - 1;
  std::string keyword = p.keywordText;
  const int keywordRoom = room - DisplayWidth(head) - DisplayWidth(tail);
  // With 80 columns the room is 79. If head and tail take 60 cells, a keyword wider than 19 is cut
  // to 18 cells plus a one-cell ellipsis. A keyword room of 1 or less drops the keyword entirely,
  // and columns of 1 or less leave the line uncut.
  if (room > 0 && DisplayWidth(keyword) > keywordRoom) {
    keyword = keywordRoom > 1 ? CutToWidth(keyword, keywordRoom - 1) + "\u2026" : "";
  }
  const std::string line = head + keyword + tail;
  // Head and tail alone may exceed the room, so the joined line is cut again.
  return room > 0 ? CutToWidth(line, room) : line;
}

}  // namespace corvane::cli
