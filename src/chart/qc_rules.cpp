#include "chart/qc_rules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <iterator>
#include <limits>
#include <utility>

#include "chart/german_numbers.h"
#include "core/cp1252.h"
#include "core/text_util.h"

namespace quintrel {

std::string QcRuleSetName(QcRuleSet set) { return set == QcRuleSet::Westgard ? "Westgard" : "Nordtest"; }

bool ParseQcRuleSet(std::string_view text, QcRuleSet& set) {
  const std::string t = LowerText(std::string(TrimmedView(text)));
  if (t == "nordtest") {
    set = QcRuleSet::Nordtest;
    return true;
  }
  if (t == "westgard") {
    set = QcRuleSet::Westgard;
    return true;
  }
  return false;
}

std::string QcSeverityText(QcSeverity severity) {
  switch (severity) {
    case QcSeverity::None: return "";
    case QcSeverity::Warning: return "Warnung";
    case QcSeverity::OutOfStatisticalControl: return Ansi("außer statistischer Kontrolle");
    case QcSeverity::OutOfControl: return Ansi("außer Kontrolle");
  }
  return "";
}

QcRuleSet RuleSetOf(QcRule rule) { return rule >= QcRule::WarningLimit ? QcRuleSet::Nordtest : QcRuleSet::Westgard; }

QcSeverity SeverityOf(QcRule rule) {
  switch (rule) {
    case QcRule::Warn2s:
    case QcRule::RangeWarning:
    case QcRule::WarningLimit: return QcSeverity::Warning;
    case QcRule::Trend7:
    case QcRule::TenOfEleven: return QcSeverity::OutOfStatisticalControl;
    default: return QcSeverity::OutOfControl;
  }
}

QcSides SidesOf(const ChartViewData& chart, const QcOptions& options) {
  if (chart.rangeChart || (chart.blankChart && !options.blankTwoSided)) return QcSides::UpperOnly;
  return QcSides::Both;
}

std::string QcRuleSetCaption(const ChartViewData& chart, const QcOptions& options) {
  const std::string set = QcRuleSetName(options.ruleSet);
  if (chart.rangeChart) return set + " (Spannweitenkarte: nur nach oben)";
  if (chart.blankChart)
    return set + (options.blankTwoSided ? " (Blindwertkarte: beidseitig)" : " (Blindwertkarte: nur nach oben)");
  return set;
}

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
    case QcRule::WarningLimit: return "WL";
    case QcRule::ControlLimit: return "CL";
    case QcRule::TwoOfThree: return "2 von 3";
    case QcRule::Trend7: return "7 Trend";
    case QcRule::TenOfEleven: return "10 von 11";
  }
  return "";
}

namespace {

const char* RuleWords(QcRule rule) {
  switch (rule) {
    case QcRule::Warn2s: return "außerhalb der Warngrenzen";
    case QcRule::Control3s: return "außerhalb der Kontrollgrenzen";
    case QcRule::Two2s: return "zweiter Wert in Folge außerhalb derselben Warngrenze";
    case QcRule::Range4s: return "mehr als 4s vom Vorwert entfernt, beide außerhalb der Warngrenzen";
    case QcRule::Four1s: return "vierter Wert in Folge außerhalb derselben 1s-Grenze";
    case QcRule::Ten: return "zehnter Wert in Folge auf derselben Seite des Mittelwerts";
    case QcRule::RangeWarning: return "über der oberen Warngrenze";
    case QcRule::RangeControl: return "über der oberen Kontrollgrenze";
    case QcRule::WarningLimit: return "außerhalb der Warngrenzen";
    case QcRule::ControlLimit: return "außerhalb der Kontrollgrenzen";
    case QcRule::TwoOfThree: return "zwei von drei Werten in Folge außerhalb derselben Warngrenze";
    case QcRule::Trend7: return "siebter Wert in Folge, jeder höher oder jeder niedriger als der vorige";
    case QcRule::TenOfEleven: return "zehn von elf Werten in Folge auf derselben Seite der Mittellinie";
  }
  return "";
}

constexpr int kRuleCount = static_cast<int>(QcRule::TenOfEleven) + 1;

// A rule of one limit, said with the limit the value lies beyond.
const char* OneLimitWords(QcRule rule, bool above) {
  switch (rule) {
    case QcRule::Warn2s:
    case QcRule::WarningLimit: return above ? "über der oberen Warngrenze" : "unter der unteren Warngrenze";
    case QcRule::Control3s:
    case QcRule::ControlLimit: return above ? "über der oberen Kontrollgrenze" : "unter der unteren Kontrollgrenze";
    default: return nullptr;
  }
}

struct RuleTexts {
  std::string plain;    // "außerhalb der Kontrollgrenzen (1-3s)"
  // ": über der oberen Kontrollgrenze (Westgard 1-3s) – außer Kontrolle"; [0] above the
  // mean, [1] below it (the same but for rules of one limit)
  std::string finding[2];
};

std::string FindingText(QcRule r, const std::string& words) {
  return ": " + words + " (" + QcRuleSetName(RuleSetOf(r)) + " " + QcRuleName(r) + ") " + Ansi("–") + " " +
         QcSeverityText(SeverityOf(r));
}

// Made once: a transfer names a rule for every finding.
const RuleTexts& TextsOf(QcRule rule) {
  static const auto texts = [] {
    std::array<RuleTexts, kRuleCount> t;
    for (int i = 0; i < kRuleCount; ++i) {
      const auto r = static_cast<QcRule>(i);
      RuleTexts& rt = t[static_cast<std::size_t>(i)];
      const std::string words = Ansi(RuleWords(r));
      rt.plain = words + " (" + QcRuleName(r) + ")";
      for (int below = 0; below < 2; ++below) {
        const char* side = OneLimitWords(r, below == 0);
        rt.finding[below] = FindingText(r, side != nullptr ? Ansi(side) : words);
      }
    }
    return t;
  }();
  return texts[static_cast<std::size_t>(rule)];
}

} // namespace

