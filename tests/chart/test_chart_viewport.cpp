// The plot's view over the entries (zoom, scroll, date range, the last 60 first)
// and its value axis (limits and values inside the outer limits; others at the edge).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart/chart_scale.h"
#include "chart/chart_view_data.h"
#include "chart/chart_viewport.h"

using namespace quintrel;

namespace {

// Values in entry order, a text for a value that is not a number; dated one a day
// from 01.03.24 on.
ChartViewData Chart(const std::vector<std::string>& values, const std::vector<std::string>& limits, bool range = false) {
  ChartViewData c;
  c.rangeChart = range;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int day = static_cast<int>(i % 28) + 1;
    const int month = 3 + static_cast<int>(i / 28);
    char date[32];
    std::snprintf(date, sizeof date, "%02d.%02d.24  08:00", day, month);
    c.points.push_back(PointOfLine(values[i] + "^" + date + "^x^", static_cast<int>(i) + 1, true));
  }
  for (const std::string& l : limits) c.limits.push_back(ParseLimitsLine(l));
  return c;
}

} // namespace

TEST(ChartViewportTest, RecentAndWhole) {
  EXPECT_EQ(RecentViewport(100), (ChartViewport{41, 100}));
  EXPECT_EQ(RecentViewport(60), (ChartViewport{1, 60}));
  EXPECT_EQ(RecentViewport(7), (ChartViewport{1, 7}));
  EXPECT_EQ(RecentViewport(0), (ChartViewport{1, 0}));
  EXPECT_EQ(RecentViewport(0).Span(), 0);
  EXPECT_EQ(WholeViewport(73), (ChartViewport{1, 73}));
}

TEST(ChartViewportTest, ScrollKeepsTheSpanWithinTheChart) {
  struct Case {
    ChartViewport view;
    int delta;
    ChartViewport want;
  } cases[] = {
      {{41, 100}, -10, {31, 90}},
      {{41, 100}, 10, {41, 100}},   // already at the end
      {{11, 70}, -50, {1, 60}},     // stops at the first entry
      {{1, 60}, 25, {26, 85}},
      {{1, 100}, 5, {1, 100}},      // the whole chart does not move
  };
  for (const Case& c : cases) EXPECT_EQ(ScrollViewport(c.view, 100, c.delta), c.want) << c.view.first << " " << c.delta;
  EXPECT_EQ(ScrollViewport({1, 0}, 0, 3), (ChartViewport{1, 0}));
}

TEST(ChartViewportTest, ZoomKeepsTheAnchorInPlace) {
  // In: half the entries, the anchor at the same share of the view.
  EXPECT_EQ(ZoomViewport({41, 100}, 100, 0.5, 100), (ChartViewport{71, 100}));
  EXPECT_EQ(ZoomViewport({41, 100}, 100, 0.5, 41), (ChartViewport{41, 70}));
  const ChartViewport mid = ZoomViewport({41, 100}, 100, 0.5, 70);
  EXPECT_EQ(mid.Span(), 30);
  EXPECT_LE(mid.first, 70);
  EXPECT_GE(mid.last, 70);
  EXPECT_NEAR(70 - mid.first, mid.last - 70, 1);
  // Out: more entries, bounded by the chart's ends.
  EXPECT_EQ(ZoomViewport({71, 100}, 100, 2, 100), (ChartViewport{41, 100}));
  EXPECT_EQ(ZoomViewport({1, 30}, 100, 2, 1), (ChartViewport{1, 60}));
  EXPECT_EQ(ZoomViewport({41, 100}, 100, 4, 70), (ChartViewport{1, 100}));
  // Never fewer than the least view, and a small view still changes by a step.
  EXPECT_EQ(ZoomViewport({96, 100}, 100, 0.5, 98).Span(), kMinViewEntries);
  EXPECT_EQ(ZoomViewport({91, 100}, 100, 0.95, 100).Span(), 9);
  EXPECT_EQ(ZoomViewport({91, 100}, 100, 1.05, 100).Span(), 11);
  // A chart of fewer entries than the least view shows them all.
  EXPECT_EQ(ZoomViewport({1, 3}, 3, 0.5, 2), (ChartViewport{1, 3}));
  // An anchor outside the view is taken at its nearest end.
  EXPECT_EQ(ZoomViewport({41, 100}, 100, 0.5, 500), (ChartViewport{71, 100}));
}

TEST(ChartViewportTest, DateRangeByTheDateAlone) {
  // 40 entries from 01.03.24 to 28.03.24, then 01.04.24 to 12.04.24; one without a date.
  std::vector<std::string> values(40, "10");
  ChartViewData c = Chart(values, {});
  c.points[9].dateTime = "";
  ChartViewport v{1, 40};
  ASSERT_TRUE(DateRangeViewport(c, "05.03.24", "05.03.24", v));
  EXPECT_EQ(v, (ChartViewport{5, 5}));
  ASSERT_TRUE(DateRangeViewport(c, "27.03.24", "02.04.24", v));
  EXPECT_EQ(v, (ChartViewport{27, 30}));
  // Across the undated entry, which stays between its neighbours.
  ASSERT_TRUE(DateRangeViewport(c, "09.03.24", "11.03.24", v));
  EXPECT_EQ(v, (ChartViewport{9, 11}));
  // A range wider than the chart gives all of it.
  ASSERT_TRUE(DateRangeViewport(c, "01.01.20", "31.12.30", v));
  EXPECT_EQ(v, (ChartViewport{1, 40}));
  // Nothing in the range, or from after to: the view stays.
  v = {3, 7};
  EXPECT_FALSE(DateRangeViewport(c, "29.03.24", "31.03.24", v));
  EXPECT_FALSE(DateRangeViewport(c, "10.03.24", "05.03.24", v));
  EXPECT_EQ(v, (ChartViewport{3, 7}));
}

