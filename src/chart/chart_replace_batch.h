#pragma once
// The second part of the transfer pipeline: replaces the charts of an entry and of
// the entries read ahead that can go with it. Each new content is written beside its
// chart and the journal records of all are saved with one sync; the syncs of the
// contents run side by side on the batch's own helpers, in about the time of one,
// while this thread makes the entries' notes. Then the commit step: the journal
// records are on the disk, and only then is each chart replaced (EndEntry).
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "chart/entry_prefetcher.h"
#include "core/helper_thread.h"

namespace quintrel {

class ChartReplaceBatch {
public:
  // What follows each entry's result, in the entries' order.
  using Done = std::function<void(const EntryResult&, EntryInHand&)>;

  ChartReplaceBatch(TransferLog& log, const TransferInput& input, TransferState& state, DirSyncGroup& dirs);
  ChartReplaceBatch(const ChartReplaceBatch&) = delete;
  ChartReplaceBatch& operator=(const ChartReplaceBatch&) = delete;

  // Replaces entry's chart, and those of partners taken from the prefetcher in
  // their order. An entry refused before its write is replaced alone: the partners
  // keep their turns. checked: entry's chart was found unchanged just before.
  // Returns how many partners were taken.
  std::size_t Replace(EntryInHand& entry, bool checked, std::size_t partners, EntryPrefetcher& prefetcher,
                      const Done& done);

private:
  // Syncer k, made when first needed.
  HelperThread& Syncer(std::size_t k);

  TransferLog& log_;
  const TransferInput& input_;
  TransferState& state_;
  DirSyncGroup& dirs_;
  std::vector<std::unique_ptr<HelperThread>> syncers_;
};

} // namespace quintrel