std::string QcRuleText(QcRule rule) { return TextsOf(rule).plain; }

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

// The last few values' marks: a window rule holds while enough of them are set, and
// is reported when it starts to hold.
class Window {
public:
  Window(std::size_t size, int needed) : size_(size), needed_(needed) {}
  // Adds the next value's mark; true when the rule starts to hold at it.
  bool Completes(bool mark) {
    marks_.push_back(mark);
    count_ += mark;
    if (marks_.size() > size_) {
      count_ -= marks_.front();
      marks_.pop_front();
    }
    const bool was = holding_;
    holding_ = count_ >= needed_;
    return holding_ && !was;
  }
  void Clear() {
    marks_.clear();
    count_ = 0;
    holding_ = false;
  }

private:
  std::size_t size_;
  int needed_;
  std::deque<bool> marks_;
  int count_ = 0;
  bool holding_ = false;
};

// Where a value lies against the limits of its period, on the sides judged.
struct Position {
  bool aboveControl = false, belowControl = false;
  bool aboveWarning = false, belowWarning = false;
  bool above1s = false, below1s = false;
  bool aboveMean = false, belowMean = false;
};

Position PositionOf(double x, const ChartLimits& l, bool rangeChart, QcSides sides) {
  Position p;
  const double m = l.mean, s = l.s;
  if (rangeChart) {
    // Range charts carry their own upper limits.
    p.aboveControl = x > l.upperControl;
    p.aboveWarning = x > l.upperWarning;
  } else {
    p.aboveControl = x > m + 3 * s;
    p.aboveWarning = x > m + 2 * s;
  }
  p.above1s = x > m + s;
  p.aboveMean = x > m;
  if (sides == QcSides::Both) {
    p.belowControl = x < m - 3 * s;
    p.belowWarning = x < m - 2 * s;
    p.below1s = x < m - s;
    p.belowMean = x < m;
  }
  return p;
}

// The state of the rules while the values are gone through in entry order.
class Judge {
public:
  Judge(const ChartViewData& chart, const QcOptions& options)
      : range_(chart.rangeChart), sides_(SidesOf(chart, options)), set_(options.ruleSet) {}

  // The rules the value completes, in the order of QcRule.
  void Next(double x, const ChartLimits& l, std::vector<QcRule>& out) {
    out.clear();
    const Position p = PositionOf(x, l, range_, sides_);
    if (set_ == QcRuleSet::Westgard)
      Westgard(x, l, p, out);
    else
      Nordtest(x, p, out);
  }

  // A value without limits to judge it by ends every run.
  void Break() {
    for (Run* r : {&high2_, &low2_, &high1_, &low1_, &above_, &below_, &swing_, &rising_, &falling_}) r->Extend(false);
    for (Window* w : {&high2of3_, &low2of3_, &above10of11_, &below10of11_}) w->Clear();
    previousSide_ = 0;
    hasPrevious_ = false;
  }

private:
  void Westgard(double x, const ChartLimits& l, const Position& p, std::vector<QcRule>& out) {
    if (range_) {
      // Range charts: the upper limits alone, no run rules.
      if (p.aboveControl)
        out.push_back(QcRule::RangeControl);
      else if (p.aboveWarning)
        out.push_back(QcRule::RangeWarning);
      return;
    }
    const int side = p.aboveWarning ? 1 : p.belowWarning ? -1 : 0;
    if (p.aboveControl || p.belowControl)
      out.push_back(QcRule::Control3s);
    else if (side != 0)
      out.push_back(QcRule::Warn2s);

    high2_.Extend(p.aboveWarning);
    low2_.Extend(p.belowWarning);
    if (high2_.CompletesAt(2) || low2_.CompletesAt(2)) out.push_back(QcRule::Two2s);

    // The pair is judged against the later value's limits; on one side only there is none.
    const bool swings = sides_ == QcSides::Both && side != 0 && previousSide_ == -side &&
                        hasPrevious_ && std::fabs(x - previous_) > 4 * l.s;
    swing_.Extend(swings);
    if (swing_.CompletesAt(1)) out.push_back(QcRule::Range4s);

    high1_.Extend(p.above1s);
    low1_.Extend(p.below1s);
    if (high1_.CompletesAt(4) || low1_.CompletesAt(4)) out.push_back(QcRule::Four1s);

    above_.Extend(p.aboveMean);
    below_.Extend(p.belowMean);
    if (above_.CompletesAt(10) || below_.CompletesAt(10)) out.push_back(QcRule::Ten);

    previousSide_ = side;
    previous_ = x;
    hasPrevious_ = true;
  }

