/*
 * Runs ahead of the transfer loop. For the rows after the current one it queues, in ahead_, each
 * chart whose lock is free at once, and has the helper thread load it and work it out quietly.
 * Take hands the loop its entry: the read-ahead one if it is unchanged, else one read now.
 * PartnersOf finds the following entries that can be replaced together with it. Spend and
 * FreeSpent move the freeing of used buffers onto the helper. A queued entry holds its chart's
 * lock until it is taken or until DropAhead releases it.
 */
#include "chart/entry_prefetcher.h"

#include <utility>

#include "chart/handover_values.h"
#include "core/file_bytes.h"
#include "core/locks.h"
#include "core/text_util.h"
#include "filter/editor_model.h"

namespace quintrel {

namespace {

// Only rows inside the grid with a non-blank value cell count, so the first blank row ends the
// read-ahead.
bool Listed(const StringGrid& grid, int r) {
  return r < grid.rowCount && !TrimText(grid.Cell(fsgValue, r), kTrimBoth).empty();
}

} // namespace

EntryPrefetcher::EntryPrefetcher(const TransferInput& input, HandOverValues& values, bool keepLines, std::size_t ahead)
    : input_(input), quiet_(input), values_(values), keepLines_(keepLines), prints_(input.sink != nullptr),
      limit_(IsPreview(input) ? 0 : ahead) {
  quiet_.sink = nullptr;
}

void EntryPrefetcher::LoadValues() {
  if (values_.Loaded()) return;
  // As the row selection wrote them, when it handed them over.
  const bool kept = values_.HasText();
  // Without kept text or a readable file, sorted_ stays empty and AwaitValues returns at once.
  if (kept || values_.ReadFile(input_.handOverFile)) sorted_ = RunOn(&worker_, [this] { values_.SortLines(); });
}

void EntryPrefetcher::AwaitValues() {
  if (sorted_.valid()) sorted_.get();
}

EntryInHand EntryPrefetcher::Take(int r, bool& checked, bool& readNow) {
  EntryInHand entry;
  checked = false;
  readNow = false;
  if (!ahead_.empty()) {
    // Waits for the helper's work on the entry, and rethrows any exception that work threw, before
    // the entry is moved out.
    ahead_.front().worked.get();
    entry = std::move(ahead_.front());
    ahead_.pop_front();
    // Read before the entries before were written: that may have been this chart
    // under another name. Then it is read again in its turn, without any lock of
    // a later entry held while it waits for its own.
    checked = entry.read.loaded.StillIn(entry.read.chartName);
    if (!checked) {
      ReleaseLock(entry.read.chartName);
      entry = EntryInHand{};
      // Dropping everything ahead releases those locks too, so the read below waits for this
      // chart's lock alone.
      DropAhead();
    }
  }
  // An entry that was never read ahead, or was dropped, is read here under its own lock.
  if (!entry.read.access) {
    entry.read = ReadEntryChart(input_, r, entry.work->chart);
    readNow = entry.read.access;
  }
  return entry;
}

void EntryPrefetcher::ReadAfter(int r) {
  // Starts at the first row not yet in hand: with r 3 and two entries ahead, that is row 6. It
  // stops at limit_, at an unlisted row, or at a lock that is not free at once, so the rows stay
  // consecutive.
  for (int row = r + 1 + static_cast<int>(ahead_.size()); ahead_.size() < limit_ && Listed(*input_.grid, row); ++row) {
    EntryRead read = ReadEntryChartAhead(input_, row);
    if (!read.access) return;
    EntryInHand& next = ahead_.emplace_back();
    next.read = std::move(read);
    EntryWork* work = next.work.get();
    const std::string* content = &next.read.loaded.content;
    // work and content point into the queued entry, and Take and TakeNext wait for this work
    // before they move it. The spent buffers moved into freed are released on the helper before
    // this entry is worked.
    next.worked = RunOn(&worker_, [this, work, content, row, freed = std::exchange(spent_, {})]() mutable {
      freed.clear();
      work->chart.LoadFromBytes(*content, 1, kDataSection, work->data);
      work->dataHeld = true;
      WorkOutEntry(*work, quiet_, row, values_, false, keepLines_);
      // Hashing both contents took the writing thread a tenth of its time.
      if (prints_ && !work->newBytes.empty()) {
        work->oldPrint = Fingerprint(*content);
        work->newPrint = Fingerprint(work->newBytes);
      }
    });
  }
}

// Counts the entries ahead, in row order, that can be written with this one; files gathers the
// file identities so that no two share a file. With group 3, at most the first two are checked.
std::size_t EntryPrefetcher::PartnersOf(const EntryInHand& entry, std::size_t group) {
  if (limit_ == 0 || !entry.read.access) return 0;
  std::vector<platform::FileId> files(1);
  if (!platform::FileIdentity(entry.read.chartName, files.front())) return 0;
  std::size_t n = 0;
  for (; n + 1 < group && n < ahead_.size(); ++n) {
    EntryInHand& next = ahead_[n];
    if (next.read.row != entry.read.row + 1 + static_cast<int>(n) || !next.read.access) break;
    // wait, not get, because the entry stays queued for TakeNext.
    next.worked.wait();
    const EntryWork& work = *next.work;
    if (!work.merged || work.refusal != EntryOutcome::Written || work.over3000) break;
    platform::FileId file;
    if (!platform::FileIdentity(next.read.chartName, file) ||
        std::find(files.begin(), files.end(), file) != files.end())
      break;
    if (!next.read.loaded.StillIn(next.read.chartName)) break;
    files.push_back(file);
  }
  return n;
}

EntryInHand EntryPrefetcher::TakeNext() {
  EntryInHand next = std::move(ahead_.front());
  ahead_.pop_front();
  next.worked.get();
  return next;
}

void EntryPrefetcher::Spend(std::shared_ptr<void> spent) { spent_.push_back(std::move(spent)); }

void EntryPrefetcher::FreeSpent(bool always) {
  // Entries read in their turn post no work.
  if (spent_.empty() || (!always && spent_.size() <= 2 * limit_)) return;
  worker_.Post([freed = std::exchange(spent_, {})]() mutable { freed.clear(); });
}

void EntryPrefetcher::DropAhead() {
  for (EntryInHand& e : ahead_) {
    // Each entry's work is finished before its lock is released, so the helper never works on a
    // chart whose lock is gone.
    e.worked.get();
    ReleaseLock(e.read.chartName);
  }
  ahead_.clear();
}

} // namespace quintrel
