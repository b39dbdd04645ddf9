#include "chart/chart_scale.h"

#include <algorithm>
#include <cmath>

#include "chart/chart_view_data.h"

namespace quintrel {

std::vector<LimitLineValue> LimitLines(const ChartViewData& chart, const ChartLimits& l) {
  if (chart.rangeChart)
    return {{LimitLine::Mean, l.mean},
            {LimitLine::PlusS, l.mean + l.s},
            {LimitLine::UpperWarning, l.upperWarning},
            {LimitLine::UpperControl, l.upperControl},
            {LimitLine::UpperOuter, l.upperOuter}};
  return {{LimitLine::Mean, l.mean},
          {LimitLine::PlusS, l.mean + l.s},
          {LimitLine::MinusS, l.mean - l.s},
          {LimitLine::UpperWarning, l.upperWarning},
          {LimitLine::LowerWarning, l.lowerWarning},
          {LimitLine::UpperControl, l.upperControl},
          {LimitLine::LowerControl, l.lowerControl},
          {LimitLine::UpperOuter, l.upperOuter},
          {LimitLine::LowerOuter, l.lowerOuter}};
}

namespace {

// The limits a value is measured against for the scale: those in force at its
// entry, else (entries before the first period) the chart's first readable ones.
const ChartLimits* ScaleLimits(const ChartViewData& chart, int entry) {
  if (const ChartLimits* l = chart.LimitsAt(entry); l && l->valid) return l;
  for (const ChartLimits& l : chart.limits)
    if (l.valid) return &l;
  return nullptr;
}

struct Span {
  double low = HUGE_VAL, high = -HUGE_VAL;
  void Add(double v) {
    if (!std::isfinite(v)) return;
    low = std::min(low, v);
    high = std::max(high, v);
  }
  bool Empty() const { return low > high; }
};

} // namespace

ChartScale ScaleForView(const ChartViewData& chart, ChartViewport view, bool allToScale) {
  const int count = static_cast<int>(chart.points.size());
  const int first = std::max({1, view.first, chart.first});
  const int last = std::min(view.last, chart.first + count - 1);
  auto point = [&](int e) -> const ChartPoint& { return chart.points[static_cast<std::size_t>(e - chart.first)]; };

  Span limits, values;
  for (int e = first; e <= last; ++e) {
    const ChartLimits* l = chart.LimitsAt(e);
    if (l && l->valid)
      for (const LimitLineValue& v : LimitLines(chart, *l)) limits.Add(v.value);
  }
  for (int e = first; e <= last; ++e) {
    const ChartPoint& p = point(e);
    if (!p.numeric) continue;
    const ChartLimits* l = ScaleLimits(chart, e);
    bool inside = allToScale || l == nullptr;
    if (!inside) {
      // Inside the outer limits (the widest of its lines, as a file may hold them
      // out of order or leave them 0).
      Span own;
      for (const LimitLineValue& v : LimitLines(chart, *l)) own.Add(v.value);
      if (chart.rangeChart) own.Add(0.0);
      inside = p.value >= own.low && p.value <= own.high;
    }
    if (inside) values.Add(p.value);
  }

  ChartScale s;
  Span all = limits;
  if (!values.Empty()) {
    all.Add(values.low);
    all.Add(values.high);
  }
  if (chart.rangeChart && !all.Empty()) all.Add(0.0);
  if (!all.Empty()) {
    s.low = all.low;
    s.high = all.high;
  }
  if (!(s.high > s.low)) {
    const double d = std::max(std::fabs(s.low) * 0.1, 1.0);
    s.low -= d;
    s.high += d;
  }
  const double pad = (s.high - s.low) * 0.06;
  s.high += pad;
  // A range chart's axis starts at 0 (no range is negative).
  s.low = chart.rangeChart && s.low >= 0 ? 0.0 : s.low - pad;
  for (int e = first; e <= last; ++e) {
    const ChartPoint& p = point(e);
    if (p.numeric && !s.Holds(p.value)) s.beyond.push_back(e);
  }
  return s;
}

std::vector<double> AxisTicks(double low, double high, int wanted) {
  std::vector<double> ticks;
  if (!(high > low) || !std::isfinite(low) || !std::isfinite(high)) return ticks;
  const double raw = (high - low) / std::max(1, wanted);
  const double mag = std::pow(10.0, std::floor(std::log10(raw)));
  double step = 10 * mag;
  for (double f : {1.0, 2.0, 2.5, 5.0, 10.0})
    if (raw <= f * mag) {
      step = f * mag;
      break;
    }
  // The same allowance at both ends: pow and the division round differently by platform.
  for (double k = std::ceil(low / step - 1e-9); k * step <= high + step * 1e-9; k += 1) {
    const double v = k * step;
    ticks.push_back(std::fabs(v) < step * 1e-9 ? 0.0 : v);
  }
  return ticks;
}

} // namespace quintrel
