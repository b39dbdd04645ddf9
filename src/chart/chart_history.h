#pragma once
// The history of a chart: before a chart is rewritten with a different content, its
// previous content is kept as a generation in a hidden folder beside it,
//   <chart directory>/.quintrel-verlauf/<chart file name>/<YYYYMMDD-HHMMSS-mmm>.<extension>
// written crash-safe or made a second name of the chart's old file, the newest
// kHistoryKeep per chart. Nothing else is ever
// removed from there. The chart product and other readers of the chart directory
// see one hidden folder more; charts and backups stay as they are.
#include <string>
#include <vector>

namespace quintrel {

class DirSyncGroup;

inline constexpr const char* kHistoryFolder = ".quintrel-verlauf";
inline constexpr int kHistoryKeep = 30;

// The folder that holds the generations of chart.
std::string HistoryDir(const std::string& chart);

// Keeps bytes as the newest generation of chart and drops the generations past the
// newest kHistoryKeep. Returns the generation's path, "" when it could not be written.
std::string KeepGeneration(const std::string& chart, const std::string& bytes);

// As KeepGeneration for bytes that the chart file holds now and that a rewrite by
// rename is about to replace: the generation is then a second name of the chart's
// file (the file a symbolic link points to), which the rename leaves unchanged,
// so nothing is copied. Where no second name can be made, the bytes are written.
// The folder's entry is made durable with the run's directory syncs.
// dirs: where the syncs of the history's folders go (none: at once).
std::string KeepGenerationOfFile(const std::string& chart, const std::string& bytes, DirSyncGroup* dirs = nullptr);

// Makes the history folders the charts lack (charts that exist), all before one
// sync of their parent: a run makes them here, before its first replacement,
// instead of syncing the parent once for each chart's first generation.
void PrepareHistoryDirs(const std::vector<std::string>& charts);

// Paths of the chart's generations, oldest first.
std::vector<std::string> Generations(const std::string& chart);

// The log line of an entry whose chart was rewritten without its previous content
// being kept (the history folder could not be written).
std::string LogNoHistory();

} // namespace quintrel
