#include "gui/german_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <clocale>

namespace quintrel {

void PrepareGermanLocale() {
  // Qt takes its system locale from these variables once, when it starts.
  const QByteArray all = qgetenv("LC_ALL");
  if (!all.isEmpty() && !all.startsWith("de")) {
    qputenv("LC_CTYPE", all);  // keep the character set
    qunsetenv("LC_ALL");
  }
  for (const char* category : {"LC_TIME", "LC_NUMERIC"}) {
    const QByteArray value = qgetenv(category);
    const QByteArray lang = qgetenv("LANG");
    if (!value.startsWith("de") && (value.isEmpty() ? !lang.startsWith("de") : true))
      qputenv(category, "de_DE.UTF-8");
  }
}

bool InstallGermanTranslations(QCoreApplication& app) {
  // The logic reads and writes numbers and dates itself; the C library keeps its
  // neutral conventions whatever Qt chose for the display.
  std::setlocale(LC_NUMERIC, "C");
  std::setlocale(LC_TIME, "C");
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
