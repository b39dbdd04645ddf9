#include "chart/out_of_control_hold.h"

#include <algorithm>

#include "chart/chart_file.h"
#include "chart/left_out_values.h"
#include "chart/qc_notes.h"
#include "chart/transfer_entry.h"

namespace quintrel {

MergedValues MergeHoldingOutOfControl(const TransferInput& input, EntryWork& work, TSList& chart,
                                      const std::vector<std::string_view>& newValues, MergeSkips skips) {
  // Every try starts from the chart as read: its data lines (views into text the
  // held lines keep) and its limits.
  const std::vector<std::string_view> readLines = work.data.lines;
  int limits = 0, limitsCount = 0;
  chart.FindSection(kLimitsSection, limits, limitsCount);
  const std::vector<std::string> readLimits =
      limits > 0 ? chart.Sections[static_cast<std::size_t>(limits - 1)] : std::vector<std::string>();
  auto backToRead = [&] {
    work.data.lines = readLines;
    if (limits > 0) chart.Sections[static_cast<std::size_t>(limits - 1)] = readLimits;
  };
  auto merge = [&](const TransferInput& in) {
    MergedValues merged = MergeNewValues(in, work.state, work.data, newValues, skips);
    if (work.state.FirstNew > 0 && work.state.AutoLimits == 1) RecalcLimits(chart, work.data.lines, work.state);
    return merged;
  };

  // The tries tell the sink nothing; the last merge does, once.
  TransferInput quiet = input;
  quiet.sink = nullptr;
  std::vector<std::size_t> held;
  skips.held = &held;
  skips.trackSources = true;
  for (;;) {
    MergedValues merged = merge(quiet);
    const std::vector<QcFinding> findings =
        FreshFindings(chart, work.data.lines, work.state.ChartType, merged.fresh, work.qc, work.blankChart);
    // The earliest value out of control: those before it are judged as before, as
    // no rule looks ahead.
    const auto out = std::find_if(findings.begin(), findings.end(), [](const QcFinding& f) { return f.outOfControl; });
    if (out == findings.end()) {
      if (input.sink == nullptr) return merged;
      backToRead();
      return merge(input);
    }
    const auto k = static_cast<std::size_t>(
        std::lower_bound(merged.fresh.begin(), merged.fresh.end(), out->entry) - merged.fresh.begin());
    const std::size_t source = merged.sources[k];
    held.insert(std::upper_bound(held.begin(), held.end(), source), source);
    work.held.push_back(ValueNameOfLine(work.data.lines[static_cast<std::size_t>(out->entry - 1)]));
    work.skipNotes.push_back(HeldNote(out->text));
    backToRead();
  }
}

} // namespace quintrel
