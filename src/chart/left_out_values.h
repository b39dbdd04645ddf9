#pragma once
// The values a user chose to leave out of a run (in the preview): each named by the
// transfer-list row of its entry, the entry's chart and the value's date-time and
// value text as the merge sees them. The run only reads the set, also on the helper
// thread that works out entries read ahead.
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

namespace quintrel {

class LeftOutValues {
public:
  void Add(int row, std::string_view chart, std::string_view dateTime, std::string_view value);
  bool Empty() const { return keys_.empty(); }
  std::size_t Size() const { return keys_.size(); }
  // Any value of the entry in row is left out (the merge asks this once per entry).
  bool HasRow(int row) const { return rows_.count(row) > 0; }
  // Texts are compared with their blanks at both ends cut.
  bool Contains(int row, std::string_view chart, std::string_view dateTime, std::string_view value) const;

private:
  using Key = std::tuple<int, std::string, std::string, std::string>;
  std::set<Key, std::less<>> keys_;
  std::set<int> rows_;
};

// "Wert 2500 vom 05.03.24 08:05": a value as the log's notes name it, the value as the
// export gave it, dateTime the canonical date-time text of its data line.
std::string ValueName(std::string_view value, const std::string& dateTime);
// The same for a data line as the chart holds it (value ^ date-time ^ ...).
std::string ValueNameOfLine(std::string_view line);

// The notes below an entry for a value left out and a value held back as out of
// control (finding: the finding's sentence, "Wert … vom …: … – außer Kontrolle").
std::string LeftOutNote(const std::string& valueName);
std::string HeldNote(const std::string& finding);

} // namespace quintrel
