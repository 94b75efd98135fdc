/*
 * Run-time helpers over the result-column table: lookup by key, headings converted from UTF-8 by
 * text::T, and the view's columns and default positions taken from whichever table span is passed.
 */
#include "state/result_columns.h"

#include "text/charset.h"

namespace corvane::state {

// Linear scan; returns the first column with a matching key.
int FindResultColumn(std::string_view key) {
  for (int c = 0; c < kResultListColumnCount; ++c) {
    if (kResultListColumns[c].key == key) return c;
  }
  return -1;
}

std::string HeadingText(const ResultColumn& column) {
  return text::T(std::string(column.headingUtf8));
}

std::string CsvHeadingText(const ResultColumn& column) {
  // Every entry in kResultListColumns leaves the CSV heading empty, so each falls back to its list
  // heading.
  return column.csvHeadingUtf8.empty() ? HeadingText(column)
                                       : text::T(std::string(column.csvHeadingUtf8));
}

std::vector<ui::ReportColumn> ReportColumns(ResultColumnTable table) {
  std::vector<ui::ReportColumn> columns;
  columns.reserve(table.size());
  for (const ResultColumn& column : table) {
    columns.push_back({HeadingText(column), column.width, column.alignment});
  }
  return columns;
}

std::vector<int> DefaultColumns(ResultColumnTable table) {
  std::vector<int> columns;
  for (std::size_t c = 0; c < table.size(); ++c) {
    // Positions are within the given table; for the full table this yields 0 to 7.
    if (table[c].shownByDefault) columns.push_back(static_cast<int>(c));
  }
  return columns;
}

}  // namespace corvane::state
