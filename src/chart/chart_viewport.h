#pragma once
// Which entries of a chart the window shows: a run of consecutive entries that the
// user zooms (fewer or more entries), scrolls (earlier or later), or picks by a
// date range. Entries are 1-based; an empty chart has the empty view 1..0.
#include <string_view>

namespace quintrel {

struct ChartViewData;

struct ChartViewport {
  int first = 1;
  int last = 0;
  int Span() const { return last >= first ? last - first + 1 : 0; }
  bool operator==(const ChartViewport&) const = default;
};

// Entries shown at first: the last 60 (all when fewer).
inline constexpr int kRecentEntries = 60;
// Zooming in stops at this many entries (fewer when the chart holds fewer).
inline constexpr int kMinViewEntries = 5;

// The last n entries of count (all when fewer).
ChartViewport RecentViewport(int count, int n = kRecentEntries);
// All entries.
ChartViewport WholeViewport(int count);

// The view moved by delta entries (negative: earlier), its span kept, within 1..count.
ChartViewport ScrollViewport(ChartViewport view, int count, int delta);

// The view zoomed by factor (below 1: fewer entries, zoomed in) around anchor: the
// entry at anchor keeps its place in the view as far as the chart's ends allow.
// Never fewer than kMinViewEntries, never more than count.
ChartViewport ZoomViewport(ChartViewport view, int count, double factor, int anchor);

// The entries dated from..to (both "DD.MM.YY", inclusive, by the date alone);
// entries without a readable date lie between their neighbours. false and view
// unchanged when no entry lies in the range or from is after to.
bool DateRangeViewport(const ChartViewData& chart, std::string_view from, std::string_view to,
                       ChartViewport& view);

// The date part ("DD.MM.YY") of an entry's date-time text, empty when none.
std::string_view DatePart(std::string_view dateTime);

} // namespace quintrel
