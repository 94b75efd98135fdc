// The table export: every row of the result list with the columns shown by default, their
// CSV headings first, as CSV for spreadsheet programs. The window's "导出表格…" and the
// collector's --csv write these same bytes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "state/configuration.h"
#include "state/main_form.h"
#include "state/result_columns.h"
#include "ui/file_dialog.h"
#include "ui/report_list.h"

namespace corvane::exports {

// A UTF-8 byte-order mark (so spreadsheet programs read the Chinese texts), then one line of
// `titles` and one per row, cells converted from CP936 to UTF-8; RFC 4180 quoting, CR LF
// line ends. A cell that a spreadsheet would take for a formula (it starts with "=", "+", "-",
// "@", a tab or a CR) is written quoted with a "'" before it, so it is shown as text and never
// evaluated; only a number (text::IsDecimalNumber) in a column marked in `numberColumns` is left as
// it is ("-1.5" stays a number).
std::string CsvText(const std::vector<std::string>& titles,
                    const std::vector<std::vector<std::string>>& rows,
                    const std::vector<bool>& numberColumns = {});

// All rows of a result list whose columns are `table`'s, read in one step, as CsvText: the
// columns shown by default under their CSV headings.
std::string TableCsvText(const ui::ReportList& list,
                         state::ResultColumnTable table = state::kResultListColumns);
// The same with the columns at `columns` (list positions), in that order.
std::string TableCsvText(const ui::ReportList& list, const std::vector<int>& columns,
                         state::ResultColumnTable table = state::kResultListColumns);

// The save dialog of the table export: a CSV file, proposed as "采集宝贝.csv".
class TableExportDialog : public ui::FileDialog {
 public:
  TableExportDialog();
};

// Asks with `dialog` (opening in the program directory) and writes the table to the file
// chosen. A failed write says "导出表格失败！" in status part 0; a cancel does nothing.
void ExportTable(const state::Configuration& configuration, ui::FileDialog& dialog,
                 state::MainForm& form);

}  // namespace corvane::exports
