#pragma once
// Control chart files of the ORV chart product: the kinds, the title, and the
// parts of a loaded chart that the transfer reads.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "filter/chart_kinds.h"

namespace quintrel {

class TSList;

// Section headers of a chart.
inline constexpr const char* kHeadSection = "[HEAD]";
inline constexpr const char* kParamsSection = "[PARAMS]";
inline constexpr const char* kLimitsSection = "[LIMITS]";
inline constexpr const char* kDataSection = "[DATA]";

// A chart holds at most this many entries; beyond kChartWarnEntries the transfer warns.
inline constexpr int kChartWarnEntries = 3000;
inline constexpr int kChartMaxEntries = 3300;

// The chart title (line 0 decoded), or "" when the file is missing, its first line
// holds a control character, or the file starts with a section header.
std::string ReadChartTitle(const std::string& fileName);

// Settings of a chart as the transfer uses them (parameter and head sections).
struct ChartSettings {
  bool preliminaryDone = true; // parameter line 0 is not "0"
  int16_t AutoLimits = 1;      // 0 when parameter line 1 is "0"
  int16_t PeriodLen = 15;      // parameter line 2, 15..60
  double Percent = 0.0;        // parameter line 3
  int16_t SubgroupSize = 0;    // parameter line 4, rounded
  int16_t ChartType = 0;       // head line 5: first character minus "0"; 0 when empty
};
ChartSettings ReadChartSettings(const TSList& chart);

// The first count "^" fields of a line as SplitText gives them (trimmed, cut to the
// short-text limit, missing ones empty), as views into it.
void SplitCaretFields(std::string_view line, std::string_view* f, std::size_t count);
// The first four, those of a data line.
inline void SplitDataFields(std::string_view line, std::string_view (&f)[4]) { SplitCaretFields(line, f, 4); }

// The whole number at the start of a text (trimmed): its leading digits, 0 when none.
int32_t LeadingInteger(const std::string& text);

} // namespace quintrel
