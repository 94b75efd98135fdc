/*
 * Runs the supplied shower, treats no answer or an empty path as a cancel, and adds the default
 * extension to a chosen name that has none.
 */
#include "ui/file_dialog.h"

namespace corvane::ui {

bool FileDialog::ShowSave() {
  if (!shower_) return false;
  std::optional<std::filesystem::path> chosen = shower_(*this);
  if (!chosen || chosen->empty()) return false;
  if (!defaultExtension_.empty() && !chosen->has_extension()) {
    chosen->replace_extension(defaultExtension_);
  }
  fileName_ = std::move(*chosen);
  return true;
}

}  // namespace corvane::ui
