// The control limits recomputed after new values, and the range-chart factors.
#include "chart/transfer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "chart/chart_file.h"
#include "core/section_list.h"
#include "core/text_util.h"

namespace quintrel {

// --- range-chart factors ----------------------------------------------------------

namespace {

constexpr double kControlFactor[9] = {3.267, 2.575, 2.282, 2.115, 2.004, 1.924, 1.864, 1.816, 1.777};
constexpr double kWarningFactor[9] = {2.809, 2.176, 1.935, 1.804, 1.721, 1.661, 1.616, 1.582, 1.553};

} // namespace

double RangeControlFactor(int n) { return kControlFactor[ClampInt(n, 2, 10) - 2]; }
double RangeWarningFactor(int n) { return kWarningFactor[ClampInt(n, 2, 10) - 2]; }

// --- limits ---------------------------------------------------------------------------

namespace {

// Start entry of a limits line: its first four characters as a whole number.
int LimitsStart(std::string_view line) {
  return ParseNumber(line.substr(0, std::min<std::size_t>(4, line.size()))).intValue;
}

// Right-aligned in four characters; a longer number is kept whole rather than cut.
std::string StartField(int entry) {
  std::string s = std::to_string(entry);
  if (s.size() < 4) s.insert(0, 4 - s.size(), ' ');
  return s;
}

} // namespace

void RecalcLimits(TSList& chart, const std::vector<std::string_view>& dataLines, const TransferState& state) {
  int limits = 0, count = 0;
  chart.FindSection(kLimitsSection, limits, count);
  if (count == 0) return;

  // Limits computed from a period that holds the first new value (or entries shifted
  // by it) no longer fit the data; the first line always stays.
  const std::vector<std::string>& lines = chart.Sections[static_cast<std::size_t>(limits - 1)];
  for (int k = 0; k < count; ++k) {
    if (LimitsStart(lines[static_cast<std::size_t>(k)]) > state.FirstNew) {
      chart.DeleteFrom(limits, std::max(k, 1));
      break;
    }
  }
  count = chart.LineCount(limits);

  const int period = std::max<int>(1, state.PeriodLen);
  // A start entry below 1 would take values from before the first entry.
  int start = std::max(1, LimitsStart(lines[static_cast<std::size_t>(count - 1)]));
  int end = start + period - 1;
  const int dataCount = static_cast<int>(dataLines.size());
  std::vector<double> values;
  while (end <= dataCount) {
    values.clear();
    double sum = 0.0;
    for (int i = start; i <= end; ++i) {
      // The value field of the line as read (cut to a short string); unreadable
      // text counts as 0.
      const std::string_view line = dataLines[static_cast<std::size_t>(i - 1)].substr(0, kShortMax);
      double x = ParseNumber(line.substr(0, line.find('^'))).value;
      values.push_back(x);
      sum += x;
    }
    const double mean = sum / std::max(1, period);
    double squares = 0.0;
    for (double x : values) squares += (x - mean) * (x - mean);
    const double s = std::sqrt(squares / (std::max(2, period) - 1));

    double upperOuter, upperControl, upperWarning, lowerWarning = 0, lowerControl = 0, lowerOuter = 0;
    if (state.ChartType < 4) {
      const double t = std::fabs(state.Percent * mean / 100.0);
      upperControl = mean + 3 * s;
      upperWarning = mean + 2 * s;
      lowerWarning = mean - 2 * s;
      lowerControl = mean - 3 * s;
      upperOuter = MaxReal(mean + t, upperControl);
      lowerOuter = MinReal(mean - t, lowerControl);
    } else {
      const int n = ClampInt(state.SubgroupSize, 2, 10);
      const double t = state.Percent * mean / 100.0;
      upperControl = RangeControlFactor(n) * mean;
      upperWarning = RangeWarningFactor(n) * mean;
      upperOuter = MaxReal(mean + t, upperControl);
    }

    std::string line = StartField(end + 1) + " " + FormatSignificant(mean);
    for (double v : {s, upperOuter, upperControl, upperWarning, lowerWarning, lowerControl, lowerOuter}) {
      line += "^" + FormatSignificant(v);
    }
    line += "^" + std::to_string(period);
    chart.AddLine(limits, ShortText(line));

    start += period;
    end += period;
  }
}

} // namespace quintrel
