// Texts to post, one per converted row, made from a template with named fields: each column's
// heading in braces ({单价}, {淘口令}, {推广链接}, {券额} ...) and {标题} for the title. A field
// the template names that is no column stays as typed; a line whose fields all came out empty
// (the coupon's line of an item without one) is left out. Templates and texts are UTF-8, so a
// template may hold what CP936 cannot (emoji); the rows' cells are CP936 and are converted.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "state/configuration.h"
#include "state/main_form.h"
#include "ui/file_dialog.h"
#include "ui/report_list.h"

namespace corvane::exports {

// The template used when the user has not written one (UTF-8): title, price, coupon, 淘口令,
// promotion link, then a blank line; CR LF line ends.
std::string DefaultPromotionTemplate();

// The text of one row (its cells in list column order, CP936), UTF-8.
std::string PromotionText(std::string_view templateUtf8, const ui::ReportList::Row& row);

// The texts of `rows` of the list (every row when empty) that have a promotion link, one after
// another, UTF-8.
std::string PromotionTexts(std::string_view templateUtf8, const ui::ReportList& list,
                           const std::vector<int>& rows = {});

// How many of those rows have a promotion link.
int ConvertedRowCount(const ui::ReportList& list, const std::vector<int>& rows = {});

// The save dialog of 导出推广文案…: a text file, proposed as "推广文案.txt".
class PromotionTextsDialog : public ui::FileDialog {
 public:
  PromotionTextsDialog();
};

// 导出推广文案…: the texts of every converted row through `dialog`, in the program's folder;
// the status bar then says how many rows were written, or that the file could not be.
void ExportPromotionTexts(const state::Configuration& configuration, ui::FileDialog& dialog,
                          state::MainForm& form, std::string_view templateUtf8);

}  // namespace corvane::exports
