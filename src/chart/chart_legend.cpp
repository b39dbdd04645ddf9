/*
 * Maps a point's mark to its drawing colour and its German severity text. Builds a plot's legend
 * entries from the facts of what it drew, in a fixed order: mean, ±1s, warning, control and outer
 * limits, then point kinds from least to most severe, then the last-transfer and beyond-scale
 * markers.
 */
#include "chart/chart_legend.h"

#include "core/cp1252.h"

namespace quintrel {

PointRgb PointColour(PointMark mark) {
  switch (mark) {
    case PointMark::Inside: return {30, 80, 170};
    case PointMark::Warning: return {230, 150, 0};
    case PointMark::Statistical: return {150, 60, 190};
    case PointMark::OutOfControl: return {205, 0, 0};
  }
  // Reached only with a value outside the four enumerators, which then gives black.
  return {};
}

std::string PointMarkText(PointMark mark) {
  switch (mark) {
    case PointMark::Inside: return {};
    case PointMark::Warning: return "Warnung";
    case PointMark::Statistical: return Ansi("außer statistischer Kontrolle");
    case PointMark::OutOfControl: return Ansi("außer Kontrolle");
  }
  return {};
}

std::vector<LegendItem> ChartLegend(const LegendFacts& f) {
  std::vector<LegendItem> items;
  if (f.mean) items.push_back({LegendKind::Mean, PointMark::Inside, "Mittelwert"});
  if (f.oneS) items.push_back({LegendKind::OneS, PointMark::Inside, Ansi("±1s")});
  if (f.warning) items.push_back({LegendKind::Warning, PointMark::Inside, "Warngrenzen"});
  if (f.control) items.push_back({LegendKind::Control, PointMark::Inside, "Kontrollgrenzen"});
  if (f.outer) items.push_back({LegendKind::Outer, PointMark::Inside, Ansi("Außengrenzen")});
  // marks is indexed by PointMark's underlying value, with Inside at 0. The loop below uses the
  // same cast for the other three marks.
  if (f.marks[0]) items.push_back({LegendKind::Point, PointMark::Inside, Ansi("unauffällig")});
  for (PointMark m : {PointMark::Warning, PointMark::Statistical, PointMark::OutOfControl})
    if (f.marks[static_cast<int>(m)]) items.push_back({LegendKind::Point, m, PointMarkText(m)});
  if (f.marked) items.push_back({LegendKind::Marked, PointMark::Inside, Ansi("letzte Übernahme")});
  if (f.beyond) items.push_back({LegendKind::Beyond, PointMark::Inside, Ansi("außerhalb des Maßstabs")});
  return items;
}

} // namespace quintrel
