#include "export/link_export.h"

#include "platform/files.h"
#include "state/main_form.h"
#include "text/charset.h"

namespace corvane::exports {

std::string LinkExportText(const ui::ReportList& list) {
  std::string text;
  for (const std::string& link : list.ColumnTexts(state::kColumnLink)) {
    text.append(link).append("\r\n");
  }
  return text;
}

bool WriteLinkExport(const std::filesystem::path& path, const ui::ReportList& list) {
  return platform::WriteWholeFile(path, LinkExportText(list));
}

void ExportLinks(const state::Configuration& configuration, state::MainForm& form) {
  ui::FileDialog& dialog = form.通用对话框1;
  dialog.SetInitialFolder(configuration.programDirectory);
  if (!dialog.ShowSave()) return;
  // One read of the list: rows a running collection appends afterwards are not exported.
  const std::string links = LinkExportText(form.超级列表框_采集宝贝);
  if (!platform::WriteWholeFile(dialog.FileName(), links)) {
    form.状态条1.SetStatusText(state::kStatusTask, text::T("导出网址失败！"));
  }
}

}  // namespace corvane::exports
