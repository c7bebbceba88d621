#include "app/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace vt {

bool installSpanishTranslations(QCoreApplication& app) {
  auto* qt = new QTranslator(&app);
  // "qt_es" gathers the catalogs of every Qt module.
  if (!qt->load(QLocale(QLocale::Spanish), QStringLiteral("qt"), QStringLiteral("_"),
                QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete qt;
    return false;
  }
  return QCoreApplication::installTranslator(qt);
}

}  // namespace vt
