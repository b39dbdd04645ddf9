/*
 * Divides a numeric point's distance from the mean of its limits period by that period's s, and
 * gives false for texts, for invalid or missing limits, and for non-finite values.
 */
#include "chart/chart_zscore.h"

#include <cmath>

namespace quintrel {

bool ZScoreOf(const ChartViewData& chart, const ChartPoint& point, double& z) {
  const ChartLimits* l = chart.LimitsAt(point.entry);
  if (!point.numeric || l == nullptr || !l->valid || !(l->s > 0) || !std::isfinite(point.value)) return false;
  z = (point.value - l->mean) / l->s;
  return std::isfinite(z);
}

} // namespace quintrel
