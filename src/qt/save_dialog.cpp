/*
 * Connects a save-dialog model to Qt. The shower lambda keeps only `parent` and builds a fresh
 * QFileDialog on each call from the model's name, filter, default extension, folder and proposed
 * file. It runs the dialog modally and returns the chosen path, or nothing. The model's texts
 * arrive as CP936, and paths cross between std::filesystem and Qt through QFile's file-name
 * encoding.
 */
#include "qt/save_dialog.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>

#include "qt/qt_text.h"

namespace corvane::qt {

namespace {

// Hands Qt the path's native bytes decoded as a file name; the encodeName on the way back reverses
// it, so a name survives the round trip.
QString PathText(const std::filesystem::path& path) {
  return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

}  // namespace

void BindSaveDialog(ui::FileDialog& dialog, QWidget* parent) {
  dialog.SetShower([parent](const ui::FileDialog& model) -> std::optional<std::filesystem::path> {
    QFileDialog fileDialog(parent);
    fileDialog.setObjectName(FromCp936(model.Name()));
    fileDialog.setAcceptMode(QFileDialog::AcceptSave);
    fileDialog.setFileMode(QFileDialog::AnyFile);
    fileDialog.setOption(QFileDialog::ReadOnly, false);
    const ui::FileDialog::Filter& filter = model.FileFilter();
    // Qt takes the patterns from the parentheses: description 文本文档 with pattern *.txt gives "文本文档
    // (*.txt)".
    fileDialog.setNameFilter(FromCp936(filter.description) + QStringLiteral(" (") +
                             FromCp936(filter.pattern) + QStringLiteral(")"));
    fileDialog.setDefaultSuffix(QString::fromStdString(model.DefaultExtension()));
    fileDialog.setDirectory(PathText(model.InitialFolder()));
    // The proposed name is either a bare name or the full path of the last export.
    fileDialog.selectFile(PathText(model.FileName()));
    // Cancel, or an accept that leaves no selected file, yields no path.
    if (fileDialog.exec() != QDialog::Accepted || fileDialog.selectedFiles().isEmpty()) {
      return std::nullopt;
    }
    return std::filesystem::path(
        QFile::encodeName(fileDialog.selectedFiles().first()).toStdString());
  });
}

}  // namespace corvane::qt
