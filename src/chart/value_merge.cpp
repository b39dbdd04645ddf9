#include "chart/value_merge.h"

#include <algorithm>

#include "chart/chart_file.h"
#include "chart/left_out_values.h"
#include "chart/transfer_sink.h"
#include "core/date_time_key.h"
#include "core/section_list.h"
#include "core/text_util.h"
#include "export/row_selection.h"

namespace quintrel {
namespace {

// The parts of a data line that make a value the same value, as views into it:
// SplitText's four trimmed fields, the origin cut to the text after its first "/".
struct LineParts {
  std::string_view value, key, origin, remark;
};

LineParts SplitParts(std::string_view line) {
  std::string_view f[4];
  SplitDataFields(line, f);
  std::string_view origin = f[2];
  const std::size_t slash = origin.find('/');
  if (slash != std::string_view::npos) origin = TrimmedView(origin.substr(slash + 1));
  return {f[0], f[1], origin, f[3]};
}

// The date-time field alone (the second), as SplitDataFields gives it.
std::string_view KeyField(std::string_view line) {
  std::string_view f[2];
  SplitCaretFields(line, f, 2);
  return f[1];
}

// The same identity: no part holds a "^", so the parts are equal exactly when the
// joined identity texts are.
bool SameIdentity(const LineParts& a, const LineParts& b) {
  return a.value == b.value && a.key == b.key && a.origin == b.origin && a.remark == b.remark;
}

class EntryTransfer {
public:
  EntryTransfer(const TransferInput& input, TransferState& state, HeldLines& data,
                std::vector<std::string_view> newValues, const MergeSkips& skips)
      : in_(input), st_(state), data_(data), newValues_(std::move(newValues)), skips_(skips) {
    // Without a value to skip the merge asks nothing per value.
    if (skips_.leftOut != nullptr && !skips_.leftOut->HasRow(skips_.row)) skips_.leftOut = nullptr;
    if (skips_.held != nullptr && skips_.held->empty()) skips_.held = nullptr;
    checkSkips_ = skips_.leftOut != nullptr || skips_.held != nullptr;
    origin_ = TrimText(input.userName, kTrimBoth) + " / " + SourceFilePart(input.sourceFile);
  }

  void Run() {
    st_.FirstNew = 0;
    // The section is rebuilt by the merge from the lines it held (views into the
    // held text, which stays).
    oldLines_ = std::move(data_.lines);
    data_.lines.clear();
    data_.lines.reserve(oldLines_.size() + newValues_.size());
    lastDay_ = "00.00.00";
    dayCount_ = 0;
    ReadNextNew();
    ReadNextOld();
    Merge();
  }

  int Taken() const { return taken_; }
  int Candidates() const { return candidates_; }
  // Entry numbers of the values taken, ascending.
  std::vector<int> TakeFresh() { return std::move(fresh_); }
  std::vector<std::string> TakeLeftOut() { return std::move(leftOut_); }
  std::vector<std::size_t> TakeSources() { return std::move(sources_); }

private:
  // Next value of this entry from the hand-over file that the per-day selection lets
  // through; newDone_ once the entry's values are exhausted.
  void ReadNextNew() {
    std::string_view f[4];
    while (newIndex_ < newValues_.size()) {
      SplitDataFields(newValues_[newIndex_++], f);
      const std::string_view key = f[0];
      const std::string_view day = key.substr(0, 8);
      if (day != lastDay_) {
        lastDay_ = day;
        dayCount_ = 0;
      }
      ++dayCount_;
      if (dayCount_ < in_.fromNumber) continue;
      if (in_.valuesPerDay > 0 && dayCount_ > in_.fromNumber + in_.valuesPerDay - 1) continue;
      const std::string_view value = f[2];
      if (value.empty()) continue;
      // The line exactly as the chart will hold it, so that a value taken once is
      // recognised as present in every later run.
      newLine_.clear();
      newLine_.append(value).append(1, '^').append(key).append(1, '^').append(origin_).append(1, '^').append(f[3]);
      if (newLine_.size() > kShortMax) newLine_.resize(kShortMax);
      if (CleaningChanges(newLine_))
        for (char& c : newLine_) c = CleanChar(c);
      newParts_ = SplitParts(newLine_);
      newKey_ = DateTimeKey(newParts_.key);
      ++candidates_;
      return;
    }
    newDone_ = true;
    newLine_.clear();
  }

