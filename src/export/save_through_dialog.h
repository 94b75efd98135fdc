// The steps every export of the window shares: the save dialog opens in the program directory,
// a confirmed choice gets the text made at that moment, and a failed write is said in status
// part 0 (so the user never believes an unsaved file is saved); a cancel does nothing.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "state/configuration.h"
#include "state/main_form.h"
#include "ui/file_dialog.h"

namespace corvane::exports {

// `makeText` runs only after the choice: one read of the list, so rows a running collection
// appends afterwards are not exported. `failureText` is CP936. True when the file was written
// (false when the user cancelled or the write failed).
bool SaveThroughDialog(const state::Configuration& configuration, ui::FileDialog& dialog,
                       state::MainForm& form, const std::function<std::string()>& makeText,
                       std::string_view failureText);

}  // namespace corvane::exports
