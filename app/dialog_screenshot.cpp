// corvane-dialog-screenshot OUT.png: renders the save dialog of 导出网址 as the main window opens
// it (Qt's own file dialog, its texts in Chinese) and saves it as a PNG. scripts/screenshots
// runs it offscreen.
#include <QApplication>
#include <filesystem>
#include <iostream>

#include "qt/save_dialog.h"
#include "qt/translations.h"
#include "screenshot_kit.h"
#include "state/main_form.h"

int main(int argc, char* argv[]) {
  using namespace corvane;
  QApplication app(argc, argv);
  const std::optional<QStringList> pictures =
      screenshots::Pictures(1, "usage: corvane-dialog-screenshot OUT.png");
  if (!pictures) return 2;
  qt::InstallQtTranslations();

  const auto folder = std::filesystem::temp_directory_path() / "corvane-dialog-screenshot";
  std::filesystem::create_directories(folder);
  state::MainForm form;
  ui::FileDialog& dialog = form.通用对话框1;
  dialog.SetInitialFolder(folder);
  qt::BindSaveDialog(dialog, nullptr);

  if (!screenshots::SaveModalDialog([&] { dialog.ShowSave(); }, pictures->at(0), 800,
                                    "corvane-dialog-screenshot")) {
    return 1;
  }
  std::cout << "corvane-dialog-screenshot: saved " << pictures->at(0).toStdString() << "\n";
  return 0;
}
