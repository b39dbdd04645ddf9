/*
 * Draws a QcReport onto any paged paint device through one QPainter. PageWriter holds the vertical
 * position, the page number and the size unit (1/110 of the page width). It breaks to a new page
 * when the next line would reach into the footer zone, and draws the footer of each page as it
 * leaves it. CoverPage writes the title block, the summary table (repeating its header after a
 * page break), a note and the signing line. ChartPage starts a fresh page for each chart: the
 * chart picture fills the top 58%, with text below. RenderQcReportPages runs these in order and
 * draws the last page's footer itself.
 */
#include "gui/qc_report_pages.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>
#include <algorithm>
#include <array>

#include "chart/qc_statistics.h"
#include "gui/chart_output.h"
#include "gui/chart_painter.h"
#include "gui/qt_text.h"

namespace quintrel {

namespace {

// Writes lines of text downwards and turns the page when the next line does not fit.
class PageWriter {
public:
  // Every size is measured in units of 1/110 of the viewport width, e.g. a viewport 3300 wide
  // gives a unit of 30.
  PageWriter(QPagedPaintDevice& device, QPainter& p, const QcReport& report)
      : device_(device), p_(p), report_(report) {
    const QRect page = p.viewport();
    w_ = page.width();
    h_ = page.height();
    unit_ = w_ / 110.0;
  }

  double Width() const { return w_; }
  double Height() const { return h_; }
  double Y() const { return y_; }
  void SetY(double y) { y_ = y; }
  double Unit() const { return unit_; }

  void Font(double scale, bool bold = false) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    // The pixel size is unit times scale, never below 8, e.g. unit 30 and scale 0.8 give 24.
    f.setPixelSize(std::max(8, static_cast<int>(unit_ * scale)));
    f.setBold(bold);
    // Plain glyphs, no ligatures: the PDF stays searchable ("fi", not one glyph).
    f.setStyleStrategy(QFont::PreferNoShaping);
    p_.setFont(f);
  }
  // Line spacing is 15% more than the current font's height.
  double LineHeight() const { return QFontMetricsF(p_.font(), &device_).height() * 1.15; }

