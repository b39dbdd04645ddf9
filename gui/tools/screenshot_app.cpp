// Runs the desktop program on a prepared demo workspace and saves pictures of its
// windows as a user meets them: the log-on window, the main window with a filter
// and an export file, the entry page, the transfer log, the info window and the
// closing question. A scripted user answers the dialogs.
//   usage: screenshot_app WORKSPACE OUTDIR
// WORKSPACE holds the program's files beside it (quintrel.fil, .pth, .flt, .pch),
// as demo/prepare.sh builds it; the program file is taken to lie there.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTimer>
#include <cstdio>
#include <deque>
#include <string>

#include "core/cp1252.h"
#include "dialogs/file_chooser.h"
#include "gui/about_window.h"
#include "gui/chart_window.h"
#include "gui/dlg_box.h"
#include "gui/grad_btn.h"
#include "gui/logon_window.h"
#include "gui/main_form.h"
#include "gui/qt_ports.h"
#include "gui/qt_printer_canvas.h"
#include "gui/transfer_log_window.h"

using namespace quintrel;

namespace {

QString outDir;
int failures = 0;

void Save(QWidget* w, const char* name) {
  const QString path = QDir(outDir).filePath(QLatin1String(name) + QStringLiteral(".png"));
  const bool ok = w->grab().save(path);
  if (!ok) ++failures;
  std::printf("%s %s\n", ok ? "saved" : "FAILED", qPrintable(path));
}

// Picks the scripted files in turn.
class ScriptedFiles : public FileChooser {
public:
  std::deque<std::string> picks;
  bool ChooseFile(const FileDialogRequest&, std::string& chosen) override {
    if (picks.empty()) return false;
    chosen = picks.front();
    picks.pop_front();
    return true;
  }
};

} // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: screenshot_app WORKSPACE OUTDIR\n");
    return 2;
  }
  const QString ws = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
  outDir = QString::fromLocal8Bit(argv[2]);
  QDir().mkpath(outDir);
  QApplication::setApplicationName(QStringLiteral("QUINTREL"));

  QtPorts ports;
  ports.Canvas().SetOutput(QtPrinterCanvas::Output::Pdf);
  ports.Canvas().SetPdfDirectory(outDir);
  ports.Canvas().SetAnnouncePdf(false);
  ScriptedFiles files;
  files.picks = {Ansi(QDir(ws).filePath(QStringLiteral("filter/wasser.xfl")).toStdString()),
                 Ansi(QDir(ws).filePath(QStringLiteral("export/labor_2024-03.csv")).toStdString())};
  FileChooser* qtFiles = SetFileChooser(&files);

  MainFormOptions options;
  options.start.programFile = Ansi(QDir(ws).filePath(QStringLiteral("quintrel")).toStdString());
  options.start.screenWidth = 1280;
  options.start.screenHeight = 1024;
  options.canvas = &ports.Canvas();
  TMainForm form(options);
  if (!form.StartOK()) return 1;
  ports.SetHelpFile(form.Controller().Values().HelpFile);

  // The scripted user: answers whatever modal window is open.
  bool logOnShot = false, aboutShot = false, quitShot = false;
  QTimer user;
  user.setInterval(100);
  QObject::connect(&user, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* logOn = qobject_cast<TQNTLTit*>(modal)) {
      if (!logOnShot) {
        logOnShot = true;
        logOn->CBxN->setFocus();
        Save(logOn, "logon");
      }
      logOn->EP->SetPassword("LABOR");
      logOn->OKBtnClick();
    } else if (auto* about = qobject_cast<TQNTLAbout*>(modal)) {
      if (!aboutShot) {
        aboutShot = true;
        Save(about, "about");
      }
      about->accept();
    } else if (auto* dlg = qobject_cast<TDlgBox*>(modal)) {
      if (dlg->YesBtn->isVisible()) {
        if (!quitShot) {
          quitShot = true;
          Save(dlg, "confirm");
        }
        dlg->YesBtn->click();
      } else {
        Save(dlg, "message");
        dlg->OKBtn->click();
      }
    }
  });
  user.start();

  form.LogView().beforeShow = [](TMChInpDlg& log) {
    QTimer::singleShot(300, &log, [&log] {
      Save(&log, "transfer_log");
      // Charts opened from the log: a mean-value chart with findings and its data
      // page, and the range chart, each with this run's values marked.
      auto chartShot = [&log](const std::string& file, const char* name, const char* dataName) {
        for (std::size_t i = 0; i < log.Lines().size(); ++i) {
          if (log.Lines()[i].size() < file.size() || log.Lines()[i].compare(log.Lines()[i].size() - file.size(), file.size(), file) != 0)
            continue;
          log.OpenChartAtLine(static_cast<int>(i));
          break;
        }
        TChartWindow* c = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
          if (auto* cw = qobject_cast<TChartWindow*>(w); cw && cw->isVisible()) c = cw;
        if (c) {
          c->resize(1180, 720);
          QApplication::processEvents();
          Save(c, name);
          if (dataName) {
            c->Pages->setCurrentIndex(1);
            QApplication::processEvents();
            Save(c, dataName);
          }
          c->close();
        }
      };
      chartShot("nitrat.mwk", "chart_mean", "chart_data");
      chartShot("sulfat_sw.spk", "chart_range", nullptr);
      log.BtnPrnClick();
      log.accept();
    });
  };

  form.resize(1280, 960);
  form.show();
  QTimer::singleShot(500, &form, [&] {
    if (!form.FirstPaintSetUp()) {
      std::printf("log-on failed\n");
      app.exit(1);
      return;
    }
    Save(&form, "main_empty");
    form.Action(ctlMFilOpen)->trigger();
    form.Action(ctlMExpOpen)->trigger();
    QApplication::processEvents();
    Save(&form, "main");
    form.FSG->selectRow(1);
    form.BtnEdit->click();
    QApplication::processEvents();
    Save(&form, "main_entry");
    form.BtnEdAbr->click();
    form.Action(ctlMExpRun)->trigger();
    form.Action(ctlMHelpInfo)->trigger();
    SetFileChooser(qtFiles);
    form.close();
    app.exit(failures ? 1 : 0);
  });
  return app.exec();
}
