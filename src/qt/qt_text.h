// The Qt boundary of the program's texts: models hold CP936 bytes, widgets hold QString.
// Multi-line boxes break lines with CR LF in the model (the keyword split relies on it) and
// with a bare line feed in the widget.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace corvane::qt {

QString FromCp936(std::string_view cp936);
std::string ToCp936(const QString& text);

// CR LF becomes a line feed; a lone CR or LF stays as it is.
QString MultiLineFromCp936(std::string_view cp936);
// Every line feed that no CR precedes becomes CR LF.
std::string MultiLineToCp936(const QString& text);

}  // namespace corvane::qt
