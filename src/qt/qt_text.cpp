/*
 * Converts between the models' CP936 bytes and QString by way of UTF-8, and turns the model's CR
 * LF line breaks into the widget's bare line feeds and back.
 */
#include "qt/qt_text.h"

#include "text/charset.h"

namespace corvane::qt {

QString FromCp936(std::string_view cp936) {
  const std::string utf8 = text::Cp936ToUtf8(cp936);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string ToCp936(const QString& text) {
  return text::Utf8ToCp936(text.toStdString());
}

QString MultiLineFromCp936(std::string_view cp936) {
  QString text = FromCp936(cp936);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

std::string MultiLineToCp936(const QString& text) {
  QString crlf;
  // One extra character per line feed is the most CRs the loop below can add.
  crlf.reserve(text.size() + text.count(QLatin1Char('\n')));
  for (qsizetype i = 0; i < text.size(); ++i) {
    // A line feed at index 0 or after a non-CR gets a CR, while an existing "\r\n" passes
    // unchanged, so converting twice adds nothing.
    if (text[i] == QLatin1Char('\n') && (i == 0 || text[i - 1] != QLatin1Char('\r'))) {
      crlf += QLatin1Char('\r');
    }
    crlf += text[i];
  }
  return ToCp936(crlf);
}

}  // namespace corvane::qt
