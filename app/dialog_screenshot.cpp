// corvane-dialog-screenshot OUT.png: renders the save dialog of 导出网址 as the main window opens
// it (Qt's own file dialog, its texts in Chinese) and saves it as a PNG. scripts/screenshots
// runs it offscreen.
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QPixmap>
#include <QTimer>
#include <filesystem>
#include <iostream>

#include "qt/save_dialog.h"
#include "qt/translations.h"
#include "state/main_form.h"

int main(int argc, char* argv[]) {
  using namespace corvane;
  QApplication app(argc, argv);
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() != 2) {
    std::cerr << "usage: corvane-dialog-screenshot OUT.png\n";
    return 2;
  }
  qt::InstallQtTranslations();

  const auto folder = std::filesystem::temp_directory_path() / "corvane-dialog-screenshot";
  std::filesystem::create_directories(folder);
  state::MainForm form;
  ui::FileDialog& dialog = form.通用对话框1;
  dialog.SetInitialFolder(folder);
  qt::BindSaveDialog(dialog, nullptr);

  bool saved = false;
  // The dialog is modal: it is photographed from inside its own loop, then closed.
  QTimer::singleShot(0, [&] {
    QElapsedTimer clock;
    clock.start();
    QFileDialog* shown = nullptr;
    while (!shown && clock.elapsed() < 10000) {
      QApplication::processEvents(QEventLoop::AllEvents, 20);
      shown = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    }
    if (!shown) return;
    while (clock.elapsed() < 800) QApplication::processEvents(QEventLoop::AllEvents, 20);
    saved = shown->grab().save(arguments[1], "PNG");
    shown->reject();
  });
  dialog.ShowSave();
  if (!saved) {
    std::cerr << "corvane-dialog-screenshot: cannot render the dialog into "
              << arguments[1].toStdString() << "\n";
    return 1;
  }
  std::cout << "corvane-dialog-screenshot: saved " << arguments[1].toStdString() << "\n";
  return 0;
}
