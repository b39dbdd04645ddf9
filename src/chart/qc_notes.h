#pragma once
// QC notes in the transfer log: after an entry's own lines, lines indented further
// that tell a QC officer what the run did to the chart beyond the count of values:
// new values that break a QC rule, values inserted before the chart's last existing
// entry, and recomputed limits.
#include <string>
#include <vector>

namespace quintrel {

class TSList;
class TransferLog;

// The data and limits lines of a chart before the merge.
struct ChartSnapshot {
  std::vector<std::string> data;
  std::vector<std::string> limits;
};
ChartSnapshot TakeChartSnapshot(const TSList& chart);

// Entry numbers (1-based) of the lines of after that are not among before: the
// existing lines keep their order in the merged data, so each is matched in turn.
std::vector<int> NewEntryNumbers(const std::vector<std::string>& before, const std::vector<std::string>& after);

// The note texts (without indentation) for a chart that was before as snapshot and
// is now chart; newEntries receives the entry numbers of the new values.
std::vector<std::string> QcNoteTexts(const ChartSnapshot& before, const TSList& chart, const std::string& chartName,
                                     std::vector<int>* newEntries = nullptr);

// Appends the notes to the log and records the new values for the entry begun last.
void AddQcNotes(TransferLog& log, const ChartSnapshot& before, const TSList& chart, const std::string& chartName);

} // namespace quintrel
