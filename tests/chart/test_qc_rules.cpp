// The QC rules against hand-computed cases: each rule at its edge, runs reported
// once, values without limits or not numbers, and limits that change between periods.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "chart/qc_rules.h"
#include "core/cp1252.h"

using namespace quintrel;

namespace {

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

ChartViewData Chart(const std::vector<std::string>& values, std::vector<ChartLimits> limits, bool range = false) {
  ChartViewData c;
  c.rangeChart = range;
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

const QcOptions kWestgard{QcRuleSet::Westgard, false};

using Found = std::vector<std::pair<int, QcRule>>;

Found Findings(const ChartViewData& c, int from = 1) {
  Found f;
  for (const QcFinding& x : CheckQcRules(c, kWestgard, from)) f.emplace_back(x.entry, x.rule);
  return f;
}

std::vector<std::string> Repeat(const std::string& v, int n) { return std::vector<std::string>(n, v); }

struct Case {
  const char* name;
  std::vector<std::string> values;
  Found expected;
};

} // namespace

// Mean 10, s 1: 1s lines 9 and 11, warning limits 8 and 12, control limits 7 and 13.
TEST(QcRules, SingleValueRulesAgainstOnePeriod) {
  const Case cases[] = {
      {"inside", {"10", "11.5", "8.5"}, {}},
      {"a limit itself is inside", {"12", "8", "11", "9"}, {}},
      {"1-2s above and below", {"12.5", "10", "7.5"}, {{1, QcRule::Warn2s}, {3, QcRule::Warn2s}}},
      {"on the control limit is a warning", {"13", "10", "7"}, {{1, QcRule::Warn2s}, {3, QcRule::Warn2s}}},
      {"1-3s alone, not also 1-2s", {"13.5", "10", "6.9"}, {{1, QcRule::Control3s}, {3, QcRule::Control3s}}},
      {"2-2s", {"12.5", "12.2"}, {{1, QcRule::Warn2s}, {2, QcRule::Warn2s}, {2, QcRule::Two2s}}},
      {"2-2s run of three reported once",
       {"7.5", "7.2", "7.9"},
       {{1, QcRule::Warn2s}, {2, QcRule::Warn2s}, {2, QcRule::Two2s}, {3, QcRule::Warn2s}}},
      {"2-2s with a 1-3s value", {"12.5", "14"}, {{1, QcRule::Warn2s}, {2, QcRule::Control3s}, {2, QcRule::Two2s}}},
      {"2-2s needs consecutive values", {"12.5", "10", "12.5"}, {{1, QcRule::Warn2s}, {3, QcRule::Warn2s}}},
      {"R-4s", {"12.5", "7.5"}, {{1, QcRule::Warn2s}, {2, QcRule::Warn2s}, {2, QcRule::Range4s}}},
      {"R-4s swinging on is one run",
       {"7.5", "12.5", "7.5"},
       {{1, QcRule::Warn2s}, {2, QcRule::Warn2s}, {2, QcRule::Range4s}, {3, QcRule::Warn2s}}},
      {"4-1s above", {"11.2", "11.5", "11.1", "11.9"}, {{4, QcRule::Four1s}}},
      {"4-1s below, run of five once", {"8.9", "8.5", "8.8", "8.1", "8.7"}, {{4, QcRule::Four1s}}},
      {"4-1s broken by a value on the 1s line", {"11.2", "11.5", "11", "11.1", "11.9"}, {}},
      {"4-1s needs the same side", {"11.2", "11.5", "8.5", "11.9"}, {}},
      {"a text neither breaks nor continues", {"11.2", "x", "11.5", "11.1", "11.9"}, {{5, QcRule::Four1s}}},
      {"10-x above, run of eleven once", Repeat("10.1", 11), {{10, QcRule::Ten}}},
      {"10-x below", Repeat("9.9", 10), {{10, QcRule::Ten}}},
      {"nine are not enough", Repeat("10.1", 9), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Findings(Chart(c.values, {Limits(1, 10, 1)})), c.expected);
  }
  // A value on the mean ends a run on either side.
  std::vector<std::string> values = Repeat("10.1", 5);
  values.push_back("10");
  for (int i = 0; i < 5; ++i) values.push_back("10.1");
  EXPECT_EQ(Findings(Chart(values, {Limits(1, 10, 1)})), Found{});
}

TEST(QcRules, EachValueIsJudgedAgainstTheLimitsOfItsPeriod) {
  // Entries 1-2: mean 10, s 1; from entry 3: mean 20, s 2 (warning 16/24, control 14/26).
  const std::vector<ChartLimits> periods = {Limits(1, 10, 1), Limits(3, 20, 2)};
  EXPECT_EQ(Findings(Chart({"12.5", "10", "24.5", "26.5"}, periods)),
            (Found{{1, QcRule::Warn2s}, {3, QcRule::Warn2s}, {4, QcRule::Control3s}, {4, QcRule::Two2s}}));
  // 15.5 would break 1-3s in the first period; in the second it is a low warning.
  EXPECT_EQ(Findings(Chart({"10", "10", "15.5"}, periods)), (Found{{3, QcRule::Warn2s}}));
  // A run goes on across the change of limits.
  EXPECT_EQ(Findings(Chart({"10", "12.5", "24.5"}, periods)),
            (Found{{2, QcRule::Warn2s}, {3, QcRule::Warn2s}, {3, QcRule::Two2s}}));

  // R-4s: opposite warning limits but only 1 apart (12.5 high in the first period,
  // 13.5 low against mean 16, s 1): no R-4s.
  const std::vector<ChartLimits> close = {Limits(1, 10, 1), Limits(2, 16, 1)};
  EXPECT_EQ(Findings(Chart({"12.5", "13.5"}, close)), (Found{{1, QcRule::Warn2s}, {2, QcRule::Warn2s}}));

  // The line in force is the one with the largest start not above the entry, also
  // when the section is not in order.
  const std::vector<ChartLimits> unordered = {Limits(3, 20, 2), Limits(1, 10, 1)};
  EXPECT_EQ(Findings(Chart({"12.5", "10", "24.5"}, unordered)), (Found{{1, QcRule::Warn2s}, {3, QcRule::Warn2s}}));
}

TEST(QcRules, ValuesWithoutUsableLimitsGiveNoFindings) {
  // Before the first limits line, and where s is 0.
  EXPECT_EQ(Findings(Chart({"50", "50", "10"}, {Limits(3, 10, 1)})), Found{});
  EXPECT_EQ(Findings(Chart({"50", "-50"}, {Limits(1, 10, 0)})), Found{});
  EXPECT_EQ(Findings(Chart({"50"}, {})), Found{});
  ChartLimits broken = Limits(1, 10, 1);
  broken.valid = false;
  EXPECT_EQ(Findings(Chart({"50"}, {broken})), Found{});
  // An unjudged value ends a run: 4-1s does not reach over entry 3.
  EXPECT_EQ(Findings(Chart({"11.5", "11.5", "11.5", "11.5", "11.5"}, {Limits(1, 10, 1), Limits(3, 10, 0), Limits(4, 10, 1)})),
            Found{});
}

TEST(QcRules, RangeChartsHaveOnlyUpperLimits) {
  ChartLimits l;
  l.startEntry = 1;
  l.mean = 0.8;
  l.s = 0.4;
  l.upperWarning = 2;
  l.upperControl = 3;
  l.valid = true;
  const ChartViewData c = Chart({"0", "1.9", "2", "2.1", "3", "3.1", "2.5", "2.5"}, {l}, true);
  // A value on a limit is inside it: 2 is inside, 3 only a warning.
  EXPECT_EQ(Findings(c), (Found{{4, QcRule::RangeWarning},
                                {5, QcRule::RangeWarning},
                                {6, QcRule::RangeControl},
                                {7, QcRule::RangeWarning},
                                {8, QcRule::RangeWarning}}));
  EXPECT_EQ(ValueLevel(c, c.points[0]), QcLevel::Inside);
  EXPECT_EQ(ValueLevel(c, c.points[3]), QcLevel::Warning);
  EXPECT_EQ(ValueLevel(c, c.points[5]), QcLevel::OutOfControl);
}

TEST(QcRules, FindingsFromAnEntryOnFollowRunsFromTheStart) {
  const ChartViewData c = Chart({"11.2", "11.5", "11.1", "11.9", "12.5"}, {Limits(1, 10, 1)});
  EXPECT_EQ(Findings(c, 4), (Found{{4, QcRule::Four1s}, {5, QcRule::Warn2s}}));
  EXPECT_EQ(Findings(c, 5), (Found{{5, QcRule::Warn2s}}));
}

// Limits lines need not be in order, and two may name the same start: a value is
// judged by the line of the greatest start at or before it, the later of two equal
// ones, as a single value's level is.
TEST(QcRules, LimitsOutOfOrderOrWithEqualStartsJudgeAsTheValueLevelDoes) {
  const ChartViewData c = Chart({"10", "14", "10", "14", "10", "25", "10", "41"},
                                {Limits(5, 10, 5), Limits(3, 10, 2), Limits(1, 10, 1), Limits(5, 10, 4),
                                 Limits(7, 10, 9), Limits(3, 10, 1)});
  const Found found = Findings(c);
  for (const ChartPoint& p : c.points) {
    SCOPED_TRACE(p.entry);
    const bool control = std::find(found.begin(), found.end(), std::make_pair(p.entry, QcRule::Control3s)) != found.end();
    EXPECT_EQ(control, ValueLevel(c, p) == QcLevel::OutOfControl);
  }
  // 14 against s 1 (entry 2), 14 against the later s 1 of start 3 (entry 4), 25 against
  // the later s 4 of start 5 (entry 6), 41 against s 9 of start 7 (entry 8).
  EXPECT_EQ(found, (Found{{2, QcRule::Control3s}, {4, QcRule::Control3s}, {6, QcRule::Control3s},
                          {8, QcRule::Control3s}}));
}

TEST(QcRules, FindingsSayWhatHappenedInGerman) {
  ChartViewData c = Chart({"2500", "x"}, {Limits(1, 25.06, 0.324698)});
  c.points[1].valueText = "n.b.";
  const std::vector<QcFinding> f = CheckQcRules(c, kWestgard);
  ASSERT_EQ(f.size(), 1u);
  EXPECT_TRUE(f[0].outOfControl);
  EXPECT_EQ(Utf8(f[0].text), "Wert 2500 vom 05.03.24 08:05: über der oberen Kontrollgrenze (Westgard 1-3s) – außer Kontrolle");
  EXPECT_EQ(ValueLevel(c, c.points[1]), QcLevel::NotJudged);

  for (QcRule r : {QcRule::Warn2s, QcRule::Two2s, QcRule::Range4s, QcRule::Four1s, QcRule::Ten,
                   QcRule::RangeWarning, QcRule::RangeControl}) {
    const std::string text = QcRuleText(r);
    EXPECT_EQ(text.substr(text.size() - QcRuleName(r).size() - 2), "(" + QcRuleName(r) + ")");
  }
  EXPECT_EQ(Utf8(QcRuleText(QcRule::RangeControl)), "über der oberen Kontrollgrenze (OKG)");
}
