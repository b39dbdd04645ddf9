// Control limits recomputed after a transfer: which lines go, which are appended,
// and the numbers for single-value and range charts.
#include "transfer_harness.h"

using namespace quintrel;
using namespace quintrel::test;

namespace {

class LimitsTest : public TransferHarness {
protected:
  // Data lines 1..n with the given values, one a day from 01.01.24.
  static std::vector<std::string> Days(const std::vector<std::string>& values) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < values.size(); ++i)
      out.push_back(DataLine(values[i], DayText(static_cast<int>(i)) + "  08:00"));
    return out;
  }
  // Transfers the given new values (dated on the days following index `from`) into a
  // chart built from layout; the limits lines afterwards.
  std::vector<std::string> Run(const ChartLayout& layout, const std::vector<std::pair<int, std::string>>& newValues) {
    std::string chart = Path("karte.mwk");
    WriteChart(chart, layout);
    std::vector<std::string> ho;
    for (const auto& [day, value] : newValues) ho.push_back(Ho(DayText(day) + "  12:00", 1, value));
    HandOver(ho);
    Entry(1, " D", "", chart);
    auto log = Transfer();
    EXPECT_EQ(last.outcome, EntryOutcome::Written) << log.back();
    return Limits(chart);
  }
};

TEST_F(LimitsTest, NewLineFromEntries31To60) {
  ChartLayout layout;
  layout.params = {"1", "1", "30", "50", "2"};
  layout.limits = {"   1 99^1^1^1^1^1^1^1^30", "  31 98^1^1^1^1^1^1^1^30"};
  std::vector<std::string> values;
  for (int i = 1; i <= 59; ++i) values.push_back(i <= 30 ? "100" : (i % 2 ? "9" : "11,0"));
  layout.data = Days(values);
  // Entry 60 completes the period 31..60; entry 61 waits for the next one.
  auto limits = Run(layout, {{59, "11"}, {60, "500"}});
  EXPECT_EQ(state.FirstNew, 60);
  EXPECT_EQ(limits, (std::vector<std::string>{
                        layout.limits[0], layout.limits[1],
                        "  61 10.0000^1.01710^15.0000^13.0513^12.0342^7.96581^6.94871^5.00000^30"}));
}

TEST_F(LimitsTest, ChartTypeDecidesTheCalculation) {
  struct Case {
    const char* type;
    const char* percent;
    const char* subgroup;
    const char* line;
  };
  const Case cases[] = {
      // single values: mean +- 2s / 3s, outer limits from p
      {"1", "10", "3", "  16 2.00000^0.84515^4.53546^4.53546^3.69031^0.30969^-0.53546^-0.53546^15"},
      {"3", "-200", "3", "  16 2.00000^0.84515^6.00000^4.53546^3.69031^0.30969^-0.53546^-2.00000^15"},
      // no type digit: single values as well
      {"", "10", "3", "  16 2.00000^0.84515^4.53546^4.53546^3.69031^0.30969^-0.53546^-0.53546^15"},
      // range charts: factor table by subgroup size, lower limits 0
      {"4", "10", "3", "  16 2.00000^0.84515^5.15000^5.15000^4.35200^0.00000^0.00000^0.00000^15"},
      {"5", "300", "3", "  16 2.00000^0.84515^8.00000^5.15000^4.35200^0.00000^0.00000^0.00000^15"},
      {"5", "-300", "3", "  16 2.00000^0.84515^5.15000^5.15000^4.35200^0.00000^0.00000^0.00000^15"},
      {"9", "0", "", "  16 2.00000^0.84515^6.53400^6.53400^5.61800^0.00000^0.00000^0.00000^15"},
      {"6", "0", "12", "  16 2.00000^0.84515^3.55400^3.55400^3.10600^0.00000^0.00000^0.00000^15"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " p=" + c.percent + " n=" + c.subgroup);
    ChartLayout layout;
    layout.chartType = c.type;
    layout.params = {"1", "1", "15", c.percent, c.subgroup};
    layout.limits = {"   1 0^0^0^0^0^0^0^0^15"};
    std::vector<std::string> values;
    for (int i = 0; i < 14; ++i) values.push_back(std::to_string(i % 3 + 1));
    layout.data = Days(values);
    auto limits = Run(layout, {{14, "3"}});
    EXPECT_EQ(limits, (std::vector<std::string>{layout.limits[0], c.line}));
  }
}

