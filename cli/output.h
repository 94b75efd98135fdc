// The collector's renderings of the result list: tab-separated lines for the terminal and
// CSV for spreadsheet programs, both UTF-8.
#pragma once

#include <string>
#include <vector>

#include "export/table_export.h"

namespace corvane::cli {

using Rows = std::vector<std::vector<std::string>>;  // CP936 cells

// One line per row, cells joined by tabs; tabs, line breaks and every other control character
// inside a cell become spaces (TerminalText).
std::string TabSeparatedText(const Rows& rows);

// UTF-8 text fit for a terminal: every control character (C0 with tab, CR and LF, DEL, and the
// C1 controls U+0080-U+009F) a space, so that a server's or a user's text cannot move the
// cursor, ring the bell or send the terminal an escape sequence.
std::string TerminalText(std::string utf8);

// The CSV is the window's table export (export/table_export.h).
using exports::CsvText;

}  // namespace corvane::cli
