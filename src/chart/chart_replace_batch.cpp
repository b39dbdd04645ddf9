#include "chart/chart_replace_batch.h"

#include <utility>

#include "chart/transfer_sink.h"

namespace quintrel {

ChartReplaceBatch::ChartReplaceBatch(TransferLog& log, const TransferInput& input, TransferState& state,
                                     DirSyncGroup& dirs)
    : log_(log), input_(input), state_(state), dirs_(dirs) {}

HelperThread& ChartReplaceBatch::Syncer(std::size_t k) {
  while (syncers_.size() <= k) syncers_.push_back(std::make_unique<HelperThread>());
  return *syncers_[k];
}

std::size_t ChartReplaceBatch::Replace(EntryInHand& entry, bool checked, std::size_t partners,
                                       EntryPrefetcher& prefetcher, const Done& done) {
  if (partners == 0) {
    done(FinishEntry(log_, input_, entry.read, *entry.work, state_, &dirs_, checked, &Syncer(0)), entry);
    return 0;
  }
  // Write: the records of all are saved together, before any chart is replaced.
  if (input_.sink) input_.sink->HoldRecords();
  EntryWrite first(log_);
  WriteEntry(input_, entry.read, *entry.work, state_, checked, first, &dirs_);
  // The later ones' log lines wait for those before them.
  struct Later {
    Later(EntryInHand&& e, TransferLog& log) : entry(std::move(e)), write(log, true) {}
    EntryInHand entry;
    EntryWrite write;
  };
  std::deque<Later> later;
  for (std::size_t k = 0; first.pending && k < partners; ++k) {
    Later& l = later.emplace_back(prefetcher.TakeNext(), log_);
    WriteEntry(input_, l.entry.read, *l.entry.work, state_, true, l.write, &dirs_);
  }
  if (input_.sink) input_.sink->ReleaseRecords();

  // Sync: the new contents side by side; this thread makes the notes meanwhile
  // (the first's at its replacement). Made on the helper with the rest of the work,
  // they left this thread waiting for it.
  if (first.wrote) first.writer.StartSync(Syncer(0));
  for (std::size_t k = 0; k < later.size(); ++k)
    if (later[k].write.wrote) later[k].write.writer.StartSync(Syncer(k + 1));
  for (Later& l : later) NoteWritten(l.write, *l.entry.work, l.entry.work->chart);

  // Commit: each chart replaced once its journal record is on the disk.
  done(EndEntry(log_, input_, entry.read.chartName, *entry.work, first, &dirs_), entry);
  for (Later& l : later)
    done(EndEntry(log_, input_, l.entry.read.chartName, *l.entry.work, l.write, &dirs_), l.entry);
  return later.size();
}

} // namespace quintrel
