// The Qt file dialog behind a save-dialog model (ui::FileDialog): shown modally over the
// window, in the model's folder with its proposed name and filter; it asks before an existing
// file is overwritten and adds the default extension to a name typed without one.
#pragma once

#include <QWidget>

#include "ui/file_dialog.h"

namespace corvane::qt {

// Makes `dialog` show a QFileDialog over `parent` (which must outlive the binding).
void BindSaveDialog(ui::FileDialog& dialog, QWidget* parent);

}  // namespace corvane::qt
