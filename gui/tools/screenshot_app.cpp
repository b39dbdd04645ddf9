// Runs the desktop program on a prepared demo workspace and saves pictures of its
// windows as a user meets them: the log-on window, the main window with a filter
// and an export file, the entry page, the transfer log, the info window and the
// closing question. A scripted user answers the dialogs.
//   usage: screenshot_app WORKSPACE OUTDIR
// WORKSPACE holds the program's files beside it (quintrel.fil, .pth, .flt, .pch),
// as demo/prepare.sh builds it; the program file is taken to lie there.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QDir>
#include <QEventLoop>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>

#include "core/cp1252.h"
#include "dialogs/file_chooser.h"
#include "gui/about_window.h"
#include "gui/chart_window.h"
#include "gui/dlg_box.h"
#include "gui/file_dialogs.h"
#include "gui/german_translations.h"
#include "gui/grad_btn.h"
#include "gui/logon_window.h"
#include "gui/main_form.h"
#include "gui/qt_ports.h"
#include "gui/qt_printer_canvas.h"
#include "gui/transfer_log_window.h"
#include "chart_shots.h"
#include "demo_session.h"

using namespace quintrel;
using namespace quintrel::shots;

namespace {

// Lets the window system and the window manager catch up.
void Wait(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

} // namespace

int main(int argc, char** argv) {
  PrepareGermanLocale();
  QApplication app(argc, argv);
  QString ws;
  if (!StartShots(app, argc, argv, "screenshot_app", ws)) return 2;

  QtPorts ports;
  ports.Canvas().SetOutput(QtPrinterCanvas::Output::Pdf);
  ports.Canvas().SetPdfDirectory(outDir);
  ports.Canvas().SetAnnouncePdf(false);
  ScriptedFiles files;
  files.picks = DemoPicks(ws);
  FileChooser* qtFiles = SetFileChooser(&files);

  TMainForm form(DemoOptions(ws, &ports.Canvas()));
  if (!form.StartOK()) return 1;
  ports.SetHelpFile(form.Controller().Values().HelpFile);

  // The scripted user: answers whatever modal window is open.
  bool logOnShot = false, aboutShot = false, quitShot = false, wrongTried = false, messageShot = false,
       messagePending = false;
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
      // One wrong password first: the message over the log-on window.
      // The message of a wrong password runs modally: not inside this timer.
      logOn->EP->SetPassword(wrongTried ? "LABOR" : "FALSCH");
      wrongTried = true;
      QTimer::singleShot(0, logOn, [logOn] { logOn->OKBtnClick(); });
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
        if (messagePending) return;
        Save(dlg, "message");
        if (!messageShot) {
          // The first message on the screen once the window manager has placed it.
          messageShot = messagePending = true;
          QTimer::singleShot(700, dlg, [dlg, &messagePending] {
            SaveScreen("screen_message");
            messagePending = false;
            dlg->OKBtn->click();
          });
          return;
        }
        dlg->OKBtn->click();
      }
    }
  });
  user.start();

  form.LogView().beforeShow = [](TMChInpDlg& log) {
    QTimer::singleShot(600, &log, [&log] {
      Save(&log, "transfer_log");
      SaveScreen("screen_transfer_log");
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
      chartShot("nitrat.mwk", "chart_mean", nullptr);
      chartShot("sulfat_sw.spk", "chart_range", nullptr);
      ChartShots(log, Wait);
      log.BtnPrnClick();
      log.accept();
    });
  };

  // The first size, as a user without a maximised window meets it.
  form.resize(780, 641);
  form.show();
  // The log-on runs from the window's first paint, in its own loop: the pictures
  // are taken from the main loop once it has returned (never nested inside it).
  std::function<void()> afterLogOn;
  QTimer::singleShot(500, &form, [&] { afterLogOn(); });
  afterLogOn = [&] {
    const bool loggedOn = !form.Controller().UserLabelText().empty();
    if (!form.Ended() && !loggedOn) {
      QTimer::singleShot(100, &form, [&] { afterLogOn(); });
      return;
    }
    if (form.Ended()) {
      std::printf("log-on failed\n");
      app.exit(1);
      return;
    }
    Save(&form, "main_empty");
    form.Action(ctlMFilOpen)->trigger();
    form.Action(ctlMExpOpen)->trigger();
    Wait(300);
    Save(&form, "main_first_size");
    SaveScreen("screen_first_size");
    // The newer instrument's export with its filter, then back to the first.
    auto openDemo = [&](const char* filter, const char* exportFile) {
      files.picks.push_back(WorkspaceFile(ws, QString::fromUtf8(filter)));
      files.picks.push_back(WorkspaceFile(ws, QString::fromUtf8(exportFile)));
      form.Action(ctlMFilOpen)->trigger();
      form.Action(ctlMExpOpen)->trigger();
      Wait(300);
    };
    openDemo("filter/geraet.xfl", "export/geraet_2024-03-11.csv");
    Save(&form, "main_second_export_first_size");
    openDemo("filter/wasser.xfl", "export/labor_2024-03.csv");
    form.FSG->selectRow(1);
    form.BtnEdit->click();
    Wait(300);
    Save(&form, "main_entry_first_size");
    form.BtnEdAbr->click();

    form.showMaximized();
    Wait(800);
    Save(&form, "main");
    SaveScreen("screen_maximised");
    openDemo("filter/geraet.xfl", "export/geraet_2024-03-11.csv");
    Save(&form, "main_second_export");
    // A date format that does not suit the export: the lines a run would refuse,
    // with the run's message as the tip of the first one's date.
    {
      const int format = form.CBxDFormat->currentIndex();
      form.CBxDFormat->setCurrentIndex(0);
      emit form.CBxDFormat->activated(0);
      Wait(300);
      const SelectionMarks& marks = form.Controller().GridMarks();
      if (!marks.RefusedLines().empty()) {
        QAbstractItemModel* model = form.SGCSV->model();
        const QModelIndex cell = model->index(marks.RefusedLines().front() - 1, form.Controller().Form().dateColumn);
        const QPoint at = form.SGCSV->viewport()->mapToGlobal(form.SGCSV->visualRect(cell).center());
        QToolTip::showText(at, model->data(cell, Qt::ToolTipRole).toString(), form.SGCSV->viewport());
        Wait(400);
      }
      Save(&form, "main_refused");
      SaveScreen("screen_refused");
      QToolTip::hideText();
      form.CBxDFormat->setCurrentIndex(format);
      emit form.CBxDFormat->activated(format);
      Wait(200);
    }
    openDemo("filter/wasser.xfl", "export/labor_2024-03.csv");
    form.FSG->selectRow(1);
    form.BtnEdit->click();
    Wait(300);
    Save(&form, "main_entry");
    form.BtnEdAbr->click();
    form.Action(ctlMExpRun)->trigger();
    Wait(1200);
    form.Action(ctlMHelpInfo)->trigger();

    // The file dialog as the program opens it, in German.
    FileDialogRequest request;
    request.read = true;
    request.caption = Ansi("Export-Datei auswählen");
    request.filterItems = {{"Export-Dateien (*.csv)", {"*.csv"}}, {"Alle Dateien (*.*)", {"*"}}};
    request.directory = Ansi(QDir(ws).filePath(QStringLiteral("export")).toStdString());
    CheckedFileDialog fileDialog(request, &form);
    fileDialog.show();
    Wait(800);
    Save(&fileDialog, "file_dialog");
    SaveScreen("screen_file_dialog");
    fileDialog.reject();
    SetFileChooser(qtFiles);
    form.close();
    app.exit(failures ? 1 : 0);
  };
  return app.exec();
}
