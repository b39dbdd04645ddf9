#pragma once
// Draws a control chart with QPainter: the values in entry order, the centre line,
// the 1s lines, warning (dashed), control (solid) and outer (dotted) limits as steps
// per limits period, points coloured by their most severe finding, values beyond
// the scale at its edge with their value, the values of the last transfer marked,
// dates along the axis, a legend of what is drawn. One drawing serves the window, the printer, PDF and
// PNG files and the batch tool (needs QtGui only).
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <memory>
#include <set>
#include <vector>

#include "chart/chart_legend.h"
#include "chart/chart_point_marks.h"
#include "chart/chart_view_data.h"
#include "chart/chart_viewport.h"
#include "chart/qc_rules.h"

class QPainter;

namespace quintrel {

// Entries shown first, and in the batch tool's picture.
inline constexpr int kChartRecentEntries = kRecentEntries;

struct ChartPaintOptions {
  int firstEntry = 1;     // shown range, 1-based, inclusive
  int lastEntry = 0;
  std::set<int> marked;   // entries of the last transfer
  QcOptions qc;           // the rule set the chart is judged by
  bool allToScale = false;  // every value to scale, none at the edge
  int selected = 0;       // an entry ringed (a finding chosen), 0 none
  // Each value's look; without them the painter judges the chart itself.
  std::shared_ptr<const PointMarks> marks;
  ChartViewport View() const { return {firstEntry, lastEntry}; }
};

// The last kChartRecentEntries entries (all when fewer).
ChartPaintOptions RecentEntries(const ChartViewData& chart, std::set<int> marked = {});

class ChartPainter {
public:
  ChartPainter(const ChartViewData& chart, ChartPaintOptions options)
      : chart_(&chart), options_(std::move(options)) {}

  // Draws everything into area (any device: widget, printer, image).
  void Paint(QPainter& painter, const QRectF& area);

  // The entry whose point lies within a few pixels of pos (device coordinates of
  // the last Paint), 0 when none.
  int EntryAt(const QPointF& pos) const;
  // Where an entry's point was drawn (device coordinates), for tests.
  QPointF PointOf(int entry) const;
  // The entries whose dates were written along the axis.
  const std::vector<int>& DateLabels() const { return dateLabels_; }
  // What the legend of the last Paint listed.
  const std::vector<LegendItem>& Legend() const { return legend_; }
  // The labels written at values beyond the scale.
  const QStringList& EdgeLabels() const { return edgeLabels_; }
  // The plot area of the last Paint (device coordinates).
  QRectF PlotArea() const { return plotArea_; }

private:
  const ChartViewData* chart_;
  ChartPaintOptions options_;
  struct Drawn {
    int entry;
    QPointF pos;  // device coordinates
  };
  std::vector<Drawn> drawn_;
  std::vector<int> dateLabels_;
  std::vector<LegendItem> legend_;
  QStringList edgeLabels_;
  QRectF plotArea_;
};

// A number with decimal comma and the given decimals (UTF-16).
QString GermanNumberQt(double v, int decimals);

// Texts of the chart's head for headings (UTF-16).
QString ChartHeading(const ChartViewData& chart);
QString ChartSubheading(const ChartViewData& chart);

} // namespace quintrel
