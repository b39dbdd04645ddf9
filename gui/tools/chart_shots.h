#pragma once
// Pictures of the chart window and the print previews, taken from the transfer log
// of a demo run: the mean-value chart at its first size, maximised, zoomed, with an
// outlier (drawn at the edge, then to scale), its data page, two charts side by
// side, the blank-value chart, and the previews of the log and of a chart.
#include <QApplication>
#include <QCheckBox>
#include <QTabWidget>
#include <QGuiApplication>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <string>

#include "chart/chart_view_data.h"
#include "gui/chart_window.h"
#include "gui/transfer_log_window.h"
#include "demo_session.h"

namespace quintrel::shots {

// The chart window of file opened from the log (its entry's line), nullptr when none.
inline TChartWindow* ChartFromLog(TMChInpDlg& log, const std::string& file) {
  for (std::size_t i = 0; i < log.Lines().size(); ++i) {
    const std::string& l = log.Lines()[i];
    if (l.size() < file.size() || l.compare(l.size() - file.size(), file.size(), file) != 0) continue;
    log.OpenChartAtLine(static_cast<int>(i));
    break;
  }
  TChartWindow* c = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* cw = qobject_cast<TChartWindow*>(w); cw && cw->isVisible() && cw->Chart().fileName.size() >= file.size() &&
                                                  cw->Chart().fileName.compare(cw->Chart().fileName.size() - file.size(),
                                                                               file.size(), file) == 0)
      c = cw;
  return c;
}

template <class WaitFn>
void PreviewShot(QPrintPreviewDialog& preview, const QString& name, WaitFn wait) {
  preview.resize(1000, 760);
  preview.show();
  wait(900);
  Save(&preview, name);
  preview.close();
}

template <class WaitFn>
void ChartShots(TMChInpDlg& log, WaitFn wait) {
  {
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, &log);
    preview.setWindowTitle(QString::fromUtf8("Druckvorschau – Übernahmeprotokoll"));
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &log, &TMChInpDlg::PaintLog);
    PreviewShot(preview, QStringLiteral("transfer_log_preview"), wait);
  }
  TChartWindow* c = ChartFromLog(log, "nitrat.mwk");
  if (!c) return;
  wait(500);
  Save(c, QStringLiteral("chart_first_size"));
  c->Pages->setCurrentIndex(1);
  wait(200);
  Save(c, QStringLiteral("chart_data"));
  c->Pages->setCurrentIndex(0);
  c->showMaximized();
  wait(900);
  Save(c, QStringLiteral("chart_maximised"));
  c->showNormal();
  wait(500);
  c->Plot->Zoom(0.4, c->Plot->View().last);
  wait(200);
  Save(c, QStringLiteral("chart_zoomed"));
  {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintPreviewDialog preview(&printer, c);
    preview.setWindowTitle(QStringLiteral("Druckvorschau – ") + c->windowTitle());
    const ChartPaintOptions options = c->Plot->Options();
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, c,
                     [c, &options](QPrinter* p) { RenderChartPages(*p, c->Chart(), options); });
    PreviewShot(preview, QStringLiteral("chart_preview"), wait);
  }

  // A typing error: 2500 for 25,00 in the last entry.
  ChartViewData typo = c->Chart();
  ChartPoint& last = typo.points.back();
  last.valueText = "2500";
  last.value = 2500;
  auto* outlier = new TChartWindow(std::move(typo), {});
  outlier->show();
  wait(600);
  Save(outlier, QStringLiteral("chart_outlier"));
  outlier->ScaleBox->setChecked(true);
  wait(200);
  Save(outlier, QStringLiteral("chart_outlier_to_scale"));
  outlier->close();
  c->Plot->SetView(RecentViewport(static_cast<int>(c->Chart().points.size())));

  // Two control levels side by side.
  TChartWindow* d = ChartFromLog(log, "sulfat.mwk");
  if (d) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const int half = screen.width() / 2;
    c->setGeometry(screen.left(), screen.top() + 30, half - 10, screen.height() - 60);
    d->setGeometry(screen.left() + half, screen.top() + 30, half - 10, screen.height() - 60);
    wait(900);
    SaveScreen(QStringLiteral("screen_two_charts"));
    d->close();
  }
  c->close();
  if (TChartWindow* b = ChartFromLog(log, "nitrat_blind.bwk")) {
    wait(600);
    Save(b, QStringLiteral("chart_blank"));
    b->close();
  }
}

} // namespace quintrel::shots
