#include "chart/qc_rules.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>
#include <cmath>
#include <utility>

#include "core/cp1252.h"

namespace quintrel {

std::string QcRuleName(QcRule rule) {
  switch (rule) {
    case QcRule::Warn2s: return "1-2s";
    case QcRule::Control3s: return "1-3s";
    case QcRule::Two2s: return "2-2s";
    case QcRule::Range4s: return "R-4s";
    case QcRule::Four1s: return "4-1s";
    case QcRule::Ten: return "10-x";
    case QcRule::RangeWarning: return "OWG";
    case QcRule::RangeControl: return "OKG";
  }
  return "";
}

namespace {

std::string RuleTextOf(QcRule rule) {
  const char* text = "";
  switch (rule) {
    case QcRule::Warn2s: text = "außerhalb der Warngrenzen"; break;
    case QcRule::Control3s: text = "außerhalb der Kontrollgrenzen"; break;
    case QcRule::Two2s: text = "zweiter Wert in Folge außerhalb derselben Warngrenze"; break;
    case QcRule::Range4s: text = "mehr als 4s vom Vorwert entfernt, beide außerhalb der Warngrenzen"; break;
    case QcRule::Four1s: text = "vierter Wert in Folge außerhalb derselben 1s-Grenze"; break;
    case QcRule::Ten: text = "zehnter Wert in Folge auf derselben Seite des Mittelwerts"; break;
    case QcRule::RangeWarning: text = "über der oberen Warngrenze"; break;
    case QcRule::RangeControl: text = "über der oberen Kontrollgrenze"; break;
  }
  return Ansi(text) + " (" + QcRuleName(rule) + ")";
}

constexpr int kRuleCount = static_cast<int>(QcRule::RangeControl) + 1;

// Made once: a transfer names a rule for every finding.
const std::string& RuleText(QcRule rule) {
  static const auto texts = [] {
    std::array<std::string, kRuleCount> t;
    for (int i = 0; i < kRuleCount; ++i) t[static_cast<std::size_t>(i)] = RuleTextOf(static_cast<QcRule>(i));
    return t;
  }();
  return texts[static_cast<std::size_t>(rule)];
}

} // namespace

std::string QcRuleText(QcRule rule) { return RuleText(rule); }

namespace {

// A limits line the rules can judge by: it exists, and its s is a positive number.
const ChartLimits* JudgingLimits(const ChartViewData& chart, int entry) {
  const ChartLimits* l = chart.LimitsAt(entry);
  if (l == nullptr || !l->valid || !(l->s > 0)) return nullptr;
  return l;
}

// JudgingLimits for every value of a chart: the limits lines sorted once by their
// start entry (a later line first among equal starts, as LimitsAt takes it), then
// found by halving instead of a look at every line per value.
class LimitsLookup {
public:
  explicit LimitsLookup(const ChartViewData& chart) : chart_(chart) {
    order_.reserve(chart.limits.size());
    for (std::size_t i = 0; i < chart.limits.size(); ++i) order_.emplace_back(chart.limits[i].startEntry, i);
    std::sort(order_.begin(), order_.end());
  }
  const ChartLimits* Judging(int entry) const {
    const auto it = std::upper_bound(order_.begin(), order_.end(), std::make_pair(entry, std::numeric_limits<std::size_t>::max()));
    if (it == order_.begin()) return nullptr;
    const ChartLimits* l = &chart_.limits[std::prev(it)->second];
    if (!l->valid || !(l->s > 0)) return nullptr;
    return l;
  }

private:
  const ChartViewData& chart_;
  std::vector<std::pair<int, std::size_t>> order_;
};

// A run of values that is reported once, when it first reaches its length.
struct Run {
  int length = 0;
  void Extend(bool holds) { length = holds ? length + 1 : 0; }
  bool CompletesAt(int needed) const { return length == needed; }
};

} // namespace

QcLevel ValueLevel(const ChartViewData& chart, const ChartPoint& p) {
  if (!p.numeric) return QcLevel::NotJudged;
  const ChartLimits* l = JudgingLimits(chart, p.entry);
  if (l == nullptr) return QcLevel::NotJudged;
  if (chart.rangeChart) {
    if (p.value > l->upperControl) return QcLevel::OutOfControl;
    if (p.value > l->upperWarning) return QcLevel::Warning;
    return QcLevel::Inside;
  }
  const double d = std::fabs(p.value - l->mean);
  if (d > 3 * l->s) return QcLevel::OutOfControl;
  if (d > 2 * l->s) return QcLevel::Warning;
  return QcLevel::Inside;
}

std::vector<QcFinding> CheckQcRules(const ChartViewData& chart, int fromEntry) {
  std::vector<QcFinding> findings;
  auto add = [&](const ChartPoint& p, QcRule rule, bool out) {
    if (p.entry < fromEntry) return;
    const std::string& ruleText = RuleText(rule);
    std::string text;
    text.reserve(17 + p.valueText.size() + p.dateTime.size() + ruleText.size());
    text.append("Wert ").append(p.valueText).append(" vom ");
    AppendShortDateTime(text, p.dateTime);
    text.append(": ").append(ruleText);
    findings.push_back({p.entry, rule, out, std::move(text)});
  };

  // Runs: above/below the warning limits, the 1s lines and the mean; alternation
  // between the warning limits for R-4s.
  Run high2, low2, high1, low1, above, below, swing;
  int previousSide = 0;  // +1 above x̄+2s, -1 below x̄-2s, 0 otherwise or unjudged
  double previousValue = 0;

  const LimitsLookup limits(chart);
  for (const ChartPoint& p : chart.points) {
    if (!p.numeric) continue;  // neither breaks nor continues a run
    const ChartLimits* l = limits.Judging(p.entry);
    if (l == nullptr) {
      // A value without limits to judge it by ends every run.
      for (Run* r : {&high2, &low2, &high1, &low1, &above, &below, &swing}) r->Extend(false);
      previousSide = 0;
      continue;
    }
    const double x = p.value;
    if (chart.rangeChart) {
      if (x > l->upperControl)
        add(p, QcRule::RangeControl, true);
      else if (x > l->upperWarning)
        add(p, QcRule::RangeWarning, false);
      continue;
    }
    const double m = l->mean, s = l->s;
    const int side = x > m + 2 * s ? 1 : x < m - 2 * s ? -1 : 0;

    if (x > m + 3 * s || x < m - 3 * s)
      add(p, QcRule::Control3s, true);
    else if (side != 0)
      add(p, QcRule::Warn2s, false);

    high2.Extend(side > 0);
    low2.Extend(side < 0);
    if (high2.CompletesAt(2) || low2.CompletesAt(2)) add(p, QcRule::Two2s, true);

    // The pair is judged against the later value's limits.
    const bool swings = side != 0 && previousSide == -side && std::fabs(x - previousValue) > 4 * s;
    swing.Extend(swings);
    if (swing.CompletesAt(1)) add(p, QcRule::Range4s, true);

    high1.Extend(x > m + s);
    low1.Extend(x < m - s);
    if (high1.CompletesAt(4) || low1.CompletesAt(4)) add(p, QcRule::Four1s, true);

    above.Extend(x > m);
    below.Extend(x < m);
    if (above.CompletesAt(10) || below.CompletesAt(10)) add(p, QcRule::Ten, true);

    previousSide = side;
    previousValue = x;
  }
  return findings;
}

} // namespace quintrel
