#include "chart/out_of_control_hold.h"

#include <algorithm>

#include "chart/chart_file.h"
#include "chart/left_out_values.h"
#include "chart/qc_notes.h"
#include "chart/transfer_entry.h"

namespace quintrel {

MergedValues MergeHoldingOutOfControl(const TransferInput& input, EntryWork& work, TSList& chart,
                                      const std::vector<std::string_view>& newValues, MergeSkips skips) {
  // The chart as read: its data lines (views into text the held lines keep) and its
  // limits, to which a sink's merge returns.
  const std::vector<std::string_view> readLines = work.data.lines;
  int limits = 0, limitsCount = 0;
  chart.FindSection(kLimitsSection, limits, limitsCount);
  const std::vector<std::string> readLimits =
      limits > 0 ? chart.Sections[static_cast<std::size_t>(limits - 1)] : std::vector<std::string>();
  auto recalc = [&] {
    if (limits > 0) chart.Sections[static_cast<std::size_t>(limits - 1)] = readLimits;
    if (work.state.FirstNew > 0 && work.state.AutoLimits == 1) RecalcLimits(chart, work.data.lines, work.state);
  };

  // The merge tells the sink nothing yet: which values it takes is known only at the end.
  TransferInput quiet = input;
  quiet.sink = nullptr;
  skips.trackSources = true;
  MergedValues merged = MergeNewValues(quiet, work.state, work.data, newValues, skips);
  if (work.state.FirstNew > 0 && work.state.AutoLimits == 1) RecalcLimits(chart, work.data.lines, work.state);

  std::vector<std::size_t> held;
  std::size_t from = 0;  // the values before it are judged and in control
  while (from < merged.fresh.size()) {
    const std::vector<int> judged(merged.fresh.begin() + static_cast<std::ptrdiff_t>(from), merged.fresh.end());
    const std::vector<QcFinding> findings =
        FreshFindings(chart, work.data.lines, work.state.ChartType, judged, work.qc, work.blankChart);
    // The earliest value out of control: the values before it keep their findings, as
    // no rule and no limits line looks ahead.
    const auto out = std::find_if(findings.begin(), findings.end(), [](const QcFinding& f) { return f.outOfControl; });
    if (out == findings.end()) break;
    const auto k = static_cast<std::size_t>(
        std::lower_bound(merged.fresh.begin(), merged.fresh.end(), out->entry) - merged.fresh.begin());
    const auto line = static_cast<std::size_t>(out->entry - 1);
    work.held.push_back(ValueNameOfLine(work.data.lines[line]));
    work.skipNotes.push_back(HeldNote(out->text));
    held.insert(std::upper_bound(held.begin(), held.end(), merged.sources[k]), merged.sources[k]);
    // Taken out as the merge would have left it out: a new value takes no existing
    // line's place, so the others stay as they are, those after it one entry earlier.
    work.data.lines.erase(work.data.lines.begin() + static_cast<std::ptrdiff_t>(line));
    merged.fresh.erase(merged.fresh.begin() + static_cast<std::ptrdiff_t>(k));
    merged.sources.erase(merged.sources.begin() + static_cast<std::ptrdiff_t>(k));
    for (std::size_t j = k; j < merged.fresh.size(); ++j) --merged.fresh[j];
    --merged.taken;
    work.state.FirstNew = merged.fresh.empty() ? 0 : static_cast<int16_t>(merged.fresh.front());
    recalc();
    from = k;
  }
  if (input.sink == nullptr) return merged;
  // The sink hears the merge that leaves the held values out.
  work.data.lines = readLines;
  skips.held = &held;
  merged = MergeNewValues(input, work.state, work.data, newValues, skips);
  recalc();
  return merged;
}

} // namespace quintrel
