// The Nordtest rules, the sides of blank-value and range charts under both rule sets,
// and the severities, against hand-computed cases.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "chart/qc_rules.h"
#include "core/cp1252.h"

using namespace quintrel;

namespace {

// Warning limits lie at mean ± 2s and control limits at mean ± 3s, and the line is marked valid.
// For example, Limits(1, 10, 1) gives 8/12 and 7/13. With s 0 all four limits equal the mean, and
// the tests use that as a line under which a value is not judged.
ChartLimits Limits(int start, double mean, double s) {
  ChartLimits l;
  l.startEntry = start;
  l.mean = mean;
  l.s = s;
  l.upperWarning = mean + 2 * s;
  l.upperControl = mean + 3 * s;
  l.lowerWarning = mean - 2 * s;
  l.lowerControl = mean - 3 * s;
  l.valid = true;
  return l;
}

// Mean sets neither chart flag; Blank and Range each set exactly one.
enum class Kind { Mean, Blank, Range };

// Points are numbered from entry 1 in the order given. The string "x" is the only non-numeric
// value and is stored as 0.0. Any other string goes through std::stod, which throws on text it
// cannot read. Every point gets the same date and time, which the finding texts show with a single
// space.
ChartViewData Chart(const std::vector<std::string>& values, std::vector<ChartLimits> limits, Kind kind = Kind::Mean) {
  ChartViewData c;
  c.rangeChart = kind == Kind::Range;
  c.blankChart = kind == Kind::Blank;
  c.limits = std::move(limits);
  for (std::size_t i = 0; i < values.size(); ++i) {
    ChartPoint p;
    p.entry = static_cast<int>(i) + 1;
    p.valueText = values[i];
    p.numeric = values[i] != "x";
    p.value = p.numeric ? std::stod(values[i]) : 0.0;
    p.dateTime = "05.03.24  08:05";
    c.points.push_back(p);
  }
  return c;
}

using Found = std::vector<std::pair<int, QcRule>>;

// The false leaves the two-sided setting off, so blank-value charts are judged above the centre
// line only.
const QcOptions kNordtest{QcRuleSet::Nordtest, false};
const QcOptions kWestgard{QcRuleSet::Westgard, false};

// Findings are compared as a list, so each expected list also fixes the order CheckQcRules reports
// in: by entry, and within an entry the limit finding before the run finding.
Found Findings(const ChartViewData& c, const QcOptions& options = kNordtest) {
  Found f;
  for (const QcFinding& x : CheckQcRules(c, options)) f.emplace_back(x.entry, x.rule);
  return f;
}

std::vector<std::string> Repeat(const std::string& v, int n) { return std::vector<std::string>(n, v); }

// Concatenates the parts in the order given, so the position of a value in a case follows from the
// sizes of the parts before it.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The name reaches the failure output through SCOPED_TRACE, since all cases share one expectation.
struct Case {
  const char* name;
  std::vector<std::string> values;
  Found expected;
};

// Short aliases for the five Nordtest rules keep each case row readable.
constexpr QcRule WL = QcRule::WarningLimit, CL = QcRule::ControlLimit, TwoOf3 = QcRule::TwoOfThree,
                 Trend = QcRule::Trend7, TenOf11 = QcRule::TenOfEleven;

} // namespace

