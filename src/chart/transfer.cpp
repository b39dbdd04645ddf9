// The transfer pipeline's loop, and the entry points of a run.
#include "chart/transfer.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chart/chart_history.h"
#include "chart/chart_replace_batch.h"
#include "chart/entry_prefetcher.h"
#include "chart/handover_values.h"
#include "chart/transfer_entry.h"
#include "core/dir_sync_group.h"
#include "core/messages.h"
#include "core/text_util.h"
#include "filter/editor_model.h"

namespace quintrel {

namespace {

// The lines of the new values are made for the log or for the sink.
bool NewLinesWanted(const TransferLog& log, const TransferInput& input) {
  return log.KeepsNewLines() || (input.sink != nullptr && input.sink->KeepsNewValues());
}

// The entries of the list in their order, through the pipeline: prefetch (the
// entry in hand, the next ones read ahead), check (worked out, here when read in its
// turn), replace (with the entries that can go with it), log. Everything that
// touches a file, a lock or the log stays on this thread, and each entry's log
// lines follow those of the entry before.
void TransferEntries(TransferLog& log, const TransferInput& input, TransferState& state, DirSyncGroup& dirs,
                     const TransferPipeline& pipeline) {
  const StringGrid& grid = *input.grid;
  const bool keepLines = NewLinesWanted(log, input);
  HandOverValues own;
  HandOverValues& values = ValuesOf(input, own);
  if (!IsPreview(input)) {
    std::vector<std::string> charts;
    for (int r = 1; r < grid.rowCount && !TrimText(grid.Cell(fsgValue, r), kTrimBoth).empty(); ++r)
      charts.push_back(TrimText(grid.Cell(fsgChart, r), kTrimBoth));
    PrepareHistoryDirs(charts);
  }
  EntryPrefetcher prefetcher(input, values, keepLines, pipeline.ahead);
  ChartReplaceBatch batch(log, input, state, dirs);
  prefetcher.LoadValues();
  auto logged = [&](const EntryResult& result, EntryInHand& entry) {
    if (result.outcome != EntryOutcome::Written) log.CountRefused();
    if (input.sink) input.sink->EntryDone(entry.read.row, result, log);
    // What the entry worked with (its chart of thousands of lines, the bytes read and
    // written, the new lines) is freed on the helper: freeing it took a tenth of
    // this thread's time.
    prefetcher.Spend(std::make_shared<EntryInHand>(std::move(entry)));
  };
  for (int r = 1; r < grid.rowCount && !TrimText(grid.Cell(fsgValue, r), kTrimBoth).empty(); ++r) {
    bool checked = false, readNow = false;
    EntryInHand entry = prefetcher.Take(r, checked, readNow);
    prefetcher.ReadAfter(r);
    prefetcher.AwaitValues();
    // An entry read in its turn is worked out here, beside the helper's work on the
    // next ones.
    if (readNow) WorkOutEntry(*entry.work, input, r, values, IsPreview(input), keepLines);
    const std::size_t partners = prefetcher.PartnersOf(entry, pipeline.group);
    r += static_cast<int>(batch.Replace(entry, checked, partners, prefetcher, logged));
    prefetcher.FreeSpent(false);
  }
  prefetcher.FreeSpent(true);
}

} // namespace


EntryResult TransferToChart(TransferLog& log, int r, const TransferInput& input, TransferState& state) {
  static const StringGrid kNoGrid;
  TransferInput in = input;
  if (in.grid == nullptr) in.grid = &kNoGrid;
  // The pipeline's parts for one entry: its chart read in its turn, the hand-over
  // file read only once the chart could be, the replacement alone.
  HandOverValues own;
  EntryPrefetcher prefetcher(in, ValuesOf(in, own), NewLinesWanted(log, in), 0);
  bool checked = false, readNow = false;
  EntryInHand entry = prefetcher.Take(r, checked, readNow);
  if (readNow) WorkOutEntry(*entry.work, in, r, EntryValues(in, own), IsPreview(in), NewLinesWanted(log, in));
  DirSyncGroup dirs;
  ChartReplaceBatch batch(log, in, state, dirs);
  EntryResult result;
  batch.Replace(entry, checked, 0, prefetcher, [&](const EntryResult& done, EntryInHand&) { result = done; });
  dirs.Finish();
  return result;
}

TransferLog RunTransfer(const TransferInput& runInput, TransferLogView* view, const TransferPipeline& pipeline) {
  TransferLog log;
  log.KeepNewLines(view == nullptr || view->MarksNewValues());
  log.WriteHead(runInput.exportFile);
  log.SetRunInfo(runInput.userName, runInput.filterFile);
  TransferState state;
  // Every entry takes its values from one reading of the hand-over file.
  HandOverValues values;
  TransferInput input = runInput;
  if (input.handOverValues == nullptr) input.handOverValues = &values;
  if (input.grid != nullptr) {
    // The charts' directories are synced once, before the log reports the run.
    DirSyncGroup dirs;
    TransferEntries(log, input, state, dirs, pipeline);
    dirs.Finish();
  }
  if (input.sink) input.sink->RunDone(log);
  log.WriteClosing();
  const int position = DlgPos;
  DlgPos = 0;
  if (view != nullptr) view->ShowLog(log, position);
  DlgPos = 0;
  return log;
}

} // namespace quintrel