TEST_F(LimitsTest, EveryFullPeriodGetsALineAndUnreadableValuesCountAsZero) {
  ChartLayout layout;
  layout.params = {"1", "", "15", "0", "2"};  // empty line 1: automatic limits on
  layout.limits = {"   1 x"};
  std::vector<std::string> values(44, "2");
  values[20] = "n.n.";  // in the second period
  layout.data = Days(values);
  auto limits = Run(layout, {{44, "2"}});
  ASSERT_EQ(limits.size(), 4u);
  EXPECT_EQ(limits[1], "  16 2.00000^0.00000^2.00000^2.00000^2.00000^2.00000^2.00000^2.00000^15");
  EXPECT_EQ(limits[2].substr(0, 13), "  31 1.86667^");
  EXPECT_EQ(limits[3].substr(0, 13), "  46 2.00000^");
}

TEST_F(LimitsTest, WhichLinesAreRecomputed) {
  struct Case {
    const char* what;
    std::vector<std::string> limits;
    int newDay;  // day index of the new value; the data hold days 0..39
    std::vector<std::string> starts;
    std::vector<bool> kept;  // per resulting line: unchanged from the chart
  };
  const Case cases[] = {
      {"lines after the first new value go", {"   1 a", "  16 b", "  31 c"}, 9, {"   1", "  16", "  31"},
       {true, false, false}},
      {"the first line always stays", {"  16 a", "  31 b"}, 4, {"  16", "  31"}, {true, false}},
      {"appended at the end: nothing goes", {"   1 a", "  16 b", "  31 c"}, 50, {"   1", "  16", "  31"},
       {true, true, true}},
      {"an unreadable start counts from entry 1", {"abcd a"}, 50, {"abcd", "  16", "  31"},
       {true, false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ChartLayout layout;
    layout.limits = c.limits;
    layout.data = Days(std::vector<std::string>(40, "4"));
    auto limits = Run(layout, {{c.newDay, "4"}});
    ASSERT_EQ(limits.size(), c.starts.size());
    for (std::size_t i = 0; i < limits.size(); ++i) {
      EXPECT_EQ(limits[i].substr(0, 4), c.starts[i]) << i;
      bool unchanged = i < c.limits.size() && limits[i] == c.limits[i];
      EXPECT_EQ(unchanged, c.kept[i]) << i;
    }
  }
}

TEST_F(LimitsTest, NotTouchedWhenAutomaticLimitsAreOffOrNothingWasTaken) {
  ChartLayout layout;
  layout.params = {"1", " 0 ", "15", "10", "2"};
  layout.limits = {"   1 a"};
  layout.data = Days(std::vector<std::string>(20, "1"));
  EXPECT_EQ(Run(layout, {{25, "1"}}), layout.limits);
  EXPECT_EQ(last.taken, 1);

  layout.params[1] = "1";
  // Nothing new to take.
  auto limits = Run(layout, {});
  EXPECT_EQ(limits, layout.limits);
}

TEST_F(LimitsTest, ChartWithoutLimitsSectionGetsNone) {
  ChartLayout layout;
  layout.data = Days(std::vector<std::string>(20, "1"));
  EXPECT_TRUE(Run(layout, {{25, "1"}}).empty());
}

TEST(RangeFactors, TableLimitedToSubgroupSizes2To10) {
  EXPECT_DOUBLE_EQ(RangeControlFactor(1), 3.267);
  EXPECT_DOUBLE_EQ(RangeControlFactor(2), 3.267);
  EXPECT_DOUBLE_EQ(RangeWarningFactor(5), 1.804);
  EXPECT_DOUBLE_EQ(RangeControlFactor(7), 1.924);
  EXPECT_DOUBLE_EQ(RangeWarningFactor(10), 1.553);
  EXPECT_DOUBLE_EQ(RangeControlFactor(99), 1.777);
}

} // namespace
