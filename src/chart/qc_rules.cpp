#include "chart/qc_rules.h"

#include <cmath>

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

std::string QcRuleText(QcRule rule) {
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

namespace {

// A limits line the rules can judge by: it exists, and its s is a positive number.
const ChartLimits* JudgingLimits(const ChartViewData& chart, int entry) {
  const ChartLimits* l = chart.LimitsAt(entry);
  if (l == nullptr || !l->valid || !(l->s > 0)) return nullptr;
  return l;
}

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
    findings.push_back({p.entry, rule, out,
                        "Wert " + p.valueText + " vom " + ShortDateTime(p.dateTime) + ": " + QcRuleText(rule)});
  };

  // Runs: above/below the warning limits, the 1s lines and the mean; alternation
  // between the warning limits for R-4s.
  Run high2, low2, high1, low1, above, below, swing;
  int previousSide = 0;  // +1 above x̄+2s, -1 below x̄-2s, 0 otherwise or unjudged
  double previousValue = 0;

  for (const ChartPoint& p : chart.points) {
    if (!p.numeric) continue;  // neither breaks nor continues a run
    const ChartLimits* l = JudgingLimits(chart, p.entry);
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
