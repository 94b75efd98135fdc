// The collector's renderings of the result list: tab-separated lines for the terminal and
// CSV for spreadsheet programs, both UTF-8.
#pragma once

#include <string>
#include <vector>

#include "export/table_export.h"

namespace corvane::cli {

using Rows = std::vector<std::vector<std::string>>;  // CP936 cells

// One line per row, cells joined by tabs; tabs and line breaks inside a cell become spaces.
std::string TabSeparatedText(const Rows& rows);

// The CSV is the window's table export (export/table_export.h).
using exports::CsvText;

}  // namespace corvane::cli
