#pragma once
// Qt's own texts (file dialog columns, context menus, standard buttons) in German,
// from the translations Qt ships, and German number and date formats.
class QCoreApplication;

namespace quintrel {

// Before the application object exists: Qt's own dates and sizes (the file dialog's
// columns) follow the German conventions even on a machine set to another language.
void PrepareGermanLocale();

// Installs Qt's German translations into the application once; false when they are
// not installed on this machine (the program's own texts are German anyway).
bool InstallGermanTranslations(QCoreApplication& app);

} // namespace quintrel
