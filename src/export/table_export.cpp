#include "export/table_export.h"

#include "platform/files.h"
#include "text/charset.h"

namespace corvane::exports {

namespace {

void AppendCsvLine(std::string& out, const std::vector<std::string>& cells) {
  for (std::size_t c = 0; c < cells.size(); ++c) {
    if (c) out += ',';
    const std::string cell = text::Cp936ToUtf8(cells[c]);
    if (cell.find_first_of(",\"\r\n") == std::string::npos) {
      out += cell;
      continue;
    }
    out += '"';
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
                    const std::vector<std::vector<std::string>>& rows) {
  std::string out = "\xEF\xBB\xBF";
  AppendCsvLine(out, titles);
  for (const auto& row : rows) AppendCsvLine(out, row);
  return out;
}

std::string TableCsvText(const ui::ReportList& list, state::ResultColumnTable table) {
  const std::vector<int> columns = state::DefaultColumns(table);
  std::vector<std::string> titles;
  for (const int c : columns) titles.push_back(state::CsvHeadingText(table[c]));
  std::vector<std::vector<std::string>> rows = list.Rows();
  if (columns.size() != table.size()) {
    for (auto& row : rows) {
      std::vector<std::string> shown;
      shown.reserve(columns.size());
      for (const int c : columns)
        shown.push_back(c < static_cast<int>(row.size()) ? std::move(row[c]) : "");
      row = std::move(shown);
    }
  }
  return CsvText(titles, rows);
}

TableExportDialog::TableExportDialog()
    : ui::FileDialog(text::T("对话框_导出表格"), "采集宝贝.csv", {text::T("CSV 表格"), "*.csv"},
                     "csv") {}

void ExportTable(const state::Configuration& configuration, ui::FileDialog& dialog,
                 state::MainForm& form) {
  dialog.SetInitialFolder(configuration.programDirectory);
  if (!dialog.ShowSave()) return;
  // One read of the list: rows a running collection appends afterwards are not exported.
  const std::string csv = TableCsvText(form.超级列表框_采集宝贝);
  if (!platform::WriteWholeFile(dialog.FileName(), csv)) {
    form.状态条1.SetStatusText(state::kStatusTask, text::T("导出表格失败！"));
  }
}

}  // namespace corvane::exports
