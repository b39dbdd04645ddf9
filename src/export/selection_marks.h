#pragma once
// What a transfer run would make of the lines shown in the export grid: the lines
// the selection term takes or passes over, the values that go to the charts, the
// lines a run would refuse with its message, and the columns the filter reads.
// Worked out by the run's own line selection, so the grid shows what a run does.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "export/row_selection.h"

namespace quintrel {

class ExportTable;

enum class LineMark : std::uint8_t {
  None,        // not read, or no filter to judge it by
  PassedOver,  // the selection term does not match
  NoEntry,     // the term matches, but no entry of the transfer list takes a value
  Taken,       // values of the line go to charts
  Refused      // a run would stop here with its message
};

// What a column is to the filter (bits; a column may have several).
enum ColumnRole : unsigned {
  crTerm = 1,
  crDate = 2,
  crTime = 4,
  crRemark = 8,
  crSource = 16,
  crCondition = 32,
  crValue = 64
};

// How a cell is shown, from its line and its column.
enum class CellMark : std::uint8_t {
  None,
  PassedOver,
  NoEntry,
  Taken,       // a line that goes to the charts, a cell that is not one of its values
  TakenValue,  // a value that goes to a chart
  Refused,     // a refused line
  RefusedCell  // the cell the refusal is about
};

struct LineMarks {
  LineMark mark = LineMark::None;
  // The values taken: (field, entry number 1..50), in the order of the entries,
  // as the hand-over file lists them.
  std::vector<std::pair<int, int>> taken;
  std::vector<int> refusedFields;  // the fields the refusal is about
  std::string message;             // the run's message, "\r" between its lines
};

class SelectionMarks {
public:
  // No marks: nothing shown.
  bool Empty() const { return lines_.empty(); }
  // Line lineNo (1-based, grid row); a line without marks when out of range.
  const LineMarks& Line(int lineNo) const;
  unsigned Roles(int field) const;
  CellMark MarkOf(int field, int lineNo) const;
  // Lines refused, the first of them the one a run stops at.
  const std::vector<int>& RefusedLines() const { return refused_; }

  // Tips, Windows-1252, "\n" between lines; empty when there is nothing to say.
  std::string LineTip(int lineNo) const;
  std::string CellTip(int field, int lineNo) const;
  std::string ColumnTip(int field) const;
  // One line for beside the legend: how many lines give values, and where a run
  // would stop.
  std::string Summary() const;

private:
  friend SelectionMarks MarkSelection(const RunParams&, const TransferTable&, const ExportTable&,
                                      const std::vector<std::string>&);
  std::vector<LineMarks> lines_;  // line r is lines_[r]; lines_[0] unused
  std::vector<unsigned> roles_;   // per field
  std::vector<std::vector<int>> valueEntries_;      // per field: entries whose value it is
  std::vector<std::vector<int>> conditionEntries_;  // per field: entries whose condition reads it
  std::vector<std::string> entryCharts_;            // per entry (index k - 1)
  std::vector<int> refused_;
  int sourceLine_ = 0;
  int sourceField_ = -1;
};

// The marks of the grid's lines for a run with params and table: each line is
// judged by the run's selection in turn. Unlike a run, the lines after a refused
// one are judged on, as if it had been put right, so every faulty line shows.
// entryCharts: what the column tips name for each entry (its chart).
SelectionMarks MarkSelection(const RunParams& params, const TransferTable& table, const ExportTable& grid,
                             const std::vector<std::string>& entryCharts);

} // namespace quintrel