// Mean 10, s 1: warning limits 8 and 12, control limits 7 and 13.
TEST(QcNordtest, RulesAgainstOnePeriod) {
  // A value exactly on a limit counts as inside it, so 12 and 8 give nothing and 13 is only WL. A
  // trend needs seven values in a row, each strictly beyond the one before. For example, 9 to 10.2
  // are entries 1 to 7 and report at 7, the eighth value continues the run, and 10.1 ends it.
  const Case cases[] = {
      {"inside, limits themselves inside", {"10", "12", "8", "11.9"}, {}},
      {"WL above and below", {"12.5", "10", "7.5"}, {{1, WL}, {3, WL}}},
      {"on the control limit is WL", {"13", "10", "7"}, {{1, WL}, {3, WL}}},
      {"CL alone, not also WL", {"13.5", "10", "6.9"}, {{1, CL}, {3, CL}}},
      {"2 von 3 in a row, not also WL", {"12.5", "12.2"}, {{1, WL}, {2, TwoOf3}}},
      {"2 von 3 with one between", {"7.5", "10", "7.9"}, {{1, WL}, {3, TwoOf3}}},
      {"2 von 3 needs the same limit, no R-4s", {"12.5", "7.5"}, {{1, WL}, {2, WL}}},
      {"2 von 3 needs three values at most", {"12.5", "10", "10", "12.5"}, {{1, WL}, {4, WL}}},
      {"2 von 3 with a CL value beside it", {"12.5", "13.5"}, {{1, WL}, {2, CL}, {2, TwoOf3}}},
      {"2 von 3 going on is reported once",
       {"12.5", "12.5", "12.5", "10", "12.5"},
       {{1, WL}, {2, TwoOf3}, {3, WL}, {5, WL}}},
      {"2 von 3 again after it ended",
       {"12.5", "12.5", "10", "10", "12.5", "12.5"},
       {{1, WL}, {2, TwoOf3}, {5, WL}, {6, TwoOf3}}},
      {"7 Trend rising, going on once", {"9", "9.2", "9.4", "9.6", "9.8", "10", "10.2", "10.4", "10.1"}, {{7, Trend}}},
      {"7 Trend falling", {"11", "10.8", "10.6", "10.4", "10.2", "10", "9.8"}, {{7, Trend}}},
      {"six rising are not enough", {"9", "9.2", "9.4", "9.6", "9.8", "10"}, {}},
      {"an equal value breaks a trend", {"9", "9.2", "9.4", "9.4", "9.6", "9.8", "10", "10.2"}, {}},
      {"a trend ending beyond a warning limit is no WL", {"9", "9.5", "10", "10.5", "11", "11.5", "12.5"}, {{7, Trend}}},
      {"10 von 11 from the first entry on, once", Repeat("10.1", 12), {{10, TenOf11}}},
      {"10 von 11 below", Repeat("9.9", 10), {{10, TenOf11}}},
      {"10 von 11 with one on the other side", Join({Repeat("10.1", 5), {"9.9"}, Repeat("10.1", 5)}), {{11, TenOf11}}},
      {"10 von 11 with one on the mean", Join({Repeat("10.1", 9), {"10"}, {"10.1"}}), {{11, TenOf11}}},
      {"two on the other side are too many", Join({Repeat("10.1", 5), {"9.9", "9.9"}, Repeat("10.1", 4)}), {}},
      {"10 von 11 again after it ended",
       Join({Repeat("10.1", 10), {"9.9", "9.9"}, Repeat("10.1", 10)}),
       {{10, TenOf11}, {22, TenOf11}}},
      {"WL completing 10 von 11 is no WL", Join({Repeat("10.1", 9), {"12.5"}}), {{10, TenOf11}}},
      {"CL completing 10 von 11 is both", Join({Repeat("10.1", 9), {"13.5"}}), {{10, CL}, {10, TenOf11}}},
      {"a text neither breaks nor continues", {"12.5", "x", "12.5"}, {{1, WL}, {3, TwoOf3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case is judged against the single period from entry 1: mean 10, s 1.
    EXPECT_EQ(Findings(Chart(c.values, {Limits(1, 10, 1)})), c.expected);
  }
}

TEST(QcNordtest, EachValueIsJudgedAgainstTheLimitsOfItsPeriod) {
  // From entry 3: mean 20, s 1 (warning limits 18 and 22).
  const std::vector<ChartLimits> periods = {Limits(1, 10, 1), Limits(3, 20, 1)};
  // 22.5 lies above the second period's upper warning limit of 22, and with entry 1 it makes two
  // of three. So the three-value window reaches across the change of period.
  EXPECT_EQ(Findings(Chart({"12.5", "10", "22.5"}, periods)), (Found{{1, WL}, {3, TwoOf3}}));
  // 12.5 is far below the second period's mean, but inside nothing of the first.
  EXPECT_EQ(Findings(Chart({"10", "10", "12.5"}, periods)), (Found{{3, CL}}));
  // The centre line changes: five above 10, then five above 20.
  const std::vector<ChartLimits> shift = {Limits(1, 10, 1), Limits(6, 20, 1)};
  // Each value is placed against its own period's centre line: 10.1 above 10, and 20.1 above 20.
  // All ten are therefore on one side, and 10 von 11 is found at entry 10.
  EXPECT_EQ(Findings(Chart(Join({Repeat("10.1", 5), Repeat("20.1", 5)}), shift)),
            (Found{{10, TenOf11}}));
  // A value without limits to judge it by ends every run and window.
  const std::vector<ChartLimits> gap = {Limits(1, 10, 1), Limits(2, 10, 0), Limits(3, 10, 1)};
  // Entry 2 falls under a line with s 0. Unlike a text value, which the first table shows being
  // stepped over, this unjudged value closes the window. So entry 3 is only WL, not 2 von 3.
  EXPECT_EQ(Findings(Chart({"12.5", "12.5", "12.5"}, gap)), (Found{{1, WL}, {3, WL}}));
}

TEST(QcNordtest, RangeChartsAreJudgedOnTheUpperSideOnly) {
  // Centre line 1, upper warning limit 2, upper control limit 2.5.
  ChartLimits l = Limits(1, 1, 0.5);
  // Zeroing the lower limits makes clear that 0 at entry 5 is no finding; only the upper limits 2
  // (warning) and 2.5 (control) count.
  l.lowerWarning = l.lowerControl = 0;
  // 2.6 exceeds the control limit of 2.5 and gives CL. Eleven values of 0.5 all lie below the
  // centre line of 1, yet give no 10 von 11, because only the upper side is judged.
  const Case cases[] = {
      {"WL and CL at the upper limits", {"2.2", "0.5", "0.5", "2.6", "0"}, {{1, WL}, {4, CL}}},
      {"2 von 3 above", {"2.2", "1", "2.1"}, {{1, WL}, {3, TwoOf3}}},
      {"7 Trend rising", {"0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8"}, {{7, Trend}}},
      {"no falling trend", {"1.9", "1.8", "1.7", "1.6", "1.5", "1.4", "1.3"}, {}},
      {"10 von 11 above the centre line", Repeat("1.2", 10), {{10, TenOf11}}},
      {"none below it", Repeat("0.5", 11), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Findings(Chart(c.values, {l}, Kind::Range)), c.expected);
  }
}

TEST(QcRuleSides, BlankChartsAreJudgedAboveTheCentreLineUnlessSetTwoSided) {
  // Mean 10, s 1, as a blank-value chart.
  struct SideCase {
    const char* name;
    QcOptions options;
    std::vector<std::string> values;
    Found expected;
  };
  // The true in each of these options sets blank-value charts to be judged on both sides.
  const QcOptions nordtestBoth{QcRuleSet::Nordtest, true}, westgardBoth{QcRuleSet::Westgard, true};
  // In the Westgard high case, 12.5 and 13.5 are both beyond 2s, giving 2-2s at entry 2. Entries 1
  // to 4 all lie above 11, giving 4-1s at 4. Entries 1 to 10 lie above 10, giving 10-x at 10. In
  // the two-sided case, 12.5 to 7.5 spans 5 s, which gives R-4s.
  const SideCase cases[] = {
      {"Nordtest: low blanks are no finding", kNordtest, Join({{"7.5", "7.5", "6"}, Repeat("9.9", 10)}), {}},
      {"Nordtest: no falling trend", kNordtest, {"11", "10.8", "10.6", "10.4", "10.2", "10", "9.8"}, {}},
      {"Nordtest: high blanks as on any chart",
       kNordtest,
       {"12.5", "12.5", "13.5", "9", "9.2", "9.4", "9.6", "9.8", "9.9", "9.95"},
       {{1, WL}, {2, TwoOf3}, {3, CL}, {10, Trend}}},
      {"Nordtest two-sided: low blanks too", nordtestBoth, {"7.5", "7.5"}, {{1, WL}, {2, TwoOf3}}},
      {"Westgard: low blanks are no finding, no R-4s",
       kWestgard,
       Join({{"12.5", "7.5", "6"}, Repeat("8.5", 4), Repeat("9.9", 10)}),
       {{1, QcRule::Warn2s}}},
      {"Westgard: high blanks as on any chart",
       kWestgard,
       Join({{"12.5", "13.5"}, Repeat("11.5", 2), Repeat("10.1", 6)}),
       {{1, QcRule::Warn2s}, {2, QcRule::Control3s}, {2, QcRule::Two2s}, {4, QcRule::Four1s}, {10, QcRule::Ten}}},
      {"Westgard two-sided: R-4s and low blanks",
       westgardBoth,
       {"12.5", "7.5", "7.5"},
       {{1, QcRule::Warn2s}, {2, QcRule::Warn2s}, {2, QcRule::Range4s}, {3, QcRule::Warn2s}, {3, QcRule::Two2s}}},
  };
  for (const SideCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Findings(Chart(c.values, {Limits(1, 10, 1)}, Kind::Blank), c.options), c.expected);
  }
  // Four clean blanks of 0.00 under mean 0.05, s 0.02: nothing by default.
  const ChartViewData clean = Chart(Repeat("0.00", 4), {Limits(1, 0.05, 0.02)}, Kind::Blank);
  EXPECT_EQ(Findings(clean, kWestgard), Found{});
  EXPECT_EQ(Findings(clean, kNordtest), Found{});
  EXPECT_EQ(Findings(clean, westgardBoth),
            (Found{{1, QcRule::Warn2s}, {2, QcRule::Warn2s}, {2, QcRule::Two2s}, {3, QcRule::Warn2s},
                   {4, QcRule::Warn2s}, {4, QcRule::Four1s}}));
  // The side setting is for blank-value charts only.
  EXPECT_EQ(SidesOf(Chart({}, {}), kNordtest), QcSides::Both);
  EXPECT_EQ(SidesOf(Chart({}, {}, Kind::Range), nordtestBoth), QcSides::UpperOnly);
  EXPECT_EQ(SidesOf(Chart({}, {}, Kind::Blank), nordtestBoth), QcSides::Both);
}

TEST(QcSeverities, EachFindingCarriesItsSeverityAndAValueTheMostSevere) {
  // Warnung, außer Kontrolle, außer statistischer Kontrolle.
  const ChartViewData c =
      Chart({"12.5", "10", "6.5", "9.1", "9.2", "9.4", "9.6", "9.8", "9.9", "10.2"}, {Limits(1, 10, 1)});
  const std::vector<QcFinding> f = CheckQcRules(c, kNordtest);
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(f[0].severity, QcSeverity::Warning);
  EXPECT_EQ(f[1].severity, QcSeverity::OutOfControl);
  EXPECT_TRUE(f[1].outOfControl);
  EXPECT_EQ(f[2].severity, QcSeverity::OutOfStatisticalControl);
  EXPECT_FALSE(f[2].outOfControl);
  // Each text gives the value with a decimal comma, its date and time, the direction and limit,
  // the rule in brackets, and the severity after a dash.
  EXPECT_EQ(Utf8(f[0].text), "Wert 12,5 vom 05.03.24 08:05: über der oberen Warngrenze (Nordtest WL) – Warnung");
  EXPECT_EQ(Utf8(f[1].text), "Wert 6,5 vom 05.03.24 08:05: unter der unteren Kontrollgrenze (Nordtest CL) – außer Kontrolle");
  EXPECT_EQ(Utf8(f[2].text), "Wert 9,9 vom 05.03.24 08:05: siebter Wert in Folge, jeder höher oder jeder niedriger "
                             "als der vorige (Nordtest 7 Trend) – außer statistischer Kontrolle");
  // Each of the three findings has a different severity, so each count is 1.
  const QcCounts counts = CountFindings(f);
  EXPECT_EQ(counts.warning, 1);
  EXPECT_EQ(counts.statistical, 1);
  EXPECT_EQ(counts.outOfControl, 1);

  // A value's colour is its most severe finding: a warning value completing 2-2s is out of control.
  const std::vector<QcFinding> w = CheckQcRules(Chart({"12.5", "12.2", "10"}, {Limits(1, 10, 1)}), kWestgard);
  EXPECT_EQ(SeverityAt(w, 1), QcSeverity::Warning);
  EXPECT_EQ(SeverityAt(w, 2), QcSeverity::OutOfControl);
  EXPECT_EQ(SeverityAt(w, 3), QcSeverity::None);
  EXPECT_EQ(SeverityByEntry(w), (std::map<int, QcSeverity>{{1, QcSeverity::Warning}, {2, QcSeverity::OutOfControl}}));

  // Westgard: every rule but 1-2s and the upper warning limit of a range chart is out of control.
  for (QcRule r : {QcRule::Control3s, QcRule::Two2s, QcRule::Range4s, QcRule::Four1s, QcRule::Ten, QcRule::RangeControl})
    EXPECT_EQ(SeverityOf(r), QcSeverity::OutOfControl) << QcRuleName(r);
  EXPECT_EQ(SeverityOf(QcRule::Warn2s), QcSeverity::Warning);
  EXPECT_EQ(SeverityOf(QcRule::RangeWarning), QcSeverity::Warning);
  EXPECT_EQ(SeverityOf(QcRule::TenOfEleven), QcSeverity::OutOfStatisticalControl);
}

TEST(QcRuleSetNames, ReadAndWritten) {
  QcRuleSet set = QcRuleSet::Nordtest;
  // Parsing ignores case and a leading space. An unknown name returns false.
  EXPECT_TRUE(ParseQcRuleSet(" westgard", set));
  EXPECT_EQ(set, QcRuleSet::Westgard);
  EXPECT_TRUE(ParseQcRuleSet("NORDTEST", set));
  EXPECT_EQ(set, QcRuleSet::Nordtest);
  EXPECT_FALSE(ParseQcRuleSet("clinical", set));
  EXPECT_EQ(QcRuleSetName(QcRuleSet::Westgard), "Westgard");
  EXPECT_EQ(Utf8(QcSeverityText(QcSeverity::OutOfStatisticalControl)), "außer statistischer Kontrolle");
}
