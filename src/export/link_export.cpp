/*
 * Writes the link column of the result list to a file, one link per CR LF line. ExportLinks passes
 * LinkExportText to SaveThroughDialog as the text maker, so the column is read only after the user
 * confirms. WriteLinkExport writes the same text straight to a given path.
 */
#include "export/link_export.h"

#include "export/save_through_dialog.h"
#include "platform/files.h"
#include "state/main_form.h"
#include "text/charset.h"

namespace corvane::exports {

std::string ExportedLink(std::string_view link) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string exported;
  exported.reserve(link.size());
  // In CP936 these bytes are never the second byte of a character: no character is split.
  for (const char c : link) {
    const unsigned char byte = static_cast<unsigned char>(c);
    // Example: a space (0x20) becomes "%20", a CR becomes "%0D" and DEL becomes "%7F"; bytes from
    // 0x80 up pass unchanged.
    if (byte <= 0x20 || byte == 0x7F) {
      exported.append(1, '%').append(1, kHex[byte >> 4]).append(1, kHex[byte & 15]);
    } else {
      exported += c;
    }
  }
  return exported;
}

std::string LinkExportText(const ui::ReportList& list) {
  std::string text;
  for (const std::string& link : list.ColumnTexts(state::kColumnLink)) {
    text.append(ExportedLink(link)).append("\r\n");
  }
  return text;
}

bool WriteLinkExport(const std::filesystem::path& path, const ui::ReportList& list) {
  return platform::WriteWholeFile(path, LinkExportText(list));
}

void ExportLinks(const state::Configuration& configuration, state::MainForm& form) {
  SaveThroughDialog(
      configuration, form.通用对话框1, form,
      [&form] { return LinkExportText(form.超级列表框_采集宝贝); }, text::T("导出网址失败！"));
}

}  // namespace corvane::exports
