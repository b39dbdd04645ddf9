#pragma once
// A value's distance from the mean of its limits period in standard deviations.
#include "chart/chart_view_data.h"

namespace quintrel {

// false for a text, an entry without readable limits in force, or s = 0.
bool ZScoreOf(const ChartViewData& chart, const ChartPoint& point, double& z);

} // namespace quintrel
