/*
 * Turns the result list into CSV text and writes it through the save dialog. TableCsvText takes
 * the headings and number flags of the chosen columns from the column table, copies all rows in
 * one read and reorders them when needed. CsvText then writes a byte-order mark, the heading line
 * and one line per row through AppendCsvLine.
 */
#include "export/table_export.h"

#include "export/save_through_dialog.h"
#include "text/charset.h"
#include "text/cp936.h"

namespace corvane::exports {

namespace {

// A spreadsheet reads a cell that starts with one of these as a formula (or, for tab and CR,
// strips them and then does), so a title such as "=HYPERLINK(...)" would run as one.
bool LooksLikeFormula(std::string_view cell) {
  return !cell.empty() && std::string_view("=+-@\t\r").find(cell.front()) != std::string_view::npos;
}

void AppendCsvLine(std::string& out, const std::vector<std::string>& cells,
                   const std::vector<bool>& numberColumns) {
  for (std::size_t c = 0; c < cells.size(); ++c) {
    if (c) out += ',';
    // The checks below run on the UTF-8 text, after conversion.
    const std::string cell = text::Cp936ToUtf8(cells[c]);
    const bool holdsNumber =
        c < numberColumns.size() && numberColumns[c] && text::IsDecimalNumber(cell);
    // Quoted with a leading ' the cell is shown as the text it is, never evaluated.
    const bool neutralised = !holdsNumber && LooksLikeFormula(cell);
    // Examples: abc is written bare; a"b becomes "a""b"; =1+1 in a text column becomes "'=1+1";
    // -1.5 in a number column stays -1.5.
    if (!neutralised && cell.find_first_of(",\"\r\n") == std::string::npos) {
      out += cell;
      continue;
    }
    out += '"';
    if (neutralised) out += '\'';
    for (char ch : cell) {
      if (ch == '"') out += '"';
      out += ch;
    }
    out += '"';
  }
  out += "\r\n";
}

}  // namespace

std::string CsvText(const std::vector<std::string>& titles,
                    const std::vector<std::vector<std::string>>& rows,
                    const std::vector<bool>& numberColumns) {
  std::string out = "\xEF\xBB\xBF";
  // The heading line gets no number flags, so a heading starting with "-" or "=" is neutralised
  // like any text cell.
  AppendCsvLine(out, titles, {});
  for (const auto& row : rows) AppendCsvLine(out, row, numberColumns);
  return out;
}

std::string TableCsvText(const ui::ReportList& list, state::ResultColumnTable table) {
  return TableCsvText(list, state::DefaultColumns(table), table);
}

std::string TableCsvText(const ui::ReportList& list, const std::vector<int>& columns,
                         state::ResultColumnTable table) {
  std::vector<std::string> titles;
  std::vector<bool> numberColumns;
  for (const int c : columns) {
    // Headings and number flags come from table[c], so each entry of columns must be a valid index
    // into table.
    titles.push_back(state::CsvHeadingText(table[c]));
    numberColumns.push_back(table[c].holdsNumber);
  }
  std::vector<std::vector<std::string>> rows = list.Rows();
  // Only the exact sequence 0..n-1 over the whole table uses the rows as read; a subset or another
  // order rebuilds each row.
  bool everyColumnInOrder = columns.size() == table.size();
  for (std::size_t c = 0; everyColumnInOrder && c < columns.size(); ++c) {
    everyColumnInOrder = columns[c] == static_cast<int>(c);
  }
  if (!everyColumnInOrder) {
    for (auto& row : rows) {
      std::vector<std::string> shown;
      shown.reserve(columns.size());
      for (const int c : columns)
        shown.push_back(c < static_cast<int>(row.size()) ? std::move(row[c]) : "");
      row = std::move(shown);
    }
  }
  return CsvText(titles, rows, numberColumns);
}

TableExportDialog::TableExportDialog()
    : ui::FileDialog(text::T("对话框_导出表格"), "采集宝贝.csv", {text::T("CSV 表格"), "*.csv"},
                     "csv") {}

void ExportTable(const state::Configuration& configuration, ui::FileDialog& dialog,
                 state::MainForm& form) {
  SaveThroughDialog(
      configuration, dialog, form, [&form] { return TableCsvText(form.超级列表框_采集宝贝); },
      text::T("导出表格失败！"));
}

}  // namespace corvane::exports
