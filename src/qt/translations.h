// Qt's own texts (the buttons and labels of its file dialog, its standard context menus) in
// Chinese, so no English appears inside the program's Chinese windows. The translations are
// Qt's, from the system's Qt translation files.
#pragma once

namespace corvane::qt {

// Installs Qt's Simplified Chinese translations into the running application; once is
// enough, later calls do nothing. Without the translation files Qt's texts stay English and
// the program goes on. Returns whether the translations are installed.
bool InstallQtTranslations();

}  // namespace corvane::qt
