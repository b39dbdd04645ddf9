#pragma once
// Numbers as a German lab reads them: decimal comma, as many decimals as the chart's
// values carry (limits and statistics one more, CV % one).
#include <string>
#include <string_view>

namespace quintrel {

struct ChartViewData;

// The decimals of a number text as written ("24.2" 1, "25" 0, "1.5E3" 1).
int DecimalsOf(std::string_view numberText);
// The decimals of the chart's values: the most any numeric value carries (0 without values).
int ValueDecimals(const ChartViewData& chart);
// The decimals for limits and statistics: one more than the values'.
int StatisticDecimals(const ChartViewData& chart);

// v rounded to decimals, with a decimal comma and a minus sign ("-0,35"; no "-0").
std::string GermanNumber(double v, int decimals);
// A number text as stored, with its decimal point made a comma ("24.2" -> "24,2");
// anything else unchanged.
std::string GermanNumberText(std::string_view text);
// CV % with one decimal and " %" ("1,3 %").
std::string GermanPercent(double percent);

} // namespace quintrel
