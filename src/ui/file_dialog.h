// The model of a file save dialog: its settings, the path of the latest confirmed choice, and
// a way to show it that the window supplies (a Qt dialog; a test gives a scripted answer).
// Captions are CP936; paths are file system paths, so that no name is lost to the code page.
// Used on the UI thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "ui/controls.h"

namespace corvane::ui {

class FileDialog : public Control {
 public:
  struct Filter {
    std::string description;  // "文本文档"
    std::string pattern;      // "*.txt"
  };
  // Shows the dialog modally with the given settings; the full path chosen, or nothing when
  // the user cancelled. It asks before an existing file is overwritten and refuses a folder
  // that does not exist.
  using Shower = std::function<std::optional<std::filesystem::path>(const FileDialog& dialog)>;

  FileDialog(std::string name, std::filesystem::path fileName, Filter filter,
             std::string defaultExtension)
      : Control(std::move(name)),
        fileName_(std::move(fileName)),
        filter_(std::move(filter)),
        defaultExtension_(std::move(defaultExtension)) {}

  // The proposed file: a name, or the full path of the latest confirmed choice.
  const std::filesystem::path& FileName() const { return fileName_; }
  const std::filesystem::path& InitialFolder() const { return initialFolder_; }
  void SetInitialFolder(std::filesystem::path folder) { initialFolder_ = std::move(folder); }
  const Filter& FileFilter() const { return filter_; }
  // Added (with a dot) to a chosen name that has no extension.
  const std::string& DefaultExtension() const { return defaultExtension_; }

  void SetShower(Shower shower) { shower_ = std::move(shower); }
  // True when the user confirmed a path, which FileName() then gives. Without a shower the
  // dialog cannot be shown and counts as cancelled.
  bool ShowSave();

 private:
  std::filesystem::path fileName_;
  std::filesystem::path initialFolder_;
  const Filter filter_;
  const std::string defaultExtension_;
  Shower shower_;
};

}  // namespace corvane::ui
