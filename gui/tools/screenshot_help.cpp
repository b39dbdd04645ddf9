// Renders the help window, the directory dialog and the file dialog into PNG files.
// Usage: screenshot_help DIR HELPFILE
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <cstdio>

#include "core/cp1252.h"
#include "dialogs/dir_chooser.h"
#include "dialogs/file_chooser.h"
#include "gui/german_translations.h"
#include "gui/file_dialogs.h"
#include "gui/help_viewer.h"
#include "gui/path_dlg.h"
#include "gui/qt_text.h"

using namespace quintrel;

namespace {

// Unlike the controls tool, this shows the widget and runs pending events before grabbing, so
// layout and painting are done when the picture is taken.
bool Save(QWidget& w, const QString& dir, const QString& name) {
  w.show();
  QApplication::processEvents();
  QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
  bool ok = w.grab().save(path);
  std::printf("%s %s\n", ok ? "saved" : "FAILED", qPrintable(path));
  return ok;
}

} // namespace

int main(int argc, char** argv) {
  PrepareGermanLocale();
  QApplication app(argc, argv);
  InstallGermanTranslations(app);
  const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/quintrel-shots");
  // Without a second argument the help file name is taken relative to the working directory.
  const std::string helpFile = argc > 2 ? argv[2] : "quintrel.chm";
  QDir().mkpath(dir);
  bool ok = true;

  HelpWindow help;
  // The same window is reused for every topic, and each picture is saved right after its topic is
  // shown.
  help.ShowTopic(helpFile, "/html/deffilterl.htm");
  ok &= Save(help, dir, QStringLiteral("help_deffilterl"));
  help.ShowTopic(helpFile, "/html/kommandozeile.htm");
  ok &= Save(help, dir, QStringLiteral("help_kommandozeile"));
  help.ShowContents(helpFile);
  ok &= Save(help, dir, QStringLiteral("help_contents"));

  // A small tree to show in the directory and file dialogs.
  QTemporaryDir tmp;
  const QString start = tmp.filePath(QStringLiteral("Labor/Filter"));
  for (const char* sub : {"Abwasser", "Trinkwasser", "Boden"}) QDir().mkpath(start + QLatin1Char('/') + QLatin1String(sub));
  for (const char* file : {"ammonium.xfl", "nitrat.xfl", "phosphat.xfl", "liste.txt"}) {
    QFile f(start + QLatin1Char('/') + QLatin1String(file));
    // Opening for writing creates an empty file, and it is closed when f leaves scope. The four
    // names give the file dialog matching and non-matching entries for "*.xfl".
    f.open(QIODevice::WriteOnly);
  }

  DirDialogRequest r;
  r.caption = Ansi("Startverzeichnis für Filter auswählen");
  r.startDir = StartDirFor(FromQt(start));
  r.helpContext = 4000;
  TPathDlg plain(r, helpFile);
  ok &= Save(plain, dir, QStringLiteral("path_dlg"));

  // The second dialog reuses the same request with the restriction switched on and the help
  // context cleared, so the two pictures differ only in these fields.
  r.restricted = true;
  r.restrictionNote = RestrictionNote(r.startDir);
  r.helpContext = 0;
  TPathDlg restricted(r, helpFile);
  ok &= Save(restricted, dir, QStringLiteral("path_dlg_restricted"));

  TDlgFFrame frame;
  // The filter is given in the "description|pattern" form.
  FileDialogRequest fr = frame.Prepare("Filterdatei auswählen", FromQt(start), "*.xfl",
                                       "Filterdateien (*.xfl)|*.xfl", "REC", 0);
  CheckedFileDialog files(fr);
  files.resize(760, 460);
  ok &= Save(files, dir, QStringLiteral("file_dialog"));

  return ok ? 0 : 1;
}
