#pragma once
// Reading a delimited export file: splitting a line into fields, cleaning a field,
// column designations "A".."ZZ", day-number dates, and the export grid the main
// window shows under the filter.
//
// Field indexes are 0-based (column "A" is field 0); column numbers are 1-based.
// Texts are Windows-1252.
#include <string>
#include <string_view>
#include <vector>

namespace quintrel {

class TExportRFile;

// Largest export column ("ZZ").
constexpr int kMaxExportColumn = 702;

// The export file as the main window's grid shows it: row 0 holds the column
// headers, column 0 the row numbers, cell (c, r) field c - 1 of line r.
class ExportTable {
public:
  static constexpr int kColCount = kMaxExportColumn + 1;  // row numbers + A..ZZ
  static constexpr int kShownLines = 299;                 // rows 1..299
  static constexpr int kMarkerRow = kShownLines + 1;      // "............" when reached
  static constexpr int kMaxRows = kMarkerRow + 1;         // header + lines + marker

  // One row (the header), headers set up.
  ExportTable();

  int ColCount() const { return kColCount; }
  int RowCount() const { return static_cast<int>(rows_.size()); }
  // Rows beyond the new count lose their cells; at least the header row stays.
  void SetRowCount(int rows);

  // Out-of-range reads give the empty text; out-of-range writes are ignored.
  const std::string& Cell(int col, int row) const;
  void SetCell(int col, int row, std::string text);

  // Empties every cell of rows 1 and on (the header row stays), and the lines.
  void ClearRows();

  // The lines read, as the file holds them (line r shown in row r), for the
  // selection to judge them as a run would; empty for a row not read.
  int LineCount() const { return static_cast<int>(lines_.size()); }
  std::string_view Line(int row) const;
  void AddLine(std::string_view text) { lines_.emplace_back(text); }
  // Row 0: eight blanks followed by the column letters, for columns 1..702.
  void SetupHeaders();

private:
  // Rows grow only as far as their last written cell.
  std::vector<std::vector<std::string>> rows_;
  std::vector<std::string> lines_;  // line r is lines_[r - 1]
};

// "A".."Z" for 1..26, "AA".."ZZ" for 27..702 (no leading blank); n is limited to 1..702.
std::string ColumnLetters(int n);

// A two-character designation (" C", "AB") as column number 1..702; any other
// length counts as " A".
int ColumnNumber(std::string_view designation);

// Splits one line of an export file into fields (list cleared first). A field may
// start with a double quote: up to the closing quote separators are ordinary and
// two quotes stand for one. Fields are cut to 255 characters and trimmed. Runs of
// separators give empty fields; a separator at the end of the line gives no last
// empty field; an empty line gives no field.
void SplitFields(std::string_view line, std::vector<std::string>& fields, char separator);
// The same as views into the line, for a line without any double quote (a row
// selection splits every line of an export); false, with nothing split, for one
// with a quote.
bool SplitPlainFields(std::string_view line, std::vector<std::string_view>& fields, char separator);

// Field `index` cleaned for use: carets become blanks, control and print-markup
// characters ".", trimmed. Empty when index < 0 or index > last.
std::string FieldAt(const std::vector<std::string>& fields, int index, int last);
// The same into out, whose memory a loop over many lines keeps.
void FieldInto(std::string& out, const std::vector<std::string>& fields, int index, int last);
void FieldInto(std::string& out, const std::vector<std::string_view>& fields, int index, int last);
// The same without a copy where cleaning changes no character: a view into the
// field, else into scratch, which then holds the cleaned field.
std::string_view CleanField(const std::vector<std::string_view>& fields, int index, int last, std::string& scratch);

// True when cleaning changes a character of line other than the separator: else the
// fields SplitPlainFields gives are already clean (CleanField gives them as they are).
bool CleaningChangesLine(std::string_view line, char separator);

// Only with the day-number date format: the date field (and the time field) of a
// line become readable texts - "1.1.2024 18:00" when date and time share a column,
// else "1.1.2024" and "18:00". Fields that are no number stay as they are.
// dateColumn/timeColumn are field indexes (timeColumn -1 = none).
void ConvertDayNumbers(std::vector<std::string>& fields, int last, int dateFormat,
                       int dateColumn, int timeColumn);

// Reads the export file into the grid (at most 299 lines, then the marker row).
// dateColumn/timeColumn are field indexes (timeColumn -1 = none); they matter only
// for the day-number format. False after an error message: the file's own when it
// cannot be opened, "Datei ist leer!" for an empty one, "Datei enthält zu wenig Spalten! ..." when no line
// has two fields (the grid then still shows what was read).
bool ReadExportFile(ExportTable& grid, const std::string& fileName, char separator,
                    int dateFormat, int dateColumn, int timeColumn);
// The same from a reader the caller has opened (and keeps open, for the selection
// to read the same text after a Rewind).
bool ReadExportGrid(ExportTable& grid, TExportRFile& reader, char separator, int dateFormat, int dateColumn,
                    int timeColumn);

} // namespace quintrel
