#pragma once
// The QC rules a lab's QC officer judges a control chart by. Two rule sets:
// Nordtest (the default; the rules of internal quality control in chemical
// laboratories) and Westgard (the clinical multirules). Each value is judged against
// the limits in force at its entry; every finding carries its rule, its severity and
// a German sentence.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "chart/chart_view_data.h"

namespace quintrel {

enum class QcRuleSet { Nordtest, Westgard };

// "Nordtest" / "Westgard".
std::string QcRuleSetName(QcRuleSet set);
// Reads a rule set's name, case ignored ("nordtest", "Westgard"); false otherwise.
bool ParseQcRuleSet(std::string_view text, QcRuleSet& set);

// From mild to severe; None: no finding.
enum class QcSeverity { None, Warning, OutOfStatisticalControl, OutOfControl };

// "Warnung", "außer statistischer Kontrolle", "außer Kontrolle" (Windows-1252); "" for None.
std::string QcSeverityText(QcSeverity severity);

enum class QcRule {
  // Westgard
  Warn2s,        // 1-2s: beyond a warning limit (a warning only)
  Control3s,     // 1-3s: beyond a control limit
  Two2s,         // 2-2s: two in a row beyond the same warning limit
  Range4s,       // R-4s: two in a row more than 4s apart, on opposite warning limits
  Four1s,        // 4-1s: four in a row beyond the same 1s line
  Ten,           // 10-x: ten in a row on the same side of the mean
  RangeWarning,  // range chart: above the upper warning limit
  RangeControl,  // range chart: above the upper control limit
  // Nordtest
  WarningLimit,  // WL: beyond a warning limit, completing no other rule
  ControlLimit,  // CL: beyond a control limit
  TwoOfThree,    // 2 von 3: two of three beyond the same warning limit
  Trend7,        // 7 Trend: seven each higher (or each lower) than the one before
  TenOfEleven,   // 10 von 11: ten of eleven on the same side of the centre line
};

// The set a rule belongs to.
QcRuleSet RuleSetOf(QcRule rule);
// The severity a rule's finding has.
QcSeverity SeverityOf(QcRule rule);

// How a chart is judged: the rule set, and whether a blank-value chart is judged on
// both sides (by default only values above the centre line or the upper limits).
struct QcOptions {
  QcRuleSet ruleSet = QcRuleSet::Nordtest;
  bool blankTwoSided = false;
  bool operator==(const QcOptions&) const = default;
};

// Which side of a chart the rules look at.
enum class QcSides { Both, UpperOnly };
// Range charts, and blank-value charts unless set two-sided: the upper side only.
QcSides SidesOf(const ChartViewData& chart, const QcOptions& options);

// The rule set as a report names it, with the side judged where it is not both:
// "Nordtest", "Westgard (Blindwertkarte: nur nach oben)", "Nordtest (Blindwertkarte:
// beidseitig)", "Nordtest (Spannweitenkarte: nur nach oben)" (Windows-1252).
std::string QcRuleSetCaption(const ChartViewData& chart, const QcOptions& options);

struct QcFinding {
  int entry = 0;
  QcRule rule = QcRule::WarningLimit;
  QcSeverity severity = QcSeverity::Warning;
  bool outOfControl = false;  // severity == OutOfControl
  // "Wert 2500 vom 05.03.24 08:05: außerhalb der Kontrollgrenzen (CL, Nordtest) – außer Kontrolle"
  std::string text;
};

// The rule's short name as the lab writes it ("1-3s", "2 von 3"; "OWG"/"OKG" on
// Westgard range charts).
std::string QcRuleName(QcRule rule);
// What breaking the rule means, Windows-1252 ("außerhalb der Kontrollgrenzen (1-3s)").
std::string QcRuleText(QcRule rule);

// Every finding of the chart in entry order (several rules at one value in the
// order of QcRule), judged by options. Runs are followed from the first entry on;
// only findings at entries from fromEntry on are returned.
std::vector<QcFinding> CheckQcRules(const ChartViewData& chart, const QcOptions& options, int fromEntry = 1);

// The most severe finding at entry (None when it has none).
QcSeverity SeverityAt(const std::vector<QcFinding>& findings, int entry);
// The most severe finding of each entry that has one.
std::map<int, QcSeverity> SeverityByEntry(const std::vector<QcFinding>& findings);
// The number of findings of each severity.
struct QcCounts {
  int warning = 0, statistical = 0, outOfControl = 0;
  int Total() const { return warning + statistical + outOfControl; }
};
QcCounts CountFindings(const std::vector<QcFinding>& findings);

// How a single value lies against its limits (distance from the mean only, for
// drawing; a value's colour is SeverityAt).
enum class QcLevel { NotJudged, Inside, Warning, OutOfControl };
QcLevel ValueLevel(const ChartViewData& chart, const ChartPoint& point);

} // namespace quintrel
