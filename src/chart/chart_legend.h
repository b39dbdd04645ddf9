#pragma once
// What the plot's legend lists: only what the plot draws (the lines of the limits
// periods in view, the kinds of points, the values of the last transfer, values
// beyond the scale), and the colour of a point by its most severe finding.
#include <cstdint>
#include <string>
#include <vector>

namespace quintrel {

// How a drawn value looks, by its most severe finding.
enum class PointMark { Inside, Warning, Statistical, OutOfControl };

struct PointRgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const PointRgb&) const = default;
};
PointRgb PointColour(PointMark mark);
// The severity in words as the window writes it (Windows-1252), empty for Inside.
std::string PointMarkText(PointMark mark);

enum class LegendKind { Mean, OneS, Warning, Control, Outer, Point, Marked, Beyond };

struct LegendItem {
  LegendKind kind;
  PointMark mark = PointMark::Inside;  // of a Point item
  std::string text;                    // Windows-1252
};

// What a plot drew.
struct LegendFacts {
  bool mean = false, oneS = false, warning = false, control = false, outer = false;
  bool marks[4] = {false, false, false, false};  // by PointMark
  bool marked = false;                            // values of the last transfer
  bool beyond = false;                            // values drawn at the edge
};
std::vector<LegendItem> ChartLegend(const LegendFacts& facts);

} // namespace quintrel
