/*
 * Splits the values of an entry range into stretches under one limits line, summarises each
 * stretch, and sets single values against their limits. PeriodStatistics walks chart.points once,
 * opens a new row whenever LimitsIndexAt changes, and collects sums shifted by the stretch's first
 * number. Finish turns those sums into mean, s and CV, PeriodStatsText puts a row into German
 * words, and ZScore uses ScaleLimits.
 */
#include "chart/qc_statistics.h"

#include <algorithm>
#include <cmath>

#include "chart/german_numbers.h"
#include "core/cp1252.h"

namespace quintrel {

namespace {

// A limits line the values can be set against: it exists, and its s is a positive number.
const ChartLimits* ScaleLimits(const ChartViewData& chart, int entry) {
  const ChartLimits* l = chart.LimitsAt(entry);
  // Written as !(s > 0) so that a NaN s is refused as well.
  if (l == nullptr || !l->valid || !(l->s > 0)) return nullptr;
  return l;
}

// sum and squares are taken about shift (the period's first value), which keeps the
// variance exact for values far from zero.
void Finish(PeriodStats& st, double sum, double squares, double shift) {
  // With no numbers the row keeps mean 0, and hasS and hasCv stay false.
  if (st.n < 1) return;
  st.mean = shift + sum / st.n;
  if (st.n >= 2) {
    // Sum of squared deviations from the mean, kept from going below zero by rounding.
    const double ss = std::max(0.0, squares - sum * sum / st.n);
    st.s = std::sqrt(ss / (st.n - 1));
    st.hasS = true;
    // A mean of zero gives no CV, since it would divide by zero.
    if (st.mean != 0) {
      st.cvPercent = 100.0 * st.s / std::fabs(st.mean);
      st.hasCv = true;
    }
  }
}

} // namespace

std::vector<PeriodStats> PeriodStatistics(const ChartViewData& chart, int first, int last) {
  std::vector<PeriodStats> rows;
  PeriodStats cur;
  double sum = 0, squares = 0, shift = 0;
  bool open = false;
  for (const ChartPoint& p : chart.points) {
    if (p.entry < first || p.entry > last) continue;
    const int index = chart.LimitsIndexAt(p.entry);
    if (!open || index != cur.limitsIndex) {
      if (open) {
        Finish(cur, sum, squares, shift);
        rows.push_back(cur);
      }
      cur = PeriodStats{};
      cur.limitsIndex = index;
      cur.firstEntry = p.entry;
      cur.recovery = chart.recoveryChart;
      sum = squares = 0;
      shift = 0;
      open = true;
    }
    cur.lastEntry = p.entry;
    // A value that is no number still extends the row's entries but is not counted in n.
    if (!p.numeric) continue;
    if (cur.n == 0) shift = p.value;
    const double d = p.value - shift;
    sum += d;
    squares += d * d;
    ++cur.n;
  }
  if (open) {
    Finish(cur, sum, squares, shift);
    rows.push_back(cur);
  }
  return rows;
}

std::string PeriodStatsText(const ChartViewData& chart, const PeriodStats& st) {
  const int decimals = StatisticDecimals(chart);
  std::string t = (st.firstEntry == st.lastEntry ? "Eintrag " + std::to_string(st.firstEntry)
                                                 : Ansi("Einträge ") + std::to_string(st.firstEntry) + " bis " +
                                                       std::to_string(st.lastEntry));
  // Index −1 marks entries without a limits line in force.
  if (st.limitsIndex < 0) t += " (ohne Grenzen)";
  t += ": n " + std::to_string(st.n);
  // No mean, s or CV can be stated without numbers.
  if (st.n == 0) return t;
  if (st.recovery)
    t += ", mittlere Wiederfindung " + GermanNumber(st.mean, decimals) + " %";
  else
    t += ", Mittelwert " + GermanNumber(st.mean, decimals);
  if (st.hasS) t += ", s " + GermanNumber(st.s, decimals);
  if (st.hasCv) t += ", VK " + GermanPercent(st.cvPercent);
  return t;
}

std::optional<double> ZScore(const ChartViewData& chart, const ChartPoint& point) {
  if (!point.numeric) return std::nullopt;
  const ChartLimits* l = ScaleLimits(chart, point.entry);
  if (l == nullptr) return std::nullopt;
  // Value 25.7 against mean 25.06 and s 0.32 gives a z-score of 2.0.
  return (point.value - l->mean) / l->s;
}

} // namespace quintrel
