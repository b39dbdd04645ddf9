#pragma once
// Qt's own texts (file dialog columns, context menus, standard buttons) in German,
// from the translations Qt ships, and German number and date formats.
class QCoreApplication;

namespace quintrel {

// Installs Qt's German translations into the application once; false when they are
// not installed on this machine (the program's own texts are German anyway).
bool InstallGermanTranslations(QCoreApplication& app);

} // namespace quintrel
