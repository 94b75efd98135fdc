#include "qt/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace corvane::qt {

bool InstallQtTranslations() {
  static bool installed = false;
  if (installed || !QCoreApplication::instance()) return installed;
  // "qt_zh_CN" is the catalogue that gathers qtbase's texts with the other modules'.
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (!translator->load(QStringLiteral("qt_zh_CN"), folder) &&
      !translator->load(QStringLiteral("qtbase_zh_CN"), folder)) {
    delete translator;
    return false;
  }
  installed = QCoreApplication::installTranslator(translator);
  return installed;
}

}  // namespace corvane::qt
