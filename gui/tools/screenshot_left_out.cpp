// Pictures of the preview with a value left out, on a prepared demo workspace: the
// newer instrument's export, whose typing error 2500 the preview judges "außer
// Kontrolle"; the box "auslassen" of that value ticked, the transfer started, and
// the transfer log that names the value left out.
//   usage: screenshot_left_out WORKSPACE OUTDIR
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <cstdio>

#include "gui/dlg_box.h"
#include "gui/german_translations.h"
#include "gui/grad_btn.h"
#include "gui/logon_window.h"
#include "gui/main_form.h"
#include "gui/preview_dialog.h"
#include "gui/qt_ports.h"
#include "gui/qt_run_views.h"
#include "gui/transfer_log_window.h"
#include "demo_session.h"

using namespace quintrel;
using namespace quintrel::shots;

int main(int argc, char** argv) {
  PrepareGermanLocale();
  QApplication app(argc, argv);
  QString ws;
  if (!StartShots(app, argc, argv, "screenshot_left_out", ws)) return 2;

  QtPorts ports;
  ScriptedFiles files;
  files.picks = {WorkspaceFile(ws, QStringLiteral("filter/geraet.xfl")),
                 WorkspaceFile(ws, QStringLiteral("export/geraet_2024-03-11.csv"))};
  FileChooser* qtFiles = SetFileChooser(&files);

  TMainForm form(DemoOptions(ws, &ports.Canvas()));
  if (!form.StartOK()) return 1;

  QTimer user;
  AnswerLogOnAndMessages(user, QStringLiteral("left_out_message"));

  bool logSaved = false;
  form.LogView().beforeShow = [&logSaved](TMChInpDlg& log) {
    QTimer::singleShot(300, &log, [&log, &logSaved] {
      SaveBothSizes(&log, QStringLiteral("left_out_transfer_log"));
      logSaved = true;
      log.accept();
    });
  };
  int ticked = 0;
  auto* views = form.findChild<QtRunViews*>();
  views->beforeShow = [&](QDialog& d) {
    QTimer::singleShot(300, &d, [&] {
      auto* p = qobject_cast<TPreviewDlg*>(&d);
      if (p == nullptr) return;
      Save(p, QStringLiteral("left_out_preview_before"));
      // The user ticks "auslassen" at the value 2500.
      for (QTreeWidgetItemIterator it(p->Entries); *it; ++it)
        if ((*it)->text(TPreviewDlg::colValue) == QStringLiteral("2500") &&
            ((*it)->flags() & Qt::ItemIsUserCheckable)) {
          (*it)->setCheckState(TPreviewDlg::colWhat, Qt::Checked);
          ++ticked;
        }
      QApplication::processEvents();
      SaveBothSizes(p, QStringLiteral("left_out_preview"));
      p->StartBtn->click();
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
    form.Action(ctlMFilOpen)->trigger();
    form.Action(ctlMExpOpen)->trigger();
    QApplication::processEvents();
    form.Controller().PreviewCmd();
    // The log window opens beside the main window: its picture is taken a moment later.
    for (int i = 0; i < 50 && !logSaved; ++i) {
      QEventLoop wait;
      QTimer::singleShot(100, &wait, &QEventLoop::quit);
      wait.exec();
    }
    if (!logSaved) ++failures;
    if (ticked != 1) {
      std::printf("FAILED: %d values 2500 ticked\n", ticked);
      ++failures;
    }
    SetFileChooser(qtFiles);
    form.close();
    app.exit(failures ? 1 : 0);
  });
  return app.exec();
}
