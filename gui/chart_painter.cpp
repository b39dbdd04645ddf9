/*
 * Lays out a control chart on a virtual page 700 to 1000 units wide, scaled to fit the given area.
 * It draws in a fixed order: the head texts, the plot frame and value axis, bands for marked
 * entries, limits as steps per period, the joined values and their markers, dates, then a legend
 * of what was actually drawn. While painting, Paint records where each point, date label and edge
 * label landed, the legend items and the plot area, so EntryAt, PointOf and the accessors answer
 * for the last Paint only. Point colours come from the supplied marks or, without them, from the
 * painter's own QC check of the shown range.
 */
#include "gui/chart_painter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <cmath>

#include "chart/chart_scale.h"
#include "chart/german_numbers.h"
#include "chart/qc_rules.h"
#include "gui/qt_text.h"

namespace quintrel {

namespace {

// The drawing is laid out on a page at most 1000 units wide, then scaled to the area.
constexpr double kWidth = 1000.0;
// A narrow window lays it out on this width, so its texts stay readable.
constexpr double kNarrowWidth = 700.0;

const QColor kMean(0, 120, 60);
const QColor kOneSLine(120, 170, 140);
const QColor kWarnLine(230, 150, 0);
const QColor kControlLine(200, 0, 0);
const QColor kOuterLine(120, 60, 150);
const QColor kMarkBand(255, 240, 160);
const QColor kSelected(0, 150, 220);

QColor Colour(PointRgb c) { return QColor(c.r, c.g, c.b); }

QString DateOnly(const std::string& dateTime) {
  const std::string t = ShortDateTime(dateTime);
  // Keeps the part of the short date-time before its first blank, which is the date; a text
  // without a blank is kept whole.
  const std::size_t blank = t.find(' ');
  return ToQt(blank == std::string::npos ? t : t.substr(0, blank));
}

// The decimals that show the steps between ticks.
int TickDecimals(const std::vector<double>& ticks) {
  // Fewer than two ticks give no step to measure, so two decimals are used.
  if (ticks.size() < 2) return 2;
  const double step = ticks[1] - ticks[0];
  int d = 0;
  while (d < 6 && std::fabs(step * std::pow(10.0, d) - std::round(step * std::pow(10.0, d))) > 1e-6) ++d;
  return d;
}

} // namespace

QString GermanNumberQt(double v, int decimals) { return ToQt(GermanNumber(v, decimals)); }

ChartPaintOptions RecentEntries(const ChartViewData& chart, std::set<int> marked) {
  ChartPaintOptions o;
  const ChartViewport v = RecentViewport(static_cast<int>(chart.points.size()));
  o.firstEntry = v.first;
  o.lastEntry = v.last;
  o.marked = std::move(marked);
  return o;
}

QString ChartHeading(const ChartViewData& chart) {
  // The file name is used when the head has no title.
  return chart.head.title.empty() ? ToQt(chart.fileName) : ToQt(chart.head.title);
}

QString ChartSubheading(const ChartViewData& chart) {
  QStringList parts;
  parts << ToQt(chart.head.kind);
  QString param = ToQt(chart.head.parameter);
  if (!chart.head.unit.empty()) param += QStringLiteral(" [%1]").arg(ToQt(chart.head.unit));
  // The parameter and its unit are added only when not blank, while the kind is always the first
  // part, even when empty.
  if (!param.trimmed().isEmpty()) parts << param;
  if (!chart.head.method.empty()) parts << ToQt(chart.head.method);
  if (!chart.head.laboratory.empty()) parts << ToQt(chart.head.laboratory);
  return parts.join(QStringLiteral("  \u00b7  "));
}

void ChartPainter::Paint(QPainter& p, const QRectF& area) {
  // The records read by EntryAt, PointOf, DateLabels and EdgeLabels are cleared first, so they
  // describe only this Paint.
  drawn_.clear();
  dateLabels_.clear();
  edgeLabels_.clear();
  const int count = static_cast<int>(chart_->points.size());
  // The first entry is clamped to 1..count (1 when there are no points) and the last to
  // first-1..count, so an empty or reversed range gives shown 0. With 40 points, first 35 and last
  // 50 give last 40 and shown 6.
  const int first = std::clamp(options_.firstEntry, 1, std::max(1, count));
  const int last = std::clamp(options_.lastEntry, first - 1, count);
  const int shown = std::max(0, last - first + 1);
  PointMarks own;
  // Without supplied marks the painter checks the QC rules itself from the first shown entry on;
  // the marks decide only the colours.
  if (!options_.marks) own = MarksOfFindings(CheckQcRules(*chart_, options_.qc, first));
  const PointMarks& marks = options_.marks ? *options_.marks : own;
  const int decimals = StatisticDecimals(*chart_);
  LegendFacts facts;

  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  // One unit a pixel where the area is between the two widths.
  const double width = std::clamp(area.width(), kNarrowWidth, kWidth);
  const double scale = area.width() / width;
  const double height = area.height() / scale;
  p.translate(area.topLeft());
  p.scale(scale, scale);
  // Captured after the translate and scale, this maps layout units to device coordinates for
  // plotArea_ and the drawn_ positions.
  const QTransform toDevice = p.worldTransform();
  p.fillRect(QRectF(0, 0, width, height), Qt::white);

  // Sets the painter's font in layout units and returns metrics for the device, so measured widths
  // match what is drawn.
  auto font = [&](double px, bool bold = false) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(px))));
    f.setBold(bold);
    p.setFont(f);
    return QFontMetricsF(f, p.device());
  };

  // Head.
  p.setPen(Qt::black);
  double y = 10;
  {
    QFontMetricsF fm = font(20, true);
    p.drawText(QRectF(20, y, width - 40, fm.height()), Qt::AlignLeft | Qt::AlignVCenter, ChartHeading(*chart_));
    y += fm.height() + 2;
    fm = font(13);
    const QString rules = QStringLiteral("QC-Regeln: ") + ToQt(QcRuleSetCaption(*chart_, options_.qc));
    const QString range = (shown == 0 ? QStringLiteral("keine Werte")
                                      : QStringLiteral("Einträge %1 bis %2 von %3").arg(first).arg(last).arg(count)) +
                          QStringLiteral("  ·  ") + rules;
    // The range text is measured first so that the left-aligned subheading is cut before reaching
    // it; both share one line.
    const double rangeWidth = fm.horizontalAdvance(range) + 12;
    p.drawText(QRectF(20, y, width - 40 - rangeWidth, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               fm.elidedText(ChartSubheading(*chart_), Qt::ElideRight, width - 40 - rangeWidth));
    p.drawText(QRectF(20, y, width - 40, fm.height()), Qt::AlignRight | Qt::AlignVCenter, range);
    y += fm.height() + 16;
  }

  const QFontMetricsF small = font(11);
  // Below the plot: the dates and up to two rows of legend.
  const QRectF plot(80, y + 4, width - 80 - 105, std::max(60.0, height - y - 4 - 3 * small.height() - 40));
  plotArea_ = toDevice.mapRect(plot);
  p.setPen(QPen(QColor(150, 150, 150), 1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(plot);

  const ChartScale yr = ScaleForView(*chart_, {first, last}, options_.allToScale);
  // yr.low lies on the bottom edge of the plot and yr.high on the top.
  auto Y = [&](double v) { return plot.bottom() - (v - yr.low) / (yr.high - yr.low) * plot.height(); };
  // Each shown entry gets an equal slot and is drawn at its centre: 10 entries on an 800-unit plot
  // give 80-unit slots, with the first entry at left plus 40.
  const double slot = plot.width() / std::max(1, shown);
  auto X = [&](int entry) { return plot.left() + (entry - first + 0.5) * slot; };

  // Grid and value axis.
  {
    // Asks for about one tick per 45 units of plot height, and never fewer than 3.
    const std::vector<double> ticks = AxisTicks(yr.low, yr.high, std::max(3, static_cast<int>(plot.height() / 45)));
    const int tickDecimals = TickDecimals(ticks);
    for (double v : ticks) {
      const double yy = Y(v);
      p.setPen(QPen(QColor(225, 225, 225), 0.8));
      p.drawLine(QPointF(plot.left(), yy), QPointF(plot.right(), yy));
      p.setPen(Qt::black);
      p.drawText(QRectF(0, yy - small.height() / 2, plot.left() - 6, small.height()), Qt::AlignRight | Qt::AlignVCenter,
                 GermanNumberQt(v, tickDecimals));
    }
    if (!chart_->head.unit.empty()) {
      p.drawText(QRectF(0, plot.top() - small.height() - 2, plot.left() - 6, small.height()),
                 Qt::AlignRight | Qt::AlignVCenter, ToQt(chart_->head.unit));
    }
  }

  // Marked entries: a band behind them.
  for (int e : options_.marked) {
    // Marked entries outside the shown range get no band; a band that is drawn makes the legend
    // list marked entries.
    if (e < first || e > last) continue;
    p.fillRect(QRectF(X(e) - slot / 2, plot.top() + 1, slot, plot.height() - 2), kMarkBand);
    facts.marked = true;
  }

  // Clipping keeps limit lines whose value is outside the scale inside the plot frame.
  p.setClipRect(plot);
  // Limits as steps, one segment per period and line.
  if (shown > 0) {
    struct Period {
      const ChartLimits* l;
      int from, to;
    };
    std::vector<Period> periods;
    // Neighbouring entries that share the same limits object form one period. Entries 1 to 20 with
    // limits A and 21 to 30 with limits B give the periods A 1..20 and B 21..30.
    for (int e = first; e <= last; ++e) {
      const ChartLimits* l = chart_->LimitsAt(e);
      if (!periods.empty() && periods.back().l == l)
        periods.back().to = e;
      else
        periods.push_back({l, e, e});
    }
    auto line = [&](const Period& pd, double v, const QColor& c, Qt::PenStyle style, double w) {
      QPen pen(c, w, style);
      pen.setCapStyle(Qt::FlatCap);
      p.setPen(pen);
      // Each segment spans its period's slots from edge to edge, so neighbouring periods meet
      // without a gap.
      p.drawLine(QPointF(X(pd.from) - slot / 2, Y(v)), QPointF(X(pd.to) + slot / 2, Y(v)));
    };
    for (const Period& pd : periods) {
      // A period without valid limits draws no lines and no divider at its start.
      if (pd.l == nullptr || !pd.l->valid) continue;
      for (const LimitLineValue& lv : LimitLines(*chart_, *pd.l)) {
        switch (lv.line) {
          case LimitLine::Mean:
            line(pd, lv.value, kMean, Qt::SolidLine, 1.6);
            facts.mean = true;
            break;
          case LimitLine::PlusS:
          case LimitLine::MinusS:
            line(pd, lv.value, kOneSLine, Qt::DotLine, 1.0);
            facts.oneS = true;
            break;
          case LimitLine::UpperWarning:
          case LimitLine::LowerWarning:
            line(pd, lv.value, kWarnLine, Qt::DashLine, 1.4);
            facts.warning = true;
            break;
          case LimitLine::UpperControl:
          case LimitLine::LowerControl:
            line(pd, lv.value, kControlLine, Qt::SolidLine, 1.6);
            facts.control = true;
            break;
          case LimitLine::UpperOuter:
          case LimitLine::LowerOuter:
            line(pd, lv.value, kOuterLine, Qt::DotLine, 1.6);
            facts.outer = true;
            break;
        }
      }
      // Where a new period begins.
      if (pd.from > first) {
        p.setPen(QPen(QColor(160, 160, 160), 0.8, Qt::DashDotLine));
        p.drawLine(QPointF(X(pd.from) - slot / 2, plot.top()), QPointF(X(pd.from) - slot / 2, plot.bottom()));
      }
    }
    // Clipping is lifted so the names right of the plot can be written, then set again with an
    // 8-unit margin so markers at the edge are not cut off.
    p.setClipping(false);
    // The limits of the last period named at the right.
    if (const Period& pd = periods.back(); pd.l && pd.l->valid) {
      const ChartLimits& l = *pd.l;
      std::vector<std::pair<QString, double>> labels = {{QStringLiteral("x̄ "), l.mean},
                                                        {QStringLiteral("OWG "), l.upperWarning},
                                                        {QStringLiteral("OKG "), l.upperControl}};
      if (!chart_->rangeChart) {
        labels.push_back({QStringLiteral("UWG "), l.lowerWarning});
        labels.push_back({QStringLiteral("UKG "), l.lowerControl});
      }
      for (const auto& [name, v] : labels) {
        const double yy = Y(v);
        // Names of limits outside the scale are not written.
        if (yy < plot.top() || yy > plot.bottom()) continue;
        p.setPen(Qt::black);
        p.drawText(QRectF(plot.right() + 4, yy - small.height() / 2, 105, small.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   name + GermanNumberQt(v, decimals));
      }
    }
    p.setClipRect(plot.adjusted(-8, -8, 8, 8));

    // The marker radius grows with the slot width between 2.2 and 5 units (a slot of 10 gives
    // 2.8). rr keeps edge triangles at least 3.5 units across.
    const double r = std::clamp(slot * 0.28, 2.2, 5.0);
    const double rr = std::max(r, 3.5);  // a marker beyond the scale
    // Where a value is drawn: at the edge when beyond the scale.
    auto drawnY = [&](double v) {
      if (v > yr.high) return plot.top() + rr * 1.6;
      if (v < yr.low) return plot.bottom() - rr * 1.6;
      return Y(v);
    };
    // The values: joined in entry order, texts skipped.
    QPainterPath path;
    bool started = false;
    for (int e = first; e <= last; ++e) {
      const ChartPoint& pt = chart_->points[static_cast<std::size_t>(e - 1)];
      // Text entries are skipped and the line joins the numeric values on either side of them.
      if (!pt.numeric) continue;
      const QPointF q(X(e), drawnY(pt.value));
      if (!started) path.moveTo(q);
      else path.lineTo(q);
      started = true;
    }
    p.setPen(QPen(QColor(120, 120, 120), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);

    for (int e = first; e <= last; ++e) {
      const ChartPoint& pt = chart_->points[static_cast<std::size_t>(e - 1)];
      if (!pt.numeric) continue;
      const PointMark mark = MarkAt(marks, e);
      // Records each mark kind that is drawn, so the legend lists only the colours present.
      facts.marks[static_cast<int>(mark)] = true;
      const QColor c = Colour(PointColour(mark));
      QPointF q(X(e), drawnY(pt.value));
      p.setPen(QPen(c.darker(130), 1));
      p.setBrush(c);
      if (!yr.Holds(pt.value)) {
        // Beyond the scale: a triangle at the edge pointing where the value lies,
        // labelled with the value.
        facts.beyond = true;
        const bool up = pt.value > yr.high;
        const double d = up ? -1 : 1;
        QPolygonF tri;
        tri << QPointF(q.x(), q.y() + d * rr * 1.6) << QPointF(q.x() - rr * 1.3, q.y() - d * rr * 0.6)
            << QPointF(q.x() + rr * 1.3, q.y() - d * rr * 0.6);
        p.drawPolygon(tri);
        const QString label = ToQt(GermanNumberText(pt.valueText));
        edgeLabels_ << label;
        // The value beside the marker, on the side where it fits.
        const double w = small.horizontalAdvance(label) + 6;
        const double right = q.x() + rr * 1.6;
        // The label goes right of the triangle if it ends inside the plot; otherwise it goes to
        // the left, but never past the plot's left edge.
        const double lx = right + w <= plot.right() - 2 ? right : std::max(plot.left() + 2, q.x() - rr * 1.6 - w);
        const QRectF box(lx, up ? plot.top() + 2 : plot.bottom() - small.height() - 2, w, small.height());
        p.fillRect(box, QColor(255, 255, 255, 220));
        p.setPen(c.darker(130));
        p.drawText(box, Qt::AlignCenter, label);
      } else {
        p.drawEllipse(q, r, r);
      }
      if (options_.marked.count(e)) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::black, 1.4));
        p.drawEllipse(q, r + 2.5, r + 2.5);
      }
      if (options_.selected == e) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kSelected, 2.2));
        p.drawEllipse(q, r + 5, r + 5);
      }
      // Positions are kept in device coordinates, in entry order, for EntryAt and PointOf.
      drawn_.push_back({e, toDevice.map(q)});
    }
  }
  p.setClipping(false);

  // Dates along the axis, as many as fit.
  if (shown > 0) {
    const double labelWidth = small.horizontalAdvance(QStringLiteral("00.00.00")) + 10;
    // Only every n-th date is written: a label 60 units wide on 8-unit slots gives n = 8, so
    // labels never overlap.
    const int every = std::max(1, static_cast<int>(std::ceil(labelWidth / slot)));
    p.setPen(Qt::black);
    for (int e = first; e <= last; e += every) {
      const QString d = DateOnly(chart_->points[static_cast<std::size_t>(e - 1)].dateTime);
      p.setPen(QPen(QColor(150, 150, 150), 0.8));
      p.drawLine(QPointF(X(e), plot.bottom()), QPointF(X(e), plot.bottom() + 4));
      p.setPen(Qt::black);
      p.drawText(QRectF(X(e) - labelWidth / 2, plot.bottom() + 5, labelWidth, small.height()), Qt::AlignCenter, d);
      dateLabels_.push_back(e);
    }
  }

  // Legend: what was drawn.
  legend_ = ChartLegend(facts);
  {
    double x = plot.left();
    double yy = plot.bottom() + small.height() + 18;
    // A new row when the item does not fit beside the others.
    auto room = [&](double needed) {
      // A row wraps only when it already holds an item, so an item too wide for the row still
      // starts at its left edge.
      if (x > plot.left() && x + needed > width - 10) {
        x = plot.left();
        yy += small.height() + 6;
      }
    };
    auto sample = [&](const QString& text, const QColor& c, Qt::PenStyle style, double w) {
      room(30 + small.horizontalAdvance(text));
      p.setPen(QPen(c, w, style));
      p.drawLine(QPointF(x, yy), QPointF(x + 26, yy));
      p.setPen(Qt::black);
      p.drawText(QPointF(x + 30, yy + small.ascent() / 2 - 1), text);
      x += 30 + small.horizontalAdvance(text) + 14;
    };
    auto dot = [&](const QString& text, const QColor& c, int shape) {
      room(15 + small.horizontalAdvance(text));
      // Shape 0 is a filled dot in the mark's colour, 1 an open black ring like the one around
      // marked entries, 2 a triangle like those for values beyond the scale.
      p.setPen(shape == 1 ? QPen(Qt::black, 1.4) : QPen(c.darker(130), 1));
      p.setBrush(shape == 1 ? QBrush(Qt::NoBrush) : QBrush(c));
      if (shape == 2) {
        QPolygonF tri;
        tri << QPointF(x + 5, yy - 5) << QPointF(x, yy + 3) << QPointF(x + 10, yy + 3);
        p.drawPolygon(tri);
      } else {
        p.drawEllipse(QPointF(x + 5, yy), shape == 1 ? 6.0 : 4.0, shape == 1 ? 6.0 : 4.0);
      }
      p.setBrush(Qt::NoBrush);
      p.setPen(Qt::black);
      p.drawText(QPointF(x + 15, yy + small.ascent() / 2 - 1), text);
      x += 15 + small.horizontalAdvance(text) + 14;
    };
    for (const LegendItem& item : legend_) {
      const QString text = ToQt(item.text);
      switch (item.kind) {
        case LegendKind::Mean: sample(text, kMean, Qt::SolidLine, 1.8); break;
        case LegendKind::OneS: sample(text, kOneSLine, Qt::DotLine, 1.4); break;
        case LegendKind::Warning: sample(text, kWarnLine, Qt::DashLine, 1.8); break;
        case LegendKind::Control: sample(text, kControlLine, Qt::SolidLine, 1.8); break;
        case LegendKind::Outer: sample(text, kOuterLine, Qt::DotLine, 1.8); break;
        case LegendKind::Point: dot(text, Colour(PointColour(item.mark)), 0); break;
        case LegendKind::Marked: dot(text, Qt::black, 1); break;
        case LegendKind::Beyond: dot(text, QColor(120, 120, 120), 2); break;
      }
    }
  }
  p.restore();
}

int ChartPainter::EntryAt(const QPointF& pos) const {
  int best = 0;
  // Only points within 8 device pixels count. Because the test is <=, a later point at the same
  // distance wins; the result is 0 when no point is close enough.
  double bestDist = 8.0 * 8.0;
  for (const Drawn& d : drawn_) {
    const QPointF v = d.pos - pos;
    const double dist = v.x() * v.x() + v.y() * v.y();
    if (dist <= bestDist) {
      bestDist = dist;
      best = d.entry;
    }
  }
  return best;
}

QPointF ChartPainter::PointOf(int entry) const {
  for (const Drawn& d : drawn_)
    if (d.entry == entry) return d.pos;
  // (-1, -1) is returned for an entry that was not drawn, because it was outside the range or not
  // numeric.
  return {-1, -1};
}

} // namespace quintrel
