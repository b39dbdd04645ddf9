#pragma once
// QC notes in the transfer log: after an entry's own lines, lines indented further
// that tell a QC officer what the run did to the chart beyond the count of values:
// new values that break a QC rule, values inserted before the chart's last existing
// entry, and recomputed limits.
#include <string>
#include <string_view>
#include <vector>

#include "chart/qc_rules.h"

namespace quintrel {

class TSList;
class TransferLog;

// The limits lines of a chart before the merge (the merge itself tells which data
// lines are new).
struct ChartSnapshot {
  std::vector<std::string> limits;
};
ChartSnapshot TakeChartSnapshot(const TSList& chart);

// The note texts (without indentation) for a chart that was before as snapshot and
// is now chart with the data lines data, whose new values stand at the entries fresh
// (ascending, 1-based), judged by options (blankChart: a ".bwk" chart). findings:
// where the findings at the new values go as well (FreshFindings).
std::vector<std::string> QcNoteTexts(const ChartSnapshot& before, const TSList& chart,
                                     const std::vector<std::string_view>& data, int chartType,
                                     const std::vector<int>& fresh, const QcOptions& options, bool blankChart,
                                     std::vector<QcFinding>* findings = nullptr);

// The findings at the new values at the entries fresh (ascending, 1-based), judged
// with the values before each as chart holds them, in entry order.
std::vector<QcFinding> FreshFindings(const TSList& chart, const std::vector<std::string_view>& data, int chartType,
                                     const std::vector<int>& fresh, const QcOptions& options, bool blankChart);

// The data lines of the new values at the entries fresh, trimmed, each followed by
// "\n" (as the log keeps them).
std::string NewValueLineText(const std::vector<std::string_view>& data, const std::vector<int>& fresh);
// Appends the notes to the log, as TransferLog::NoteLine made them, and records the
// new values, with their lines, for the entry begun last.
void AddQcNotes(TransferLog& log, std::vector<std::string> noteLines, std::vector<int> fresh,
                std::string newLineText);

} // namespace quintrel
