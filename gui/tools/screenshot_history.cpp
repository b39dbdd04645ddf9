// Pictures of a chart's "Verlauf" on a demo workspace after its two runs (both
// exports transferred by quintrel-batch): the nitrate chart's window with the
// history window beside it, a generation shown read only, its comparison with
// today's chart, the question before a restore and the restore's log.
//   usage: screenshot_history WORKSPACE OUTDIR
#include <QApplication>
#include <QDir>
#include <QTableWidget>
#include <QTimer>
#include <cstdio>
#include <string>

#include "core/cp1252.h"
#include "gui/chart_history_window.h"
#include "gui/chart_window.h"
#include "gui/dlg_box.h"
#include "gui/german_translations.h"
#include "gui/grad_btn.h"
#include "gui/qt_ports.h"
#include "gui/qt_text.h"
#include "demo_session.h"

using namespace quintrel;
using namespace quintrel::shots;

int main(int argc, char** argv) {
  PrepareGermanLocale();
  QApplication app(argc, argv);
  QString ws;
  if (!StartShots(app, argc, argv, "screenshot_history", ws)) return 2;
  QtPorts ports;

  const std::string progDir = FromQt(ws), user = Ansi(" Dr. Anna Berger");
  SetChartHistoryUser(&progDir, &user);
  const std::string chart = WorkspaceFile(ws, QStringLiteral("karten/nitrat.mwk"));

  TChartWindow* w = OpenChartWindow(chart, {}, nullptr, false);
  if (!w) return 1;
  w->resize(1000, 640);
  w->move(0, 0);
  TChartHistoryWindow* h = OpenChartHistory(chart, w);
  h->resize(980, 360);
  h->move(120, 420);

  // Answers the restore's question (saved) and closes its log (saved).
  QTimer user_;
  user_.setInterval(200);
  QObject::connect(&user_, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* dlg = qobject_cast<TDlgBox*>(modal)) {
      Save(dlg, QStringLiteral("history_restore_question"));
      (dlg->YesBtn->isVisible() ? dlg->YesBtn : dlg->OKBtn)->click();
    } else if (auto* d = qobject_cast<QDialog*>(modal)) {
      Save(d, QStringLiteral("history_restore_log"));
      d->accept();
    }
  });

  QTimer::singleShot(600, [&] {
    Save(w, QStringLiteral("history_chart_window"));
    SaveBothSizes(h, QStringLiteral("history_window"));
    SaveScreen(QStringLiteral("screen_history"));
    // The oldest generation: the chart before both runs.
    const int oldest = static_cast<int>(h->List().size()) - 1;
    h->Table->selectRow(oldest);
    if (TChartWindow* g = h->ShowGeneration(oldest)) {
      g->resize(1000, 640);
      QTimer::singleShot(400, [g] {
        SaveBothSizes(g, QStringLiteral("history_generation"));
        SaveScreen(QStringLiteral("screen_history_generation"));
      });
    }
    QTimer::singleShot(800, [&, oldest] {
      if (QDialog* c = h->CompareGeneration(oldest)) {
        c->raise();
        QTimer::singleShot(400, [c, &h, &user_] {
          SaveBothSizes(c, QStringLiteral("history_compare"));
          c->close();
          user_.start();
          h->RestoreGeneration(0);
          user_.stop();
          Save(h, QStringLiteral("history_window_after_restore"));
          QApplication::quit();
        });
      }
    });
  });
  const int rc = app.exec();
  SetChartHistoryUser(nullptr, nullptr);
  return rc == 0 && failures == 0 ? 0 : 1;
}
