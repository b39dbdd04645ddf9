/*
 * Formats chart numbers the German way. The decimals of the stored value texts decide how many
 * decimals values get and, one more, how many limits and statistics get, all capped at
 * kMostDecimals. GermanNumber then prints the value with a decimal comma.
 */
#include "chart/german_numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "chart/chart_view_data.h"
#include "core/text_util.h"

namespace quintrel {

namespace {
constexpr int kMostDecimals = 10;
}

int DecimalsOf(std::string_view numberText) {
  const ParsedNumber n = ParseNumber(TrimmedView(numberText));
  // A negative status counts as no decimals; any other status is taken as the decimal count, at
  // most 10.
  return n.status < 0 ? 0 : std::min<int>(n.status, kMostDecimals);
}

int ValueDecimals(const ChartViewData& chart) {
  int most = 0;
  for (const ChartPoint& p : chart.points)
    if (p.numeric) most = std::max(most, DecimalsOf(p.valueText));
  return most;
}

int StatisticDecimals(const ChartViewData& chart) { return std::min(ValueDecimals(chart) + 1, kMostDecimals); }

std::string GermanNumber(double v, int decimals) {
  if (!std::isfinite(v)) return "-";
  decimals = std::clamp(decimals, 0, kMostDecimals);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string t = buf;
  // A value that rounds to zero carries no sign.
  if (t[0] == '-' && t.find_first_not_of("-0.") == std::string::npos) t.erase(0, 1);
  std::replace(t.begin(), t.end(), '.', ',');
  return t;
}

std::string GermanNumberText(std::string_view text) {
  std::string t(text);
  // Only a text that reads as a number is changed, and the copy keeps its blanks.
  if (!IsNumberText(TrimmedView(text))) return t;
  std::replace(t.begin(), t.end(), '.', ',');
  return t;
}

std::string GermanPercent(double percent) { return GermanNumber(percent, 1) + " %"; }

} // namespace quintrel
