#pragma once
// The QC rules a lab's QC officer judges a control chart by. Single-value charts:
// the multirules 1-2s (warning), 1-3s, 2-2s, R-4s, 4-1s and 10-x, each value judged
// against the limits in force at its entry. Range charts: above the upper warning
// and above the upper control limit.
#include <string>
#include <vector>

#include "chart/chart_view_data.h"

namespace quintrel {

enum class QcRule {
  Warn2s,        // 1-2s: beyond a warning limit (a warning only)
  Control3s,     // 1-3s: beyond a control limit
  Two2s,         // 2-2s: two in a row beyond the same warning limit
  Range4s,       // R-4s: two in a row more than 4s apart, on opposite warning limits
  Four1s,        // 4-1s: four in a row beyond the same 1s line
  Ten,           // 10-x: ten in a row on the same side of the mean
  RangeWarning,  // range chart: above the upper warning limit
  RangeControl,  // range chart: above the upper control limit
};

struct QcFinding {
  int entry = 0;
  QcRule rule = QcRule::Warn2s;
  bool outOfControl = false;  // false: a warning
  std::string text;           // "Wert 2500 vom 05.03.24 08:05: außerhalb der Kontrollgrenzen (1-3s)"
};

// The rule's short name as the lab writes it ("1-3s"; "OWG"/"OKG" on range charts).
std::string QcRuleName(QcRule rule);
// What breaking the rule means, Windows-1252 ("außerhalb der Kontrollgrenzen (1-3s)").
std::string QcRuleText(QcRule rule);

// Every finding of the chart in entry order (several rules at one value in the
// order of QcRule). Runs are followed from the first entry on; only findings at
// entries from fromEntry on are returned.
std::vector<QcFinding> CheckQcRules(const ChartViewData& chart, int fromEntry = 1);

// How a single value lies against its limits, for colouring it.
enum class QcLevel { NotJudged, Inside, Warning, OutOfControl };
QcLevel ValueLevel(const ChartViewData& chart, const ChartPoint& point);

} // namespace quintrel
