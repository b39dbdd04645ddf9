#pragma once
// Draws a control chart with QPainter: the values in entry order, the centre line,
// warning (dashed), control (solid) and outer (dotted) limits as steps per limits
// period, points beyond the limits coloured, the values of the last transfer
// marked, dates along the axis. One drawing serves the window, the printer, PDF and
// PNG files and the batch tool (needs QtGui only).
#include <QPointF>
#include <QRectF>
#include <QString>
#include <set>
#include <vector>

#include "chart/chart_view_data.h"
#include "chart/qc_rules.h"

class QPainter;

namespace quintrel {

// Entries shown first, and in the batch tool's picture.
inline constexpr int kChartRecentEntries = 60;

struct ChartPaintOptions {
  int firstEntry = 1;     // shown range, 1-based, inclusive
  int lastEntry = 0;
  std::set<int> marked;   // entries of the last transfer
  QcOptions qc;           // the rule set the chart is judged by
};

// The last kChartRecentEntries entries (all when fewer).
ChartPaintOptions RecentEntries(const ChartViewData& chart, std::set<int> marked = {});

// The value range the plot shows: the limits in force over the shown entries and
// the values, where values far outside the limits (a typing error) do not squash
// the limits into one line: they are drawn at the edge instead.
struct ChartYRange {
  double low = 0, high = 1;
};
ChartYRange PlotRange(const ChartViewData& chart, const ChartPaintOptions& options);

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

private:
  const ChartViewData* chart_;
  ChartPaintOptions options_;
  struct Drawn {
    int entry;
    QPointF pos;  // device coordinates
  };
  std::vector<Drawn> drawn_;
  std::vector<int> dateLabels_;
};

// Texts of the chart's head for headings (UTF-16).
QString ChartHeading(const ChartViewData& chart);
QString ChartSubheading(const ChartViewData& chart);

} // namespace quintrel
