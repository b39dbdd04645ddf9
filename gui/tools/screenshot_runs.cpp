// Pictures of the preview and the undo windows on a prepared demo workspace: the
// preview before the first transfer (values to take), the transfer started from it,
// the preview of the same export once more (everything already present), then the
// undo of that transfer, one chart changed meanwhile: the question with a reason and
// the undo log; the transfer log shown again, marked as undone; the protocol book.
//   usage: screenshot_runs WORKSPACE OUTDIR
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QTreeWidget>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <deque>
#include <string>

#include "core/cp1252.h"
#include "dialogs/file_chooser.h"
#include "gui/audit_book_window.h"
#include "gui/dlg_box.h"
#include "gui/german_translations.h"
#include "gui/grad_btn.h"
#include "gui/logon_window.h"
#include "gui/main_form.h"
#include "gui/preview_dialog.h"
#include "gui/qt_ports.h"
#include "gui/qt_printer_canvas.h"
#include "gui/qt_run_views.h"
#include "gui/transfer_log_window.h"
#include "gui/undo_dialog.h"
#include "demo_session.h"

using namespace quintrel;
using namespace quintrel::shots;

int main(int argc, char** argv) {
  PrepareGermanLocale();
  QApplication app(argc, argv);
  QString ws;
  if (!StartShots(app, argc, argv, "screenshot_runs", ws)) return 2;

  QtPorts ports;
  ports.Canvas().SetOutput(QtPrinterCanvas::Output::Pdf);
  ports.Canvas().SetPdfDirectory(outDir);
  ports.Canvas().SetAnnouncePdf(false);
  ScriptedFiles files;
  files.picks = DemoPicks(ws);
  FileChooser* qtFiles = SetFileChooser(&files);

  TMainForm form(DemoOptions(ws, &ports.Canvas()));
  if (!form.StartOK()) return 1;

  QTimer user;
  AnswerLogOnAndMessages(user, QStringLiteral("runs_message"));

  int logsShown = 0;
  form.LogView().beforeShow = [&logsShown](TMChInpDlg& log) {
    const QString name = ++logsShown == 1 ? QStringLiteral("runs_transfer_log") : QStringLiteral("runs_transfer_log_undone");
    QTimer::singleShot(300, &log, [&log, name] {
      SaveBothSizes(&log, name);
      log.accept();
    });
  };
  auto wait = [](int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
  };
  auto* views = form.findChild<QtRunViews*>();
  int previews = 0;
  bool startPreview = true;
  views->beforeShow = [&](QDialog& d) {
    QTimer::singleShot(300, &d, [&] {
      if (auto* p = qobject_cast<TPreviewDlg*>(&d)) {
        Save(p, ++previews == 1 ? QStringLiteral("preview") : QStringLiteral("preview_again"));
        (startPreview ? p->StartBtn : p->CancelBtn)->click();
      } else if (auto* u = qobject_cast<TUndoDlg*>(&d)) {
        if (u->Reason) u->Reason->setText(QString::fromUtf8("Tippfehler: 2500 statt 25,00"));
        Save(u, u->UndoBtn ? QStringLiteral("undo_ask") : QStringLiteral("undo_log"));
        (u->UndoBtn ? u->UndoBtn : u->CancelBtn)->click();
      }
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
    Save(&form, QStringLiteral("runs_main"));
    form.Controller().PreviewCmd();
    startPreview = false;
    form.Controller().PreviewCmd();
    // Someone changes one chart after the transfer: the undo leaves it alone.
    {
      QFile chart(QDir(ws).filePath(QStringLiteral("karten/sulfat_sw.spk")));
      if (chart.open(QIODevice::Append)) chart.write("\r\n");
    }
    form.Controller().UndoLastCmd();
    // The run's log again: now marked as undone, with the reason.
    form.LogView().ShowLastLog();
    wait(700);
    {
      TAuditBookDlg book(form.Controller().Values().ProgDir, nullptr, &form);
      book.show();
      book.List->setCurrentItem(book.List->topLevelItem(0));
      wait(300);
      SaveBothSizes(&book, QStringLiteral("audit_book"));
    }
    SetFileChooser(qtFiles);
    form.close();
    app.exit(failures ? 1 : 0);
  });
  return app.exec();
}