  // Room for height more below y, else a new page.
  void Need(double height) {
    // The footer's height is kept free at the bottom of every page.
    if (y_ + height <= h_ - Footer()) return;
    NewPage();
  }
  // The footer goes onto the page being left before the device turns it; the new page starts at
  // the top.
  void NewPage() {
    Footer(true);
    device_.newPage();
    ++page_;
    y_ = 0;
  }
  // A line of text; one too long for the page goes on below, a little further in.
  void Line(const QString& text, double indent = 0) {
    const QFontMetricsF fm(p_.font(), &device_);
    QString rest = text;
    bool first = true;
    while (!rest.isEmpty()) {
      qsizetype cut = rest.size();
      if (fm.horizontalAdvance(rest) > w_ - indent) {
        qsizetype fits = -1;
        // The scan starts at the first space after index 0 and stops at the first space whose left
        // part is too wide.
        for (qsizetype i = rest.indexOf(QLatin1Char(' ')); i > 0; i = rest.indexOf(QLatin1Char(' '), i + 1)) {
          if (fm.horizontalAdvance(rest.left(i)) > w_ - indent) break;
          fits = i;
        }
        if (fits > 0) cut = fits;  // else one word too long for a line: cut short below
      }
      Need(LineHeight());
      // The baseline sits one ascent below y, so y marks the top of the line.
      p_.drawText(QPointF(indent, y_ + fm.ascent()), fm.elidedText(rest.left(cut), Qt::ElideRight, w_ - indent));
      y_ += LineHeight();
      // trimmed drops the space at the break, so the next line does not start with it.
      rest = rest.mid(cut).trimmed();
      if (first) indent += unit_ * 2;
      first = false;
    }
  }
  // A single elided line in its own box at the current y; it does not advance y or check for room
  // on the page, so callers must do both.
  void Cell(const QString& text, double x, double width, Qt::Alignment align) {
    const QFontMetricsF fm(p_.font(), &device_);
    p_.drawText(QRectF(x, y_, width, fm.height()), align | Qt::AlignVCenter,
                fm.elidedText(text, Qt::ElideRight, width));
  }
  void Rule() {
    p_.drawLine(QPointF(0, y_), QPointF(w_, y_));
  }
  // The page's foot: the report and the page number.
  double Footer(bool draw = false) {
    const QFont keep = p_.font();
    Font(0.8);
    const double height = LineHeight() * 1.5;
    if (draw) {
      const QFontMetricsF fm(p_.font(), &device_);
      p_.drawText(QRectF(0, h_ - fm.height(), w_, fm.height()), Qt::AlignLeft,
                  QStringLiteral("QC-Bericht %1 – %2").arg(ToQt(PeriodText(report_.period)), ToQt(report_.laboratory)));
      p_.drawText(QRectF(0, h_ - fm.height(), w_, fm.height()), Qt::AlignRight, QStringLiteral("Seite %1").arg(page_));
    }
    p_.setFont(keep);
    return height;
  }

private:
  QPagedPaintDevice& device_;
  QPainter& p_;
  const QcReport& report_;
  double w_ = 0, h_ = 0, unit_ = 10, y_ = 0;
  int page_ = 1;
};

QString FindingCounts(const QcCounts& c) {
  // Zero findings give "keine". For example, a total of 3 with one finding out of control and two
  // warnings gives "3 (1 außer Kontrolle, 2 Warnungen)".
  if (c.Total() == 0) return QStringLiteral("keine");
  QStringList parts;
  if (c.outOfControl > 0) parts << QStringLiteral("%1 außer Kontrolle").arg(c.outOfControl);
  if (c.statistical > 0) parts << QStringLiteral("%1 außer statistischer Kontrolle").arg(c.statistical);
  if (c.warning > 0) parts << QStringLiteral("%1 %2").arg(c.warning).arg(c.warning == 1 ? "Warnung" : "Warnungen");
  return QStringLiteral("%1 (%2)").arg(c.Total()).arg(parts.join(QStringLiteral(", ")));
}

void CoverPage(PageWriter& out, QPainter& p, const QcReport& report) {
  out.Font(2.2, true);
  out.Line(QStringLiteral("QC-Bericht"));
  out.SetY(out.Y() + out.Unit());
  out.Font(1.3);
  const QString lab = report.laboratory.empty() ? QStringLiteral("–") : ToQt(report.laboratory);
  out.Line(QStringLiteral("Labor: %1").arg(lab));
  out.Line(QStringLiteral("Zeitraum: %1").arg(ToQt(PeriodText(report.period))));
  out.Line(QStringLiteral("Erstellt von: %1 am %2")
               .arg(report.madeBy.empty() ? QStringLiteral("–") : ToQt(report.madeBy), ToQt(report.madeAt)));
  out.SetY(out.Y() + out.Unit() * 2);

  // The summary table: the chart's name gets what the figures leave.
  const std::array<QString, 10> heads = {
      QStringLiteral("Karte"), QStringLiteral("Art"), QStringLiteral("n"), QStringLiteral("x̄"),
      QStringLiteral("s"), QStringLiteral("VK %"), QStringLiteral("mittl. WF %"), QStringLiteral("Warnungen"),
      QStringLiteral("außer stat. K."), QStringLiteral("außer Kontrolle")};
  // Widths are in units. The fixed columns add up to 92 of the page's 110, so the chart name in
  // column 0 gets the other 18, but never less than 10.
  const std::array<double, 10> widths = {0, 21, 5, 9, 9, 7, 10, 9, 11, 11};
  double fixed = 0;
  for (double wd : widths) fixed += wd * out.Unit();
  std::array<double, 10> x{}, cw{};
  double pos = 0;
  for (std::size_t i = 0; i < widths.size(); ++i) {
    // Each column starts where the previous one ends.
    cw[i] = i == 0 ? std::max(out.Unit() * 10, out.Width() - fixed) : widths[i] * out.Unit();
    x[i] = pos;
    pos += cw[i];
  }
  // The header asks for room for two lines so it is never left alone at a page's foot. It is
  // reused after each page break in the table.
  auto header = [&] {
    out.Font(1.15, true);
    out.Need(out.LineHeight() * 2);
    for (std::size_t i = 0; i < heads.size(); ++i)
      out.Cell(heads[i], x[i], cw[i] - out.Unit() * 0.5, i < 2 ? Qt::AlignLeft : Qt::AlignRight);
    out.SetY(out.Y() + out.LineHeight());
    out.Rule();
    out.SetY(out.Y() + out.Unit() * 0.3);
    out.Font(1.15);
  };
  header();
  for (const QcReportChart& c : report.charts) {
    // Rows are checked here instead of through Need, so that a page break can repeat the header on
    // the new page.
    if (out.Y() + out.LineHeight() > out.Height() - out.Footer()) {
      out.NewPage();
      header();
    }
    const QcSummaryRow r = SummaryRow(c);
    const std::array<std::string, 10> cells = {r.chart,      r.kind, r.n,        r.mean,        r.s, r.cv, r.recovery,
                                               r.warnings, r.statistical, r.outOfControl};
    for (std::size_t i = 0; i < cells.size(); ++i)
      out.Cell(ToQt(cells[i]), x[i], cw[i] - out.Unit() * 0.5, i < 2 ? Qt::AlignLeft : Qt::AlignRight);
    out.SetY(out.Y() + out.LineHeight());
  }
  out.Rule();
  out.SetY(out.Y() + out.Unit());
  out.Font(0.9);
  out.Line(QStringLiteral("Befunde nach den QC-Regeln der Karte (Läufe ab ihrem ersten Eintrag verfolgt); "
                          "x̄, s und VK über alle Werte des Zeitraums."));

  // The lines to sign, low on the page, or on a page of their own.
  out.Font(1.2);
  // The signing line goes three lines above the footer, but at least six units below the text. If
  // that spot is already past the footer, it goes at the top of a new page.
  const double signY = std::max(out.Y() + out.Unit() * 6, out.Height() - out.Footer() - out.LineHeight() * 3);
  if (signY + out.LineHeight() > out.Height() - out.Footer()) out.NewPage();
  else out.SetY(signY);
  out.Line(QStringLiteral("Geprüft: ______________________________    Datum: ____________________"));
  (void)p;
}

void ChartPage(PageWriter& out, QPainter& p, const QcReportChart& c, const QcReport& report) {
  // Every chart begins on a page of its own, including the first chart after the cover page.
  out.NewPage();
  const ChartViewData& chart = c.chart;
  if (c.HasValues()) {
    ChartPaintOptions options;
    options.firstEntry = c.firstEntry;
    options.lastEntry = c.lastEntry;
    options.qc = c.qc;
    ChartPainter painter(chart, options);
    // The picture takes the top 58% of the page, and the text continues one unit below it.
    const double height = out.Height() * 0.58;
    painter.Paint(p, QRectF(0, 0, out.Width(), height));
    out.SetY(height + out.Unit());
  } else {
    // With no values there is no picture, only the chart's heading and subheading as text.
    out.Font(1.6, true);
    out.Line(ChartHeading(chart));
    out.Font(1.0);
    out.Line(ChartSubheading(chart));
  }
  out.Font(1.3);
  out.Line(QStringLiteral("Datei: %1    QC-Regeln: %2    Zeitraum: %3")
               .arg(ToQt(c.file), ToQt(c.ruleCaption), ToQt(PeriodText(report.period))));
  // A chart without values stops after the file line and a short note.
  if (!c.HasValues()) {
    out.Line(QStringLiteral("Keine Werte im Zeitraum."));
    return;
  }
  out.Line(QStringLiteral("Einträge %1 bis %2").arg(c.firstEntry).arg(c.lastEntry));
  const QcSummaryRow r = SummaryRow(c);
  QString overall = QStringLiteral("Statistik: n %1").arg(ToQt(r.n));
  // Statistics that came out empty are left out of the line instead of showing a blank.
  if (!r.mean.empty()) overall += QStringLiteral(", x̄ %1").arg(ToQt(r.mean));
  if (!r.s.empty()) overall += QStringLiteral(", s %1").arg(ToQt(r.s));
  if (!r.cv.empty()) overall += QStringLiteral(", VK %1 %").arg(ToQt(r.cv));
  if (!r.recovery.empty()) overall += QStringLiteral(", mittlere Wiederfindung %1 %").arg(ToQt(r.recovery));
  out.Line(overall);
  // Statistics per limits period appear only when the period covers more than one set of limits.
  if (c.byLimits.size() > 1)
    for (const PeriodStats& st : c.byLimits) out.Line(ToQt(PeriodStatsText(chart, st)), out.Unit() * 2);
  out.Line(QStringLiteral("Grenzen:"));
  for (const std::string& l : c.limits) out.Line(ToQt(l), out.Unit() * 2);
  out.Line(QStringLiteral("Befunde: %1").arg(FindingCounts(c.counts)));
  for (const QcFinding& f : c.findings)
    out.Line(QStringLiteral("Eintrag %1: %2").arg(f.entry).arg(ToQt(f.text)), out.Unit() * 2);
}

} // namespace

bool RenderQcReportPages(QPagedPaintDevice& device, const QcReport& report) {
  QPainter p;
  // A device that cannot start painting, such as a PDF file that cannot be opened, fails here
  // before anything is drawn.
  if (!p.begin(&device)) return false;
  p.setPen(Qt::black);
  PageWriter out(device, p, report);
  CoverPage(out, p, report);
  for (const QcReportChart& c : report.charts) {
    // The pen is set to black again before each chart page, so the text is black whatever the
    // previous page left set.
    p.setPen(Qt::black);
    ChartPage(out, p, c, report);
  }
  // NewPage draws only the footers of pages it leaves, so the last page gets its footer here.
  out.Footer(true);
  return p.end();
}

bool WriteQcReportPdf(const QcReport& report, const QString& file) {
  QPdfWriter writer(file);
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setPageOrientation(QPageLayout::Landscape);
  // 12 mm margins on every side and 300 dpi fix the viewport size, and with it the unit used on
  // each page.
  writer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
  writer.setResolution(300);
  writer.setTitle(QStringLiteral("QC-Bericht %1").arg(ToQt(PeriodText(report.period))));
  writer.setCreator(QStringLiteral("Quintrel"));
  return RenderQcReportPages(writer, report);
}

} // namespace quintrel
