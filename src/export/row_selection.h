#pragma once
// Selecting the lines and values of an export file for a transfer run: the
// transfer table taken from the filter's transfer list, the run parameters, and
// SelectRows, which checks dates, time order and numbers and writes one line per
// value into the hand-over file ("date-time^entry^value^remark").
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quintrel {

class TExportRFile;

// Entries a transfer list holds.
constexpr int kMaxTransferEntries = 50;
// Longest condition content.
constexpr std::size_t kConditionMax = 250;

// Settings of one run, taken from the filter just before it. Columns are 0-based
// field indexes (column "A" is 0): for the lists that begin with "keine" or a blank
// (time, remark, source-file column) that is the selected entry - 1.
struct RunParams {
  std::string exportFile;     // the current export file
  std::string handOverFile;   // the temporary ".tfl" file of this program
  char separator = ',';
  int16_t termColumn = 0;     // column of the selection term
  std::string selectionTerm;  // used as stored (upper case, trimmed); may end in "*"
  int16_t dateColumn = 1;
  int16_t timeColumn = -1;    // -1 none; may equal dateColumn (date and time in one field)
  int16_t remarkColumn = -1;  // -1 none
  int dateFormat = 0;         // 0..9, see DateFormat
  int16_t sourceColumn = -1;  // field that may hold the source-file name, -1 none
  int16_t sourceLine = 0;     // its line number (1-based), 0 none
  int valuesPerDay = 0;       // 0 = all; applied by the transfer
  int fromNumber = 1;         // 1..99; applied by the transfer
};

// One transfer-list entry as the run needs it; its chart stays in the list.
struct TransferRow {
  int16_t valueColumn = 0;
  int16_t conditionColumn = -1;  // -1: no condition
  std::string conditionContent;  // at most 250 characters, may end in "*"
};

// Entries 1..Count() in transfer-list order (entry k is entries[k - 1]).
struct TransferTable {
  std::vector<TransferRow> entries;
  int Count() const { return static_cast<int>(entries.size()); }
};

// Whether text matches pattern: an empty pattern matches nothing; a pattern ending
// in "*" is a prefix ("*" alone matches everything); otherwise equal byte for byte.
bool MatchTerm(std::string_view text, std::string_view pattern);

// Reads cell (col, row) of the transfer-list grid: column 1 value column, 2 condition.
using GridCellReader = std::function<std::string(int col, int row)>;

// Builds the transfer table from the rows 1..min(rowCount - 1, 50) of the
// transfer-list grid, up to the first row whose value cell is blank.
TransferTable LoadTransferList(int rowCount, const GridCellReader& cell);

// The same for any grid with rowCount and Cell(col, row), e.g. the editor's FSG.
template <class Grid>
TransferTable LoadTransferList(const Grid& grid) {
  return LoadTransferList(grid.rowCount, [&grid](int c, int r) { return std::string(grid.Cell(c, r)); });
}

// Reads the export file again and writes the hand-over file. True when at least one
// value was handed over and every check passed; false after an error message
// (number, date/time, time order, nothing to transfer) or when a file could not be
// read or written (the file objects have reported it). sourceFileName receives the
// export file name, or the name found in the source-file field.
// open: the export file already opened exclusively by the caller (the batch reads
// it for the grid first); read from its first line, and closed here.
// written: when given, receives the hand-over file's bytes if they were written in
// one piece (else it is left empty), so the transfer need not read them back.
// sha256: when given, receives the SHA-256 of the export file's bytes as read (an
// open file gives it only when it was asked for before it was opened).
bool SelectRows(const RunParams& params, const TransferTable& table, std::string& sourceFileName,
                TExportRFile* open = nullptr, std::string* written = nullptr, std::string* sha256 = nullptr);

// File-name part of a source-file name as the chart's origin field shows it: the
// text after the last "\", "/" or ":", with carets turned into blanks and control
// and print-markup characters into ".".
std::string SourceFilePart(std::string_view name);

} // namespace quintrel
