/*
 * Implements the chart's drawing widget. It keeps a ChartPainter built from the chart and the
 * current paint options, rebuilds it whenever the options change, and paints through it. The
 * wheel, a drag and the keys all change the view through SetView, which ignores an unchanged view,
 * copies the options with the new first and last entries and emits ViewChanged. Hit tests and
 * tooltips ask the painter for the plot area and points, so they reflect the last paint. A left
 * press may start a drag; a release without a drag chooses the entry under the mouse.
 */
#include "gui/chart_view_widget.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "chart/german_numbers.h"
#include "chart/qc_statistics.h"
#include "gui/qt_text.h"

namespace quintrel {

namespace {
// One notch of the wheel.
constexpr double kZoomStep = 0.8;
// Qt reports wheel angles in eighths of a degree, and 120 is one ordinary notch, so a delta of 240
// counts as two notches.
constexpr int kNotch = 120;
} // namespace

// chart_ is only a reference, so the chart must outlive the widget. painter_ is built from
// options_, which the header declares before it, so options_ is already set when the painter is
// made.
TChartView::TChartView(const ChartViewData& chart, QWidget* parent)
    : QWidget(parent), chart_(chart), options_(RecentEntries(chart)), painter_(chart, options_) {
  setMinimumSize(400, 260);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  // Qt does not clear the background before a paint, so each paint must cover the whole rect
  // handed to the painter.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TChartView::SetOptions(ChartPaintOptions options) {
  options_ = std::move(options);
  // The painter is rebuilt so that the next paint and the hit tests use the new options; update()
  // only schedules the repaint.
  painter_ = ChartPainter(chart_, options_);
  update();
}

void TChartView::SetView(ChartViewport view) {
  // An unchanged view neither rebuilds the painter nor emits ViewChanged.
  if (view == View()) return;
  ChartPaintOptions o = options_;
  o.firstEntry = view.first;
  o.lastEntry = view.last;
  SetOptions(std::move(o));
  emit ViewChanged(view);
}

void TChartView::Zoom(double factor, int anchor) { SetView(ZoomViewport(View(), Count(), factor, anchor)); }

void TChartView::Scroll(int delta) { SetView(ScrollViewport(View(), Count(), delta)); }

void TChartView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  painter_.Paint(p, QRectF(rect()));
}

QPointF TChartView::PointOf(int entry) const { return painter_.PointOf(entry); }

int TChartView::EntryAtX(double x) const {
  const ChartViewport v = View();
  const QRectF plot = painter_.PlotArea();
  // Before the first paint, or with an empty span, there is no slot to hit, so the first entry of
  // the view is returned.
  if (v.Span() <= 0 || plot.width() <= 0) return v.first;
  // The x offset becomes a fraction of the plot width, which is scaled by the span and floored:
  // with first 41, a span of 60 and x halfway across, this gives 41 + 30 = 71. Points left or
  // right of the plot clamp to first or last.
  const int e = v.first + static_cast<int>(std::floor((x - plot.left()) / plot.width() * v.Span()));
  return std::clamp(e, v.first, v.last);
}

QString TChartView::TipFor(int entry) const {
  // Entries count from 1, and entry n is points[n - 1]; out-of-range entries give an empty tip.
  if (entry < 1 || entry > static_cast<int>(chart_.points.size())) return {};
  const ChartPoint& p = chart_.points[static_cast<std::size_t>(entry - 1)];
  QStringList tip;
  QString value = QStringLiteral("Eintrag %1: %2").arg(entry).arg(ToQt(GermanNumberText(p.valueText)));
  if (!chart_.head.unit.empty()) value += QLatin1Char(' ') + ToQt(chart_.head.unit);
  tip << value;
  tip << QStringLiteral("Datum: %1").arg(ToQt(ShortDateTime(p.dateTime)));
  tip << QStringLiteral("Herkunft: %1").arg(ToQt(p.origin));
  if (!p.remark.empty()) tip << QStringLiteral("Bemerkung: %1").arg(ToQt(p.remark));
  if (const std::optional<double> z = ZScore(chart_, p)) tip << QStringLiteral("z-Wert: %1").arg(GermanNumberQt(*z, 2));
  if (options_.marked.count(entry)) tip << QStringLiteral("aus der letzten Übernahme");
  // Without a findings list from the window, the rules are checked here for this entry; own stays
  // empty when the window's list is used.
  const std::vector<QcFinding> own = findings_ ? std::vector<QcFinding>{} : CheckQcRules(chart_, options_.qc, entry);
  for (const QcFinding& f : findings_ ? *findings_ : own)
    if (f.entry == entry) tip << QStringLiteral("Befund: %1").arg(ToQt(f.text));
  return tip.join(QLatin1Char('\n'));
}

