// Pictures of the QC report on a prepared demo workspace: the dialog as
// "Datei | QC-Bericht …" opens it in March 2024 (period February), and the report
// it writes (PDF and CSV) into OUTDIR, whose pages the script turns into PNG files.
//   usage: screenshot_report WORKSPACE OUTDIR
#include <QApplication>
#include <QDir>
#include <cstdio>
#include <string>

#include "core/cp1252.h"
#include "filter/filter_def.h"
#include "gui/german_translations.h"
#include "gui/qc_report_dialog.h"
#include "demo_session.h"

using namespace quintrel;
using namespace quintrel::shots;

int main(int argc, char** argv) {
  PrepareGermanLocale();
  QApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: screenshot_report WORKSPACE OUTDIR\n");
    return 2;
  }
  const QString ws = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
  outDir = QString::fromLocal8Bit(argv[2]);
  QDir().mkpath(outDir);
  InstallGermanTranslations(app);

  QcReportDialogSetup setup;
  setup.filterName = WorkspaceFile(ws, QStringLiteral("filter/wasser.xfl"));
  if (!ReadFilterLines(setup.filterName, setup.filterLines)) return 1;
  setup.chartDir = WorkspaceFile(ws, QStringLiteral("karten"));
  setup.userName = Ansi(" Dr. Anna Berger");
  setup.settingsFile = WorkspaceFile(ws, QStringLiteral("quintrel.qcr"));
  setup.baseDataFile = WorkspaceFile(ws, QStringLiteral("orv/orvbasis.dat"));
  setup.today = {2024, 3, 15};
  TQcReportDialog dialog(setup);
  dialog.SetFiles(QDir(outDir).filePath(QStringLiteral("qc_report.pdf")),
                  QDir(outDir).filePath(QStringLiteral("qc_report.csv")));
  dialog.show();
  QApplication::processEvents();
  Save(&dialog, QStringLiteral("report_dialog"));
  if (!dialog.WriteReport()) return 1;
  std::printf("saved %s\n", qPrintable(QDir(outDir).filePath(QStringLiteral("qc_report.pdf"))));
  return failures == 0 ? 0 : 1;
}
