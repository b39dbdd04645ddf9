/*
 * Turns a chart into a PNG image, a PDF file or pages on any paged device, without a window.
 * WriteChartPng paints the ChartPainter drawing onto a white image of the requested size.
 * WriteChartPdf sets up an A4 landscape PDF writer and hands it to RenderChartPages, which a
 * printer can also use. RenderChartPages paints the picture into the upper part of the first page,
 * then writes the text lines built by LimitsLines, StatisticsLines and FindingLines below it,
 * starting new pages as the text runs past the bottom.
 */
#include "gui/chart_output.h"

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>

#include "chart/german_numbers.h"
#include "chart/qc_statistics.h"
#include "gui/qt_text.h"

namespace quintrel {

QStringList FindingLines(const std::vector<QcFinding>& findings, int firstEntry) {
  QStringList lines;
  for (const QcFinding& f : findings) {
    // Findings before firstEntry are dropped so the list can be limited to the shown range; the
    // input order is kept.
    if (f.entry < firstEntry) continue;
    lines << QStringLiteral("Eintrag %1: %2").arg(f.entry).arg(ToQt(f.text));
  }
  return lines;
}

QStringList StatisticsLines(const ChartViewData& chart, int first, int last) {
  const std::vector<PeriodStats> all = PeriodStatistics(chart, first, last);
  const int decimals = StatisticDecimals(chart);
  auto num = [&](double v) { return ToQt(GermanNumber(v, decimals)); };
  QStringList lines;
  // The latest periods when many are in view.
  const std::size_t shown = std::min<std::size_t>(all.size(), 3);
  if (all.size() > shown) lines << QStringLiteral("… %1 frühere Perioden").arg(all.size() - shown);
  for (std::size_t i = all.size() - shown; i < all.size(); ++i) {
    const PeriodStats& p = all[i];
    QString t = QStringLiteral("Einträge %1 bis %2%3: n %4")
                    .arg(p.firstEntry)
                    .arg(p.lastEntry)
                    .arg(p.limitsIndex < 0 ? QStringLiteral(" (ohne Grenzen)") : QString())
                    .arg(p.n);
    // The mean is written only when the period has values; on a recovery chart it is labelled as
    // the mean recovery in percent.
    if (p.n > 0)
      t += (p.recovery ? QStringLiteral(", mittlere Wiederfindung %1 %") : QStringLiteral(", x̄ %1")).arg(num(p.mean));
    if (p.hasS) t += QStringLiteral(", s %1").arg(num(p.s));
    if (p.hasCv) t += QStringLiteral(", VK %1").arg(ToQt(GermanPercent(p.cvPercent)));
    lines << t;
  }
  return lines;
}

QStringList LimitsLines(const ChartViewData& chart, int first, int last) {
  QStringList lines;
  for (const std::string& l : LimitsInForce(chart, first, last)) lines << ToQt(l);
  return lines;
}

bool WriteChartPng(const ChartViewData& chart, const ChartPaintOptions& options, const QString& file, QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    ChartPainter painter(chart, options);
    painter.Paint(p, QRectF(QPointF(0, 0), QSizeF(size)));
  }
  return image.save(file, "PNG");
}

bool RenderChartPages(QPagedPaintDevice& device, const ChartViewData& chart, const ChartPaintOptions& options) {
  QPainter p;
  if (!p.begin(&device)) return false;
  // The viewport is the page's paintable area in device pixels; the picture takes the top 68 % and
  // the text starts at 70 %, leaving a small gap.
  const QRect page = p.viewport();
  const double w = page.width();
  const double h = page.height();
  ChartPainter painter(chart, options);
  painter.Paint(p, QRectF(0, 0, w, h * 0.68));

  QStringList text;
  text << QStringLiteral("Datei: %1").arg(ToQt(chart.fileName));
  text << QStringLiteral("QC-Regeln: %1").arg(ToQt(QcRuleSetCaption(chart, options.qc)));
  text << QStringLiteral("Grenzen:");
  for (const QString& l : LimitsLines(chart, options.firstEntry, options.lastEntry)) text << QStringLiteral("  ") + l;
  text << QStringLiteral("Statistik:");
  for (const QString& l : StatisticsLines(chart, options.firstEntry, options.lastEntry)) text << QStringLiteral("  ") + l;
  // The rules are checked from options.firstEntry on, and the same first entry filters the lines,
  // so earlier findings never appear.
  const QStringList findings = FindingLines(CheckQcRules(chart, options.qc, options.firstEntry));
  text << QStringLiteral("Befunde (Einträge %1 bis %2): %3")
              .arg(options.firstEntry)
              .arg(options.lastEntry)
              .arg(findings.isEmpty() ? QStringLiteral("keine") : QString::number(findings.size()));
  for (const QString& f : findings) text << QStringLiteral("  ") + f;

  QFont f(QStringLiteral("DejaVu Sans"));
  f.setStyleHint(QFont::SansSerif);
  // The text size follows the page width: a viewport about 3200 pixels wide gives 29-pixel text.
  // The floor of 8 pixels keeps text readable on small devices.
  f.setPixelSize(std::max(8, static_cast<int>(w / 110)));
  p.setFont(f);
  p.setPen(Qt::black);
  const QFontMetricsF fm(f, &device);
  const double left = w * 0.02;
  double y = h * 0.70;
  for (const QString& line : text) {
    // A line that would cross the bottom edge goes to a new page and starts near its top; only
    // text continues onto later pages, while the picture stays on the first.
    if (y + fm.height() > h) {
      device.newPage();
      y = h * 0.02;
    }
    // A line wider than the space between the margins is cut with an ellipsis rather than wrapped,
    // so each text line takes exactly one printed line.
    p.drawText(QPointF(left, y + fm.ascent()), fm.elidedText(line, Qt::ElideRight, w - 2 * left));
    y += fm.height() * 1.15;
  }
  // The result of ending the painter is the function's result.
  return p.end();
}

bool WriteChartPdf(const ChartViewData& chart, const ChartPaintOptions& options, const QString& file) {
  QPdfWriter writer(file);
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setPageOrientation(QPageLayout::Landscape);
  writer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
  // The resolution fixes the device's pixel size, which RenderChartPages uses to size its font and
  // lay out the page.
  writer.setResolution(300);
  writer.setTitle(ChartHeading(chart));
  writer.setCreator(QStringLiteral("Quintrel"));
  return RenderChartPages(writer, chart, options);
}

} // namespace quintrel
