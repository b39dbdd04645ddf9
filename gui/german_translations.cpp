#include "gui/german_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace quintrel {

bool InstallGermanTranslations(QCoreApplication& app) {
  static QTranslator* installed = nullptr;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  if (installed) return true;
  auto* translator = new QTranslator(&app);
  const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!translator->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
                        dir)) {
    delete translator;
    return false;
  }
  app.installTranslator(translator);
  installed = translator;
  return true;
}

} // namespace quintrel
