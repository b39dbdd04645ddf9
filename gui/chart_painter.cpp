#include "gui/chart_painter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <cmath>

#include "chart/qc_rules.h"
#include "gui/qt_text.h"

namespace quintrel {

namespace {

// The drawing is laid out on a page 1000 units wide, then scaled to the area.
constexpr double kWidth = 1000.0;

const QColor kInside(30, 80, 170);
const QColor kWarning(230, 130, 0);
const QColor kOut(200, 0, 0);
const QColor kMean(0, 120, 60);
const QColor kWarnLine(230, 150, 0);
const QColor kControlLine(200, 0, 0);
const QColor kOuterLine(120, 60, 150);
const QColor kMarkBand(255, 240, 160);

QString DateOnly(const std::string& dateTime) {
  const std::string t = ShortDateTime(dateTime);
  const std::size_t blank = t.find(' ');
  return ToQt(blank == std::string::npos ? t : t.substr(0, blank));
}

QString Number(double v) {
  QString s = QString::number(v, 'g', 6);
  return s;
}

double NiceStep(double span, int wanted) {
  const double raw = span / std::max(1, wanted);
  const double mag = std::pow(10.0, std::floor(std::log10(raw)));
  for (double f : {1.0, 2.0, 2.5, 5.0, 10.0})
    if (raw <= f * mag) return f * mag;
  return 10 * mag;
}

// The limit values a limits line adds to the plot.
std::vector<double> LineValues(const ChartViewData& chart, const ChartLimits& l) {
  if (chart.rangeChart) return {0.0, l.mean, l.upperWarning, l.upperControl, l.upperOuter};
  return {l.mean, l.upperWarning, l.lowerWarning, l.upperControl, l.lowerControl, l.upperOuter, l.lowerOuter};
}

} // namespace

ChartPaintOptions RecentEntries(const ChartViewData& chart, std::set<int> marked) {
  ChartPaintOptions o;
  o.lastEntry = static_cast<int>(chart.points.size());
  o.firstEntry = std::max(1, o.lastEntry - kChartRecentEntries + 1);
  o.marked = std::move(marked);
  return o;
}

ChartYRange PlotRange(const ChartViewData& chart, const ChartPaintOptions& o) {
  double lLow = HUGE_VAL, lHigh = -HUGE_VAL, vLow = HUGE_VAL, vHigh = -HUGE_VAL;
  for (int e = std::max(1, o.firstEntry); e <= o.lastEntry && e <= static_cast<int>(chart.points.size()); ++e) {
    if (const ChartLimits* l = chart.LimitsAt(e); l && l->valid) {
      for (double v : LineValues(chart, *l)) {
        lLow = std::min(lLow, v);
        lHigh = std::max(lHigh, v);
      }
    }
    const ChartPoint& p = chart.points[static_cast<std::size_t>(e - 1)];
    if (p.numeric && std::isfinite(p.value)) {
      vLow = std::min(vLow, p.value);
      vHigh = std::max(vHigh, p.value);
    }
  }
  ChartYRange r;
  if (lLow <= lHigh) {
    const double span = std::max(lHigh - lLow, std::fabs(lHigh) * 1e-6 + 1e-12);
    r.low = std::min(lLow, std::max(vLow, lLow - span));
    r.high = std::max(lHigh, std::min(vHigh, lHigh + span));
  } else if (vLow <= vHigh) {
    r.low = vLow;
    r.high = vHigh;
  }
  if (!(r.high > r.low)) {
    const double d = std::max(std::fabs(r.low) * 0.1, 1.0);
    r.low -= d;
    r.high += d;
  }
  const double pad = (r.high - r.low) * 0.06;
  r.low -= pad;
  r.high += pad;
  return r;
}

QString ChartHeading(const ChartViewData& chart) {
  return chart.head.title.empty() ? ToQt(chart.fileName) : ToQt(chart.head.title);
}

QString ChartSubheading(const ChartViewData& chart) {
  QStringList parts;
  parts << ToQt(chart.head.kind);
  QString param = ToQt(chart.head.parameter);
  if (!chart.head.unit.empty()) param += QStringLiteral(" [%1]").arg(ToQt(chart.head.unit));
  if (!param.trimmed().isEmpty()) parts << param;
  if (!chart.head.method.empty()) parts << ToQt(chart.head.method);
  if (!chart.head.laboratory.empty()) parts << ToQt(chart.head.laboratory);
  return parts.join(QStringLiteral("  \u00b7  "));
}

void ChartPainter::Paint(QPainter& p, const QRectF& area) {
  drawn_.clear();
  dateLabels_.clear();
  const int count = static_cast<int>(chart_->points.size());
  const int first = std::clamp(options_.firstEntry, 1, std::max(1, count));
  const int last = std::clamp(options_.lastEntry, first - 1, count);
  const int shown = std::max(0, last - first + 1);

  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  const double scale = area.width() / kWidth;
  const double height = area.height() / scale;
  p.translate(area.topLeft());
  p.scale(scale, scale);
  const QTransform toDevice = p.worldTransform();
  p.fillRect(QRectF(0, 0, kWidth, height), Qt::white);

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
    p.drawText(QRectF(20, y, kWidth - 40, fm.height()), Qt::AlignLeft | Qt::AlignVCenter, ChartHeading(*chart_));
    y += fm.height() + 2;
    fm = font(13);
    p.drawText(QRectF(20, y, kWidth - 40, fm.height()), Qt::AlignLeft | Qt::AlignVCenter, ChartSubheading(*chart_));
    const QString range = shown == 0 ? QStringLiteral("keine Werte")
                                     : QStringLiteral("Einträge %1 bis %2 von %3").arg(first).arg(last).arg(count);
    p.drawText(QRectF(20, y, kWidth - 40, fm.height()), Qt::AlignRight | Qt::AlignVCenter, range);
    y += fm.height() + 16;
  }