  void ReadNextOld() {
    if (oldIndex_ >= oldLines_.size()) {
      oldDone_ = true;
      oldLine_ = {};
      return;
    }
    // Trimmed and cut as TrimText does.
    oldLine_ = TrimmedView(oldLines_[oldIndex_++]);
    oldKey_ = DateTimeKey(KeyField(oldLine_));
  }

  // Each side has its own end, so keys of any date are merged in time order and
  // every existing line is written back.
  void Merge() {
    while (!(newDone_ && oldDone_)) {
      int cmp = newDone_ ? -1 : oldDone_ ? +1 : CompareKeys(newKey_, oldKey_);
      if (cmp <= 0) {
        // An existing line of an earlier or the same time goes first.
        PassOld();
        ReadNextOld();
      } else {
        // All existing lines of the new value's time are written: a line among them
        // with the same identity that no other new value matched makes it a duplicate.
        if (!MatchPassed()) {
          if (checkSkips_ && Skipped()) {
            ReadNextNew();
            continue;
          }
          if (skips_.trackSources) sources_.push_back(newIndex_ - 1);
          data_.lines.push_back(data_.Keep(newLine_));
          fresh_.push_back(static_cast<int>(data_.lines.size()));
          ++taken_;
          if (st_.FirstNew == 0) st_.FirstNew = static_cast<int16_t>(ClampInt(oldWritten_ + 1, 0, 32767));
          if (in_.sink) in_.sink->ValueTaken(newLine_);
        } else if (in_.sink) {
          in_.sink->ValueDropped(newLine_);
        }
        ReadNextNew();
      }
    }
  }

  // The current new value is held back or left out (a value left out is kept
  // for the note).
  bool Skipped() {
    if (skips_.held != nullptr && std::binary_search(skips_.held->begin(), skips_.held->end(), newIndex_ - 1))
      return true;
    if (skips_.leftOut != nullptr &&
        skips_.leftOut->Contains(skips_.row, skips_.chart, newParts_.key, newParts_.value)) {
      leftOut_.push_back(newLine_);
      return true;
    }
    return false;
  }

  void PassOld() {
    if (passed_.empty() || passedKey_ != oldKey_) {
      passed_.clear();
      passedKey_ = oldKey_;
    }
    passed_.push_back(data_.lines.size());
    data_.lines.push_back(oldLine_);
    ++oldWritten_;
  }

  bool MatchPassed() {
    if (passed_.empty() || passedKey_ != newKey_) return false;
    auto it = std::find_if(passed_.begin(), passed_.end(),
                           [&](std::size_t i) { return SameIdentity(SplitParts(data_.lines[i]), newParts_); });
    if (it == passed_.end()) return false;
    passed_.erase(it);
    return true;
  }

  const TransferInput& in_;
  TransferState& st_;
  HeldLines& data_;
  std::vector<std::string_view> oldLines_;  // the data lines before the merge
  std::string origin_;
  const std::vector<std::string_view> newValues_;  // this entry's hand-over lines
  std::size_t newIndex_ = 0;

  std::int64_t newKey_ = 0;
  std::string newLine_;
  LineParts newParts_;  // views into newLine_
  bool newDone_ = false;
  std::int64_t oldKey_ = 0;
  std::string_view oldLine_;
  std::size_t oldIndex_ = 0;
  bool oldDone_ = false;
  // The existing lines of the time last passed that no new value matched yet, by
  // their index in the rebuilt section.
  std::int64_t passedKey_ = 0;
  std::vector<std::size_t> passed_;

  std::string lastDay_;
  int dayCount_ = 0;
  int taken_ = 0;
  int candidates_ = 0;
  int oldWritten_ = 0;
  std::vector<int> fresh_;
  MergeSkips skips_;
  bool checkSkips_ = false;
  std::vector<std::string> leftOut_;
  std::vector<std::size_t> sources_;
};

} // namespace

MergedValues MergeNewValues(const TransferInput& input, TransferState& state, HeldLines& data,
                            std::vector<std::string_view> newValues, const MergeSkips& skips) {
  EntryTransfer transfer(input, state, data, std::move(newValues), skips);
  transfer.Run();
  MergedValues merged;
  merged.taken = transfer.Taken();
  merged.candidates = transfer.Candidates();
  merged.fresh = transfer.TakeFresh();
  merged.leftOut = transfer.TakeLeftOut();
  merged.sources = transfer.TakeSources();
  return merged;
}

} // namespace quintrel
