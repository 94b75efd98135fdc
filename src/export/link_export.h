// The link export: the link of every row of the result list, each followed by CR LF, as the
// CP936 bytes of the cells (characters a link cannot hold percent-encoded), written to the
// file the user chooses in the save dialog.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "state/configuration.h"
#include "state/main_form.h"
#include "ui/report_list.h"

namespace corvane::exports {

// A link as the export writes it: the characters no link holds (control characters, CR and
// LF among them, and the space) percent-encoded, so that every row stays one line and the
// links line up with the rows; every other byte as the cell holds it.
std::string ExportedLink(std::string_view link);

// The link of every row, from the first to the last, each followed by CR LF.
std::string LinkExportText(const ui::ReportList& list);

// Creates or truncates the file; false when the write failed.
bool WriteLinkExport(const std::filesystem::path& path, const ui::ReportList& list);

// The click handler of 按钮_导出网址: the save dialog opens in the program directory; a
// confirmed choice gets the links of the rows listed at that moment. A failed write says
// "导出网址失败！" in status part 0 (so the user never believes unsaved links are saved);
// a cancel does nothing.
void ExportLinks(const state::Configuration& configuration, state::MainForm& form);

}  // namespace corvane::exports