TEST(ChartScaleTest, ScaledToTheLimitsWithOutliersAtTheEdge) {
  // Mean 25, s 0.5: warning 24/26, control 23.5/26.5, outer 22/28.
  const std::string limits = "   1 25^0.5^28^26.5^26^24^23.5^22^15";
  ChartViewData c = Chart({"25", "24.8", "2500", "n.b.", "25.3", "-7"}, {limits});
  const ChartScale s = ScaleForView(c, {1, 6}, false);
  EXPECT_LT(s.low, 22);
  EXPECT_GT(s.high, 28);
  EXPECT_LT(s.high - s.low, 8);  // 2500 does not stretch the axis
  EXPECT_EQ(s.beyond, (std::vector<int>{3, 6}));

  const ChartScale all = ScaleForView(c, {1, 6}, true);
  EXPECT_GE(all.high, 2500);
  EXPECT_LE(all.low, -7);
  EXPECT_TRUE(all.beyond.empty());

  // Out of view, the outlier neither stretches nor is listed.
  EXPECT_TRUE(ScaleForView(c, {4, 5}, true).Holds(25.3));
  EXPECT_LT(ScaleForView(c, {4, 5}, true).high, 30);
}

TEST(ChartScaleTest, ValuesInsideTheOuterLimitsAreToScale) {
  // Outer limits wider than the control limits: a value between them is drawn to scale.
  ChartViewData c = Chart({"25", "29.5"}, {"   1 25^0.5^30^26.5^26^24^23.5^20^15"});
  const ChartScale s = ScaleForView(c, {1, 2}, false);
  EXPECT_TRUE(s.Holds(29.5));
  EXPECT_TRUE(s.beyond.empty());
}

TEST(ChartScaleTest, EntriesBeforeTheFirstPeriodAndChartsWithoutLimits) {
  // The first period starts at entry 3: entries 1 and 2 are measured against it.
  ChartViewData c = Chart({"900", "25", "25"}, {"   3 25^0.5^28^26.5^26^24^23.5^22^15"});
  EXPECT_EQ(ScaleForView(c, {1, 3}, false).beyond, (std::vector<int>{1}));
  // No limits at all: the values set the axis.
  ChartViewData none = Chart({"3", "900"}, {});
  const ChartScale s = ScaleForView(none, {1, 2}, false);
  EXPECT_TRUE(s.Holds(3) && s.Holds(900));
  EXPECT_TRUE(s.beyond.empty());
  // One value, no limits: a span around it.
  ChartViewData one = Chart({"5"}, {});
  EXPECT_LT(ScaleForView(one, {1, 1}, false).low, 5);
  EXPECT_GT(ScaleForView(one, {1, 1}, false).high, 5);
}

TEST(ChartScaleTest, RangeChartsStartAtZeroAndHaveTheUpperLinesOnly) {
  ChartViewData c = Chart({"0.3", "0.5", "40"}, {"   1 0.35^0.13^1.15^1.15^0.99^0^0^0^15"}, true);
  const ChartScale s = ScaleForView(c, {1, 3}, false);
  EXPECT_EQ(s.low, 0.0);
  EXPECT_GT(s.high, 1.15);
  EXPECT_LT(s.high, 2);
  EXPECT_EQ(s.beyond, (std::vector<int>{3}));
  std::vector<LimitLine> lines;
  for (const LimitLineValue& v : LimitLines(c, c.limits[0])) lines.push_back(v.line);
  EXPECT_EQ(lines, (std::vector<LimitLine>{LimitLine::Mean, LimitLine::PlusS, LimitLine::UpperWarning,
                                           LimitLine::UpperControl, LimitLine::UpperOuter}));
  EXPECT_DOUBLE_EQ(LimitLines(c, c.limits[0])[1].value, 0.48);
}

TEST(ChartScaleTest, PlusMinusOneSLinesOfATwoSidedChart) {
  ChartViewData c = Chart({"25"}, {"   1 25^0.5^28^26.5^26^24^23.5^22^15"});
  const std::vector<LimitLineValue> lines = LimitLines(c, c.limits[0]);
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[1].line, LimitLine::PlusS);
  EXPECT_DOUBLE_EQ(lines[1].value, 25.5);
  EXPECT_EQ(lines[2].line, LimitLine::MinusS);
  EXPECT_DOUBLE_EQ(lines[2].value, 24.5);
}

TEST(ChartScaleTest, AxisTicks) {
  EXPECT_EQ(AxisTicks(0, 10, 5), (std::vector<double>{0, 2, 4, 6, 8, 10}));
  EXPECT_EQ(AxisTicks(21.7, 28.3, 6), (std::vector<double>{22, 24, 26, 28}));
  EXPECT_EQ(AxisTicks(21.7, 28.3, 12), (std::vector<double>{22, 23, 24, 25, 26, 27, 28}));
  // Steps below one are multiples of a power of ten the platforms round alike only nearly.
  const std::vector<double> small = AxisTicks(-0.1, 0.1, 4), expected = {-0.1, -0.05, 0, 0.05, 0.1};
  ASSERT_EQ(small.size(), expected.size());
  for (std::size_t k = 0; k < small.size(); ++k) EXPECT_NEAR(small[k], expected[k], 1e-12) << k;
  EXPECT_TRUE(AxisTicks(1, 1).empty());
}
