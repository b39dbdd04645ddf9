/*
 * Works out which run of entries a chart window shows: the recent or the whole view, a scroll that
 * keeps the span, a zoom around an anchor entry, and a view picked by a date range over the
 * chart's points. Each function returns a new ChartViewport clamped to 1..count, so an empty chart
 * gives 1..0.
 */
#include "chart/chart_viewport.h"

#include <algorithm>
#include <cmath>

#include "chart/chart_view_data.h"
#include "core/date_time.h"
#include "core/text_util.h"

namespace quintrel {

// With count 100 and n 60 the view is 41..100, and with count 10 it is 1..10; n below 1 counts as
// 1, and a negative count gives 1..0.
ChartViewport RecentViewport(int count, int n) {
  ChartViewport v;
  v.last = std::max(0, count);
  v.first = std::max(1, v.last - std::max(1, n) + 1);
  return v;
}

ChartViewport WholeViewport(int count) { return {1, std::max(0, count)}; }

ChartViewport ScrollViewport(ChartViewport view, int count, int delta) {
  if (count <= 0) return WholeViewport(count);
  // The span is clamped first, so the upper bound count - span + 1 is at least 1: view 41..100 of
  // 100 scrolled by +5 stays 41..100, and by -50 it becomes 1..60.
  const int span = std::clamp(view.Span(), 1, count);
  const int first = std::clamp(view.first + delta, 1, count - span + 1);
  return {first, first + span - 1};
}

ChartViewport ZoomViewport(ChartViewport view, int count, double factor, int anchor) {
  if (count <= 0) return WholeViewport(count);
  const int span = std::clamp(view.Span(), 1, count);
  // A zero, negative, NaN or infinite factor keeps the span, and no step is forced.
  if (!(factor > 0) || !std::isfinite(factor)) factor = 1;
  int wanted = static_cast<int>(std::lround(span * factor));
  // A step always changes the span, however small the view.
  if (factor < 1 && wanted >= span) wanted = span - 1;
  if (factor > 1 && wanted <= span) wanted = span + 1;
  // The forced step comes before this clamp, so a view already at the minimum or at count keeps
  // its span.
  wanted = std::clamp(wanted, std::min(kMinViewEntries, count), count);
  anchor = std::clamp(anchor, view.first, std::max(view.first, view.last));
  // The anchor's share of the view before it stays the same.
  const double before = span > 1 ? static_cast<double>(anchor - view.first) / (span - 1) : 0.5;
  // Example: view 41..100 of 100, factor 0.5, anchor 100 gives wanted 30 and before 1, so first is
  // 71 and the view 71..100.
  int first = anchor - static_cast<int>(std::lround(before * (wanted - 1)));
  // The chart's ends take precedence over the anchor, which may then shift within the view.
  first = std::clamp(first, 1, count - wanted + 1);
  return {first, first + wanted - 1};
}

std::string_view DatePart(std::string_view dateTime) {
  const std::string_view t = TrimmedView(dateTime);
  return t.substr(0, t.find(' '));
}

// Takes the first and last entries whose date lies in the range, in point order; undated points
// are skipped, yet fall inside the view when dated entries on both sides bracket them.
bool DateRangeViewport(const ChartViewData& chart, std::string_view from, std::string_view to, ChartViewport& view) {
  if (CompareDateTime(from, to) < 0) return false;
  int first = 0, last = 0;
  for (const ChartPoint& p : chart.points) {
    const std::string_view date = DatePart(p.dateTime);
    if (NormalizeDateTime(date).empty()) continue;
    // Not before from and not after to.
    if (CompareDateTime(from, date) < 0 || CompareDateTime(date, to) < 0) continue;
    if (first == 0) first = p.entry;
    last = p.entry;
  }
  if (first == 0) return false;
  view = {first, last};
  return true;
}

} // namespace quintrel
