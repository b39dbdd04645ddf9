// Per-period statistics, z-scores and German numbers against hand-computed values.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "chart/german_numbers.h"
#include "chart/qc_statistics.h"

using namespace quintrel;

namespace {

// Only mean and s are set, since the statistics and z-scores here read no warning or control
// limits.
ChartLimits Limits(int start, double mean, double s) {
  ChartLimits l;
  l.startEntry = start;
  l.mean = mean;
  l.s = s;
  l.valid = true;
  return l;
}

// Unlike the rule tests, no date or chart kind is set; "x" is the non-numeric marker.
ChartViewData Chart(const std::vector<std::string>& values, std::vector<ChartLimits> limits) {
  ChartViewData c;
  c.limits = std::move(limits);
  for (std::size_t i = 0; i < values.size(); ++i) {
    ChartPoint p;
    p.entry = static_cast<int>(i) + 1;
    p.valueText = values[i];
    p.numeric = values[i] != "x";
    p.value = p.numeric ? std::stod(values[i]) : 0.0;
    c.points.push_back(p);
  }
  return c;
}

} // namespace

TEST(QcStatistics, OneRowPerPeriodInView) {
  // Entries 1-3 under the first line, 4-6 under the second (6 is no number).
  const ChartViewData c = Chart({"24.1", "24.3", "24.2", "10", "12", "x"}, {Limits(1, 24, 0.1), Limits(4, 11, 1)});
  // The range runs from entry 1 to entry 6, both included. s uses n − 1: for 24.1, 24.3 and 24.2
  // the squares 0.01 + 0.01 + 0 over 2 give 0.1. For 10 and 12 they give sqrt(2). The second row
  // ends at entry 6 although only two of its values are numbers.
  const std::vector<PeriodStats> all = PeriodStatistics(c, 1, 6);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].limitsIndex, 0);
  EXPECT_EQ(all[0].firstEntry, 1);
  EXPECT_EQ(all[0].lastEntry, 3);
  EXPECT_EQ(all[0].n, 3);
  EXPECT_NEAR(all[0].mean, 24.2, 1e-12);
  EXPECT_NEAR(all[0].s, 0.1, 1e-12);
  EXPECT_NEAR(all[0].cvPercent, 100 * 0.1 / 24.2, 1e-10);
  EXPECT_EQ(all[1].limitsIndex, 1);
  EXPECT_EQ(all[1].lastEntry, 6);
  EXPECT_EQ(all[1].n, 2);
  EXPECT_NEAR(all[1].mean, 11, 1e-12);
  EXPECT_NEAR(all[1].s, std::sqrt(2.0), 1e-12);
  EXPECT_FALSE(all[1].recovery);

  // Only the entries in view: 24.3, 24.2 and 10 alone (no s, no CV).
  const std::vector<PeriodStats> part = PeriodStatistics(c, 2, 4);
  ASSERT_EQ(part.size(), 2u);
  EXPECT_NEAR(part[0].mean, 24.25, 1e-12);
  EXPECT_NEAR(part[0].s, std::sqrt(0.005), 1e-12);
  EXPECT_EQ(part[1].n, 1);
  EXPECT_FALSE(part[1].hasS);
  EXPECT_FALSE(part[1].hasCv);

  // Entries before the first limits line make a row of their own; a mean of 0 has no CV.
  ChartViewData early = Chart({"-1", "1", "5"}, {Limits(3, 5, 1)});
  early.recoveryChart = true;
  const std::vector<PeriodStats> rows = PeriodStatistics(early, 1, 3);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].limitsIndex, -1);
  EXPECT_TRUE(rows[0].hasS);
  EXPECT_FALSE(rows[0].hasCv);
  EXPECT_TRUE(rows[1].recovery);
  EXPECT_TRUE(PeriodStatistics(early, 4, 9).empty());
}

TEST(QcStatistics, ZScoreAgainstTheValuesOwnPeriod) {
  // Each z is (value − mean) / s of that value's line. (24.3 − 24) / 0.1 = 3, and (9 − 10) / 0.5 =
  // -2. Entry 4's line has s 0, so it has no z, and the text value has none either.
  const ChartViewData c = Chart({"24.3", "x", "9", "9"}, {Limits(1, 24, 0.1), Limits(3, 10, 0.5), Limits(4, 10, 0)});
  EXPECT_NEAR(*ZScore(c, c.points[0]), 3.0, 1e-9);
  EXPECT_FALSE(ZScore(c, c.points[1]));
  EXPECT_NEAR(*ZScore(c, c.points[2]), -2.0, 1e-12);
  EXPECT_FALSE(ZScore(c, c.points[3]));  // s 0
}

TEST(GermanNumbers, DecimalCommaAndDecimalsOfTheChart) {
  // Rounding to the given decimals can leave a negative zero, which is written without a sign.
  // GermanNumberText only swaps the decimal point and leaves an exponent or a non-number as it is.
  EXPECT_EQ(GermanNumber(26.0341, 2), "26,03");
  EXPECT_EQ(GermanNumber(0.324698, 3), "0,325");
  EXPECT_EQ(GermanNumber(-0.35, 2), "-0,35");
  EXPECT_EQ(GermanNumber(-0.004, 2), "0,00");
  EXPECT_EQ(GermanNumber(2500, 0), "2500");
  EXPECT_EQ(GermanNumberText("24.2"), "24,2");
  EXPECT_EQ(GermanNumberText("1.5E3"), "1,5E3");
  EXPECT_EQ(GermanNumberText("n.b."), "n.b.");
  EXPECT_EQ(GermanPercent(100 * 0.1 / 24.2), "0,4 %");
  EXPECT_EQ(DecimalsOf("24.20"), 2);
  EXPECT_EQ(DecimalsOf("25"), 0);
  EXPECT_EQ(DecimalsOf("x"), 0);
  const ChartViewData c = Chart({"24.1", "24.25", "x", "25"}, {});
  // The values show up to 2 decimals (from 24.25); statistics get 3 here.
  EXPECT_EQ(ValueDecimals(c), 2);
  EXPECT_EQ(StatisticDecimals(c), 3);
}