bool TChartView::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(e);
    const int entry = painter_.EntryAt(help->pos());
    if (entry > 0)
      QToolTip::showText(help->globalPos(), TipFor(entry), this);
    else
      QToolTip::hideText();
    // The event is always consumed, so a position off any point hides an old tip instead of
    // leaving it shown.
    return true;
  }
  return QWidget::event(e);
}

void TChartView::wheelEvent(QWheelEvent* e) {
  const QPoint angle = e->angleDelta();
  // The larger axis decides, so a tilted or horizontal wheel scrolls.
  const bool sideways = std::abs(angle.x()) > std::abs(angle.y());
  const int delta = sideways ? angle.x() : angle.y();
  if (delta == 0) return;
  // High-resolution wheels send fractions of a notch, and these stay fractional here.
  const double notches = static_cast<double>(delta) / kNotch;
  if (sideways || (e->modifiers() & Qt::ShiftModifier)) {
    // A tenth of the view per notch, at least one entry.
    const int step = std::max(1, View().Span() / 10);
    // Forward notches scroll toward earlier entries: a span of 60 gives a step of 6, so one notch
    // (delta 120) gives by = -6.
    int by = -static_cast<int>(std::lround(notches * step));
    // A small fractional delta rounds to zero and is forced to one entry in its direction.
    if (by == 0) by = notches > 0 ? -1 : 1;
    Scroll(by);
  } else {
    // One notch forward gives the factor 0.8, as the + key does, and one back gives 1.25, as the -
    // key does, anchored at the entry under the mouse.
    Zoom(std::pow(kZoomStep, notches), EntryAtX(e->position().x()));
  }
  e->accept();
}

void TChartView::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
  pressed_ = true;
  dragged_ = false;
  pressPos_ = e->position();
  // The drag is measured against the press position and view, not step by step, so rounding errors
  // do not add up.
  pressView_ = View();
}

void TChartView::mouseMoveEvent(QMouseEvent* e) {
  if (!pressed_) return QWidget::mouseMoveEvent(e);
  const double dx = e->position().x() - pressPos_.x();
  // Under 4 pixels the press stays a click, so a slightly shaky click still chooses an entry.
  if (!dragged_ && std::fabs(dx) < 4) return;
  dragged_ = true;
  setCursor(Qt::ClosedHandCursor);
  // slot is the width of one entry in the pressed view: a 600-pixel plot over a span of 60 gives
  // 10, so a 35-pixel drag to the right rounds 3.5 up and scrolls by -4.
  const double slot = painter_.PlotArea().width() / std::max(1, pressView_.Span());
  if (slot <= 0) return;
  // The values follow the mouse: dragging to the right shows earlier entries.
  SetView(ScrollViewport(pressView_, Count(), -static_cast<int>(std::lround(dx / slot))));
}

void TChartView::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !pressed_) return QWidget::mouseReleaseEvent(e);
  pressed_ = false;
  unsetCursor();
  // Only a press that never became a drag chooses the entry under the mouse.
  if (!dragged_) {
    if (const int entry = painter_.EntryAt(e->position()); entry > 0) emit EntryChosen(entry);
  }
}

void TChartView::keyPressEvent(QKeyEvent* e) {
  const ChartViewport v = View();
  const int middle = (v.first + v.last) / 2;
  switch (e->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal: Zoom(kZoomStep, middle); break;
    case Qt::Key_Minus: Zoom(1 / kZoomStep, middle); break;
    case Qt::Key_Left: Scroll(-1); break;
    case Qt::Key_Right: Scroll(1); break;
    // Paging moves one entry less than the span, so one entry stays in sight: a span of 60 moves
    // by 59.
    case Qt::Key_PageUp: Scroll(-std::max(1, v.Span() - 1)); break;
    case Qt::Key_PageDown: Scroll(std::max(1, v.Span() - 1)); break;
    // A shift by the whole count is at least the chart's length, toward the start here and toward
    // the end for Ende.
    case Qt::Key_Home: Scroll(-Count()); break;
    case Qt::Key_End: Scroll(Count()); break;
    // Unhandled keys go on to QWidget; the handled ones are accepted below.
    default: return QWidget::keyPressEvent(e);
  }
  e->accept();
}

} // namespace quintrel