  const QFontMetricsF small = font(11);
  const QRectF plot(80, y + 4, kWidth - 80 - 95, std::max(60.0, height - y - 4 - 2 * small.height() - 34));
  p.setPen(QPen(QColor(150, 150, 150), 1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(plot);

  const ChartYRange yr = PlotRange(*chart_, {first, last, {}, {}});
  auto Y = [&](double v) { return plot.bottom() - (v - yr.low) / (yr.high - yr.low) * plot.height(); };
  const double slot = plot.width() / std::max(1, shown);
  auto X = [&](int entry) { return plot.left() + (entry - first + 0.5) * slot; };

  // Grid and value axis.
  {
    const double step = NiceStep(yr.high - yr.low, 6);
    p.setPen(QPen(QColor(225, 225, 225), 0.8));
    for (double v = std::ceil(yr.low / step) * step; v <= yr.high; v += step) {
      const double yy = Y(v);
      p.setPen(QPen(QColor(225, 225, 225), 0.8));
      p.drawLine(QPointF(plot.left(), yy), QPointF(plot.right(), yy));
      p.setPen(Qt::black);
      p.drawText(QRectF(0, yy - small.height() / 2, plot.left() - 6, small.height()), Qt::AlignRight | Qt::AlignVCenter,
                 Number(std::fabs(v) < step * 1e-9 ? 0.0 : v));
    }
    if (!chart_->head.unit.empty()) {
      p.drawText(QRectF(0, plot.top() - small.height() - 2, plot.left() - 6, small.height()),
                 Qt::AlignRight | Qt::AlignVCenter, ToQt(chart_->head.unit));
    }
  }

  // Marked entries: a band behind them.
  for (int e : options_.marked) {
    if (e < first || e > last) continue;
    p.fillRect(QRectF(X(e) - slot / 2, plot.top() + 1, slot, plot.height() - 2), kMarkBand);
  }

  p.setClipRect(plot);
  // Limits as steps, one segment per period and line.
  if (shown > 0) {
    struct Period {
      const ChartLimits* l;
      int from, to;
    };
    std::vector<Period> periods;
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
      p.drawLine(QPointF(X(pd.from) - slot / 2, Y(v)), QPointF(X(pd.to) + slot / 2, Y(v)));
    };
    for (const Period& pd : periods) {
      if (pd.l == nullptr || !pd.l->valid) continue;
      const ChartLimits& l = *pd.l;
      line(pd, l.mean, kMean, Qt::SolidLine, 1.6);
      line(pd, l.upperWarning, kWarnLine, Qt::DashLine, 1.4);
      line(pd, l.upperControl, kControlLine, Qt::SolidLine, 1.6);
      line(pd, l.upperOuter, kOuterLine, Qt::DotLine, 1.6);
      if (!chart_->rangeChart) {
        line(pd, l.lowerWarning, kWarnLine, Qt::DashLine, 1.4);
        line(pd, l.lowerControl, kControlLine, Qt::SolidLine, 1.6);
        line(pd, l.lowerOuter, kOuterLine, Qt::DotLine, 1.6);
      }
      // Where a new period begins.
      if (pd.from > first) {
        p.setPen(QPen(QColor(160, 160, 160), 0.8, Qt::DashDotLine));
        p.drawLine(QPointF(X(pd.from) - slot / 2, plot.top()), QPointF(X(pd.from) - slot / 2, plot.bottom()));
      }
    }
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
        if (yy < plot.top() || yy > plot.bottom()) continue;
        p.setPen(Qt::black);
        p.drawText(QRectF(plot.right() + 4, yy - small.height() / 2, 95, small.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   name + Number(v));
      }
    }
    p.setClipRect(plot.adjusted(-8, -8, 8, 8));

    // The values: joined in entry order, texts skipped.
    QPainterPath path;
    bool started = false;
    for (int e = first; e <= last; ++e) {
      const ChartPoint& pt = chart_->points[static_cast<std::size_t>(e - 1)];
      if (!pt.numeric) continue;
      const QPointF q(X(e), std::clamp(Y(pt.value), plot.top(), plot.bottom()));
      if (!started) path.moveTo(q);
      else path.lineTo(q);
      started = true;
    }
    p.setPen(QPen(QColor(120, 120, 120), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);

    const double r = std::clamp(slot * 0.28, 2.2, 5.0);
    for (int e = first; e <= last; ++e) {
      const ChartPoint& pt = chart_->points[static_cast<std::size_t>(e - 1)];
      if (!pt.numeric) continue;
      const QcLevel level = ValueLevel(*chart_, pt);
      const QColor c = level == QcLevel::OutOfControl ? kOut : level == QcLevel::Warning ? kWarning : kInside;
      const double yy = Y(pt.value);
      QPointF q(X(e), yy);
      p.setPen(QPen(c.darker(130), 1));
      p.setBrush(c);
      if (yy < plot.top() || yy > plot.bottom()) {
        // Far outside: a triangle at the edge pointing where the value lies.
        const bool up = yy < plot.top();
        q.setY(up ? plot.top() + r : plot.bottom() - r);
        const double d = up ? -1 : 1;
        QPolygonF tri;
        tri << QPointF(q.x(), q.y() + d * r * 1.6) << QPointF(q.x() - r * 1.3, q.y() - d * r * 0.6)
            << QPointF(q.x() + r * 1.3, q.y() - d * r * 0.6);
        p.drawPolygon(tri);
      } else {
        p.drawEllipse(q, r, r);
      }
      if (options_.marked.count(e)) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::black, 1.4));
        p.drawEllipse(q, r + 2.5, r + 2.5);
      }
      drawn_.push_back({e, toDevice.map(q)});
    }
  }
  p.setClipping(false);

  // Dates along the axis, as many as fit.
  if (shown > 0) {
    const double labelWidth = small.horizontalAdvance(QStringLiteral("00.00.00")) + 10;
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

  // Legend.
  {
    double x = plot.left();
    const double yy = plot.bottom() + small.height() + 18;
    auto sample = [&](const QString& text, const QColor& c, Qt::PenStyle style) {
      p.setPen(QPen(c, 1.8, style));
      p.drawLine(QPointF(x, yy), QPointF(x + 26, yy));
      p.setPen(Qt::black);
      p.drawText(QPointF(x + 30, yy + small.ascent() / 2 - 1), text);
      x += 36 + small.horizontalAdvance(text) + 14;
    };
    auto dot = [&](const QString& text, const QColor& c, bool ring) {
      p.setPen(ring ? QPen(Qt::black, 1.4) : QPen(c.darker(130), 1));
      p.setBrush(ring ? QBrush(Qt::NoBrush) : QBrush(c));
      p.drawEllipse(QPointF(x + 5, yy), ring ? 6.0 : 4.0, ring ? 6.0 : 4.0);
      p.setBrush(Qt::NoBrush);
      p.setPen(Qt::black);
      p.drawText(QPointF(x + 15, yy + small.ascent() / 2 - 1), text);
      x += 22 + small.horizontalAdvance(text) + 12;
    };
    sample(QStringLiteral("Mittelwert"), kMean, Qt::SolidLine);
    sample(QStringLiteral("Warngrenzen"), kWarnLine, Qt::DashLine);
    sample(QStringLiteral("Kontrollgrenzen"), kControlLine, Qt::SolidLine);
    sample(QStringLiteral("Außengrenzen"), kOuterLine, Qt::DotLine);
    dot(QStringLiteral("Warnung"), kWarning, false);
    dot(QStringLiteral("außer Kontrolle"), kOut, false);
    dot(QStringLiteral("letzte Übernahme"), kOut, true);
  }
  p.restore();
}

int ChartPainter::EntryAt(const QPointF& pos) const {
  int best = 0;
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
  return {-1, -1};
}

} // namespace quintrel
