/*
 * Fills a UTF-8 template once for each result row that has a promotion link, and saves the joined
 * texts through the save dialog. PromotionText walks the template line by line, and FillLine puts
 * each field's cell, converted from CP936, in place of the field. PromotionTexts and
 * ConvertedRowCount pick rows the same way, through RowsOf and HasPromotionLink, so the count
 * shown after an export matches the texts written.
 */
#include "export/promotion_text.h"

#include "export/save_through_dialog.h"
#include "state/result_columns.h"
#include "text/charset.h"
#include "text/cp936.h"

namespace corvane::exports {

namespace {

// The column a field names; -1 when none.
int FieldColumn(std::string_view nameUtf8) {
  // 标题 is matched first, so {标题} reaches the title column whatever that column's heading is.
  if (nameUtf8 == "标题") return state::kColumnTitle;
  for (int c = 0; c < state::kResultListColumnCount; ++c) {
    if (state::kResultListColumns[c].headingUtf8 == nameUtf8) return c;
  }
  return -1;
}

// One template line with its fields filled; `anyField` and `anyText` tell whether it named a
// field and whether one of them had text.
std::string FillLine(std::string_view line, const ui::ReportList::Row& row, bool& anyField,
                     bool& anyText) {
  std::string out;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t open = line.find('{', at);
    const std::size_t close = open == std::string_view::npos ? open : line.find('}', open + 1);
    // With no '{' left, or a '{' with no '}' after it, the rest of the line is copied as typed.
    if (close == std::string_view::npos) {
      out.append(line.substr(at));
      break;
    }
    // The innermost brace before the close opens the field: "{{单价}" keeps its first brace.
    const std::size_t start = line.rfind('{', close);
    out.append(line.substr(at, start - at));
    const int column = FieldColumn(line.substr(start + 1, close - start - 1));
    if (column < 0) {
      out.append(line.substr(start, close - start + 1));
    } else {
      anyField = true;
      // A row shorter than the field's column gives empty text, which counts as empty when
      // deciding whether to drop the line.
      const std::string cell = column < static_cast<int>(row.size()) ? row[column] : "";
      if (!cell.empty()) anyText = true;
      out += text::Cp936ToUtf8(cell);
    }
    at = close + 1;
  }
  return out;
}

ui::ReportList::Row RowAt(const ui::ReportList& list, int row) {
  ui::ReportList::Row cells(list.ColumnCount());
  for (int c = 0; c < list.ColumnCount(); ++c) cells[c] = list.Cell(row, c);
  return cells;
}

bool HasPromotionLink(const ui::ReportList& list, int row) {
  return !list.Cell(row, state::kColumnPromotionLink).empty();
}

std::vector<int> RowsOf(const ui::ReportList& list, const std::vector<int>& rows) {
  std::vector<int> chosen;
  if (rows.empty()) {
    for (int r = 0; r < list.RowCount(); ++r) chosen.push_back(r);
  } else {
    for (const int r : rows) {
      // Indices outside the list are skipped; a repeated index is taken each time it appears.
      if (r >= 0 && r < list.RowCount()) chosen.push_back(r);
    }
  }
  return chosen;
}

}  // namespace

std::string DefaultPromotionTemplate() {
  return "{标题}\r\n【在售价】{单价}元\r\n【优惠券】{优惠券}\r\n【淘口令】{淘口令}\r\n"
         "【下单链接】{推广链接}\r\n\r\n";
}

std::string PromotionText(std::string_view templateUtf8, const ui::ReportList::Row& row) {
  std::string out;
  std::size_t at = 0;
  while (at < templateUtf8.size()) {
    std::size_t end = templateUtf8.find('\n', at);
    // The line keeps its '\n', so a dropped line takes its line end with it: "【优惠券】{优惠券}\r\n" with
    // an empty coupon cell leaves no blank line behind.
    end = end == std::string_view::npos ? templateUtf8.size() : end + 1;
    const std::string_view line = templateUtf8.substr(at, end - at);
    bool anyField = false;
    bool anyText = false;
    std::string filled = FillLine(line, row, anyField, anyText);
    // A line with no field is always kept; a line with fields is kept when at least one of them
    // had text.
    if (!anyField || anyText) out += filled;
    at = end;
  }
  return out;
}

std::string PromotionTexts(std::string_view templateUtf8, const ui::ReportList& list,
                           const std::vector<int>& rows) {
  std::string out;
  for (const int r : RowsOf(list, rows)) {
    if (HasPromotionLink(list, r)) out += PromotionText(templateUtf8, RowAt(list, r));
  }
  return out;
}

int ConvertedRowCount(const ui::ReportList& list, const std::vector<int>& rows) {
  int count = 0;
  for (const int r : RowsOf(list, rows)) count += HasPromotionLink(list, r);
  return count;
}

PromotionTextsDialog::PromotionTextsDialog()
    : ui::FileDialog(text::T("对话框_导出推广文案"), "推广文案.txt", {text::T("文本文件"), "*.txt"},
                     "txt") {}

void ExportPromotionTexts(const state::Configuration& configuration, ui::FileDialog& dialog,
                          state::MainForm& form, std::string_view templateUtf8) {
  const ui::ReportList& list = form.超级列表框_采集宝贝;
  int written = 0;
  const auto texts = [&] {
    // Counted in the same call as the texts, after the dialog is confirmed, so both read the list
    // at that moment. On a cancel, written stays 0 and no status is shown.
    written = ConvertedRowCount(list);
    return PromotionTexts(templateUtf8, list);
  };
  if (SaveThroughDialog(configuration, dialog, form, texts, text::T("导出推广文案失败！"))) {
    form.状态条1.SetStatusText(
        state::kStatusTask,
        text::T("导出推广文案完成：") + text::NumberText(written) + text::T("件宝贝"));
  }
}

}  // namespace corvane::exports
