#pragma once
// The value axis of a chart's plot: scaled to the limits in view and the values
// inside the outer limits, so that one typing error (2500 among values around 25)
// does not squeeze the others into a line. Values beyond the scale are drawn at
// its edge as markers labelled with their value; "all to scale" takes them in.
#include <vector>

#include "chart/chart_viewport.h"

namespace quintrel {

struct ChartViewData;
struct ChartLimits;

struct ChartScale {
  double low = 0, high = 1;
  std::vector<int> beyond;  // entries in view whose value lies outside low..high

  bool Holds(double v) const { return v >= low && v <= high; }
};

// The scale of the entries in view. allToScale: every value in view inside it.
ChartScale ScaleForView(const ChartViewData& chart, ChartViewport view, bool allToScale);

// The lines a limits period draws, in the order mean, +1s, -1s, upper and lower
// warning, control and outer limits; range charts have the upper side only.
enum class LimitLine { Mean, PlusS, MinusS, UpperWarning, LowerWarning, UpperControl, LowerControl, UpperOuter, LowerOuter };
struct LimitLineValue {
  LimitLine line;
  double value;
};
std::vector<LimitLineValue> LimitLines(const ChartViewData& chart, const ChartLimits& limits);

// Tick values of the axis between low and high, about wanted of them, at 1, 2,
// 2.5 or 5 times a power of ten.
std::vector<double> AxisTicks(double low, double high, int wanted = 6);

} // namespace quintrel