  void Nordtest(double x, const Position& p, std::vector<QcRule>& out) {
    const bool control = p.aboveControl || p.belowControl;
    const bool warning = p.aboveWarning || p.belowWarning;
    // Both windows move with every value, whichever completes.
    const bool high = high2of3_.Completes(p.aboveWarning);
    const bool low = low2of3_.Completes(p.belowWarning);
    const bool twoOfThree = high || low;

    rising_.Extend(hasPrevious_ && x > previous_);
    falling_.Extend(sides_ == QcSides::Both && hasPrevious_ && x < previous_);
    // Seven values make six steps.
    const bool trend = rising_.CompletesAt(6) || falling_.CompletesAt(6);

    const bool aboveTen = above10of11_.Completes(p.aboveMean);
    const bool belowTen = below10of11_.Completes(p.belowMean);
    const bool tenOfEleven = aboveTen || belowTen;

    if (warning && !control && !twoOfThree && !trend && !tenOfEleven) out.push_back(QcRule::WarningLimit);
    if (control) out.push_back(QcRule::ControlLimit);
    if (twoOfThree) out.push_back(QcRule::TwoOfThree);
    if (trend) out.push_back(QcRule::Trend7);
    if (tenOfEleven) out.push_back(QcRule::TenOfEleven);

    previous_ = x;
    hasPrevious_ = true;
  }

  bool range_;
  QcSides sides_;
  QcRuleSet set_;
  Run high2_, low2_, high1_, low1_, above_, below_, swing_, rising_, falling_;
  Window high2of3_{3, 2}, low2of3_{3, 2}, above10of11_{11, 10}, below10of11_{11, 10};
  int previousSide_ = 0;  // +1 above the upper warning limit, -1 below the lower, 0 otherwise
  double previous_ = 0;
  bool hasPrevious_ = false;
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

std::vector<QcFinding> CheckQcRules(const ChartViewData& chart, const QcOptions& options, int fromEntry) {
  std::vector<QcFinding> findings;
  auto add = [&](const ChartPoint& p, const ChartLimits& l, QcRule rule) {
    const std::string& ruleText = TextsOf(rule).finding[p.value < l.mean ? 1 : 0];
    std::string text;
    text.reserve(15 + p.valueText.size() + p.dateTime.size() + ruleText.size());
    text.append("Wert ").append(GermanNumberText(p.valueText)).append(" vom ");
    AppendShortDateTime(text, p.dateTime);
    text.append(ruleText);
    const QcSeverity severity = SeverityOf(rule);
    findings.push_back({p.entry, rule, severity, severity == QcSeverity::OutOfControl, std::move(text)});
  };

  Judge judge(chart, options);
  std::vector<QcRule> rules;
  const LimitsLookup limits(chart);
  for (const ChartPoint& p : chart.points) {
    if (!p.numeric) continue;  // neither breaks nor continues a run
    const ChartLimits* l = limits.Judging(p.entry);
    if (l == nullptr) {
      judge.Break();
      continue;
    }
    judge.Next(p.value, *l, rules);
    if (p.entry < fromEntry) continue;
    for (QcRule r : rules) add(p, *l, r);
  }
  return findings;
}

QcSeverity SeverityAt(const std::vector<QcFinding>& findings, int entry) {
  QcSeverity worst = QcSeverity::None;
  for (const QcFinding& f : findings)
    if (f.entry == entry) worst = std::max(worst, f.severity);
  return worst;
}

std::map<int, QcSeverity> SeverityByEntry(const std::vector<QcFinding>& findings) {
  std::map<int, QcSeverity> worst;
  for (const QcFinding& f : findings) {
    QcSeverity& w = worst[f.entry];
    w = std::max(w, f.severity);
  }
  return worst;
}

QcCounts CountFindings(const std::vector<QcFinding>& findings) {
  QcCounts c;
  for (const QcFinding& f : findings) {
    if (f.severity == QcSeverity::Warning) ++c.warning;
    if (f.severity == QcSeverity::OutOfStatisticalControl) ++c.statistical;
    if (f.severity == QcSeverity::OutOfControl) ++c.outOfControl;
  }
  return c;
}

} // namespace quintrel
