#pragma once
// What a QC officer reads beside the plot: per limits period among the entries in
// view the number of values, their mean, s and CV %, the mean recovery on a
// recovery-rate chart, and each value's z-score against its period's limits.
#include <optional>
#include <string>
#include <vector>

#include "chart/chart_view_data.h"

namespace quintrel {

struct PeriodStats {
  int limitsIndex = -1;      // index into chart.limits; -1: entries without limits
  int firstEntry = 0;        // the first and last entry of the period among those asked for
  int lastEntry = 0;
  int n = 0;                 // numeric values
  double mean = 0;           // of the values (n >= 1)
  double s = 0;              // sample standard deviation (n >= 2)
  bool hasS = false;
  double cvPercent = 0;      // 100 s / |mean| (hasS and mean != 0)
  bool hasCv = false;
  bool recovery = false;     // a recovery-rate chart: mean is the mean recovery in %
};

// One row per stretch of entries under the same limits line, in entry order, over
// the entries first..last (clipped to the chart's points).
std::vector<PeriodStats> PeriodStatistics(const ChartViewData& chart, int first, int last);

// One period's statistics as a line of a report, German numbers (statistics one
// decimal more than the values, CV % one): "Einträge 16 bis 30: n 15, Mittelwert
// 25,06, s 0,32, VK 1,3 %"; on a recovery-rate chart "mittlere Wiederfindung 98,4 %"
// for the mean (Windows-1252).
std::string PeriodStatsText(const ChartViewData& chart, const PeriodStats& stats);

// (x - x̄) / s against the limits in force at the value's entry; none for a value
// that is no number or has no limits with s > 0.
std::optional<double> ZScore(const ChartViewData& chart, const ChartPoint& point);

} // namespace quintrel
