/*
 * Holds the save steps the exports share. The initial folder is set before ShowSave, makeText runs
 * only on a confirmed choice, and only a failed write touches the status bar.
 */
#include "export/save_through_dialog.h"

#include "platform/files.h"

namespace corvane::exports {

bool SaveThroughDialog(const state::Configuration& configuration, ui::FileDialog& dialog,
                       state::MainForm& form, const std::function<std::string()>& makeText,
                       std::string_view failureText) {
  dialog.SetInitialFolder(configuration.programDirectory);
  if (!dialog.ShowSave()) return false;
  if (!platform::WriteWholeFile(dialog.FileName(), makeText())) {
    form.状态条1.SetStatusText(state::kStatusTask, std::string(failureText));
    return false;
  }
  return true;
}

}  // namespace corvane::exports
