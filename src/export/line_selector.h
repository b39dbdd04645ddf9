#pragma once
// The selection of export lines one after the other, shared by the transfer run
// (SelectRows) and the marks of the export grid (MarkSelection), so both read the
// filter's rules the same way. Internal to the export part.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "export/row_selection.h"

namespace quintrel {

// Told of each line's outcome while a selector works, for the grid's marks; the
// transfer run has none.
class LineObserver {
public:
  virtual ~LineObserver() = default;
  // Line lineNo was read; relevant: the selection term matches it.
  virtual void LineRead(int lineNo, bool relevant) = 0;
  // Entry entry (0-based) takes the line's value; only while no error has been found.
  virtual void Taken(int lineNo, int entry) = 0;
};

// What the entries' conditions need, worked out once per run from the table.
struct EntryConditions {
  // Conditions of many entries usually look at the same column: each such column is
  // read once per line.
  std::vector<int> columns;
  std::vector<int> slot;  // per entry: its column's index in columns, -1 none
  // Contents without "*" must equal the column's text: each slot finds its entries
  // of that kind by the text at once instead of comparing it with every content.
  std::vector<std::unordered_map<std::string, std::vector<int>>> exactEntries;
  // The entries checked one by one: without a condition, or whose content ends in
  // "*" (or is empty, which matches nothing).
  std::vector<int> checkedEach;

  EntryConditions(const TransferTable& table, int entryCount) : slot(static_cast<std::size_t>(entryCount), -1) {
    for (int k = 0; k < entryCount; ++k) {
      const int col = table.entries[static_cast<std::size_t>(k)].conditionColumn;
      if (col < 0) continue;
      auto it = std::find(columns.begin(), columns.end(), col);
      slot[static_cast<std::size_t>(k)] = static_cast<int>(it - columns.begin());
      if (it == columns.end()) columns.push_back(col);
    }
    exactEntries.resize(columns.size());
    for (int k = 0; k < entryCount; ++k) {
      const int s = slot[static_cast<std::size_t>(k)];
      const std::string& content = table.entries[static_cast<std::size_t>(k)].conditionContent;
      if (s < 0 || content.empty() || content.back() == '*') {
        checkedEach.push_back(k);
        continue;
      }
      exactEntries[static_cast<std::size_t>(s)][content].push_back(k);
    }
  }
};

// The selection of lines, one after the other, with everything a line leaves for
// the next: the entries' counts and last times, the first error, the hand-over lines.
// Two of them work side by side on two threads: each has cache lines of its own.
class alignas(64) LineSelector {
public:
  struct EntryState {
    int count = 0;
    std::int64_t first = 0;  // date-time of the first line taken (DateTimeKey)
    std::int64_t last = 0;   // date-time of the last line taken
  };

  LineSelector(const RunParams& params, const TransferTable& table, const EntryConditions& conditions,
               int entryCount)
      : params_(params), table_(table), cond_(conditions), entryCount_(entryCount),
        state_(static_cast<std::size_t>(entryCount)), conditionTexts_(conditions.columns.size()) {
    for (int k = 1; k <= entryCount; ++k) entryNumbers_.push_back(std::to_string(k));
    // Made here, so a selector built for the helper does not grow them there.
    views_.reserve(64);
    takers_.reserve(static_cast<std::size_t>(entryCount));
  }

  // The line numbered lineNo (1-based). Lines after an error are not to be given.
  void Select(std::string_view text, int lineNo);

  bool AnyError() const { return anyError; }
  // Forgets the error found, keeping every entry's state, so the lines after it are
  // judged as if it had been put right (the grid marks every refused line).
  void ClearError();
  // Takes on the state after other, a selector without an error of the lines right
  // after this one's that began afresh; false (and nothing taken) when a line of
  // other broke the time order of an entry across the two, which only a selection
  // from here finds.
  bool Continue(LineSelector& other);
  // As freshly made, keeping the memory of its buffers, for the next lines.
  void Restart();

  std::string handOver;  // hand-over lines not yet written, each ending in CR LF
  int written = 0;
  bool numberError = false, dateError = false, sequenceError = false, anyError = false;
  int errorLine = 0, errorField = 0;
  std::string sourceFileName;  // found in the source-file field; empty when not
  LineObserver* observer = nullptr;

private:
  const RunParams& params_;
  const TransferTable& table_;
  const EntryConditions& cond_;
  const int entryCount_;
  std::vector<EntryState> state_;
  std::vector<std::string> entryNumbers_;
  std::vector<std::string> conditionTexts_;
  std::vector<int> takers_;  // the entries of a line that meet their condition, ascending
  // The fields of a line: views into it, or into fields_ for a line with quotes or
  // day numbers, whose buffers keep their memory.
  std::vector<std::string_view> views_;
  std::vector<std::string> fields_;
  // Fields that cleaning changes, cleaned (CleanField).
  std::string term_, dateField_, timeField_, remark_, v_;
  // Lines of one sample share their date and time: each pair is read once.
  bool seenDateTime_ = false;
  std::string lastDateField_, lastTimeField_, lastCurrent_;
  std::int64_t lastKey_ = 0;
};

// The message a run ends with for the selector's error, as the user sees it ("\r"
// breaks its lines); empty without an error.
std::string SelectionErrorText(const LineSelector& selector);

} // namespace quintrel
