#pragma once
// The first part of the transfer pipeline: reads the charts of the entries after
// the current one, when their locks are free at once, and works them out on its
// own helper thread. The work overlaps the waits for the disk and is done before
// the entry's turn comes; each entry is handed over with its lock held.
#include <cstddef>
#include <deque>
#include <future>
#include <memory>
#include <vector>

#include "chart/transfer_entry.h"
#include "core/helper_thread.h"

namespace quintrel {

class HandOverValues;

// An entry whose chart is read, and whose work is done or under way on the helper.
struct EntryInHand {
  EntryRead read;
  std::unique_ptr<EntryWork> work = std::make_unique<EntryWork>();
  std::future<void> worked;
};

class EntryPrefetcher {
public:
  // ahead: how many entries after the current one are read ahead (0: none).
  EntryPrefetcher(const TransferInput& input, HandOverValues& values, bool keepLines, std::size_t ahead);
  EntryPrefetcher(const EntryPrefetcher&) = delete;
  EntryPrefetcher& operator=(const EntryPrefetcher&) = delete;

  // The hand-over file, read here with its messages unless loaded; its lines are
  // sorted by entry on the helper, before its other work, while the first chart is
  // read. AwaitValues: before the values are used on this thread.
  void LoadValues();
  void AwaitValues();

  // The entry of row r: the one read ahead when it is still as it was read (checked),
  // else read now in its turn. An entry read ahead that changed meanwhile is let go
  // with every other one read ahead, to be read again in their turns.
  EntryInHand Take(int r, bool& checked, bool& readNow);
  // Reads the rows after r that are not in hand yet, in order, up to the first
  // whose lock is not free at once, and posts their work.
  void ReadAfter(int r);
  // How many entries read ahead can be replaced together with entry, up to
  // group - 1: each the next row, worked out without a refusal or a message, another
  // file than the others, and unchanged since it was read. Their work is waited for.
  std::size_t PartnersOf(const EntryInHand& entry, std::size_t group);
  // The next entry read ahead, its work done.
  EntryInHand TakeNext();
  // What an entry worked with, freed on the helper along with its next work: a
  // wake of the helper for it alone cost this thread more than the freeing.
  void Spend(std::shared_ptr<void> spent);
  void FreeSpent(bool always);

private:
  void DropAhead();

  const TransferInput& input_;
  TransferInput quiet_;  // the helper's work reports nothing to the sink
  HandOverValues& values_;
  const bool keepLines_;
  const bool prints_;
  const std::size_t limit_;
  std::deque<EntryInHand> ahead_;
  std::vector<std::shared_ptr<void>> spent_;
  std::future<void> sorted_;
  // Declared last: it goes first, finishing its work on the entries above, should
  // the loop end by an exception.
  HelperThread worker_;
};

} // namespace quintrel
