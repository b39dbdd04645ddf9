#pragma once
// The filter editor of the main window as a plain structure: every field the user
// edits, the transfer-list grid and the entry-editing state. The desktop window binds
// its controls to these fields; the logic (filter file, editing rules, print-out,
// run parameters) reads and writes only this structure. All texts are Windows-1252.
#include <string>
#include <vector>

namespace quintrel {

// A drop-down list: its entries and the selected entry (-1 = none).
// offset: the entry that shows export column n (0-based) is n + offset; 1 for the
// lists that begin with "keine", 0 for the others.
struct ComboList {
  std::vector<std::string> items;
  int index = -1;
  int offset = 0;
  // Help text shown beside an entry (same order as items; may be shorter or empty).
  std::vector<std::string> hints;

  int Count() const { return static_cast<int>(items.size()); }
  // Text of the selected entry; empty when none is selected.
  std::string Text() const;
  // Selects entry i, limited to 0..Count()-1 (-1 when the list is empty).
  void Select(int i);
  // Selects the entry of export column `column` (0-based): column + offset, limited.
  void SelectColumn(int column) { Select(column + offset); }
};

// A string grid with one fixed header row and one fixed row-number column.
// Cells are addressed (col, row) like the grids of the window system.
struct StringGrid {
  int colCount = 0;
  int rowCount = 0;
  int fixedCols = 1;
  int fixedRows = 1;
  int row = 1;     // selected row
  int col = 1;     // selected column
  int topRow = 1;  // first scrolled (non-fixed) row shown at the top

  StringGrid() = default;
  StringGrid(int cols, int rows) { Resize(cols, rows); }
  void Resize(int cols, int rows);

  // Out-of-range reads give an empty text; out-of-range writes are ignored.
  const std::string& Cell(int c, int r) const;
  void SetCell(int c, int r, const std::string& text);

  // Empties every cell outside the fixed rows and columns.
  void ClearBody();

private:
  std::vector<std::string> cells_;  // row-major, rowCount * colCount
};

// Columns of the transfer-list grid FSG.
enum FsgColumn : int { fsgNumber = 0, fsgValue = 1, fsgCondition = 2, fsgChart = 3 };
constexpr int kFsgRows = 51;      // header + 50 entries
constexpr int kFsgCols = 4;
constexpr int kMaxEntries = 50;

// Notebook pages of NBFil.
enum FilterPage : int { pageFilAZo = 0, pageFilWZo = 1 };

// What is being dragged from the export grid.
enum DragKindValue : int { dragNothing = 0, dragColumn = 1, dragText = 2 };

struct EditorModel {
  // Builds the editor as it stands after the first paint: all lists filled
  // (column names, numbers, date formats), the grid headers and row numbers set,
  // nothing selected beyond the initial choices, separator field ",".
  EditorModel();

  // --- Notebook NBFil ---
  int page = pageFilAZo;

  // --- Page "FilAZo": general settings ---
  std::string EFiBez;   // "Filterbezeichnung : "
  std::string ESBG;     // "Auswahlbegriff :" selection term (capitals as typed)
  std::string EdSPC;    // "Trennzeichen" separator field
  ComboList CBxDFormat; // "Datumformat : " the ten formats, entry 0..9
  ComboList CBxabNr;    // "ab lfd. Nr. : " "1".."99", entry 0..98
  ComboList CBxnpd;     // "Werte pro Tag : " "alle", "1".."99"

  // --- Group " Spaltenzuordnung " ---
  ComboList CBxSBG;     // selection-term column: column names, entry 0 = A
  ComboList CBxDatum;   // date column: column names, entry 0 = A
  ComboList CBxZeit;    // time column: "keine" + column names (offset 1)
  ComboList CBxBem;     // remark column: "keine" + column names (offset 1)
  ComboList CBxOFS;     // source-file-name column: "  " + column names (offset 1)
  ComboList CBxOFZ;     // source-file-name line: "  " + "1".."99"

  // --- Page "FilWZo": group " Wertzuordnung " (one entry being edited) ---
  ComboList CBxWert;    // value column: column names, entry 0 = A
  ComboList CBxBed;     // condition column: "keine" + column names (offset 1)
  std::string EBed;     // condition content (capitals as typed)
  std::string EChartFile; // "Kontrollkarte : " (read-only)
  std::string EChartBez;  // "Kartentitel : " (read-only)

  // --- Transfer list "Übertragungsliste :" ---
  // 4 columns x 51 rows; row 0 header, rows 1..50 entries; column 0 the row
  // numbers, 1 "Spalte", 2 "Bedingung [Spalte:Inhalt]", 3 " ---> Kontrollkarte".
  StringGrid FSG;

  // --- Entry-editing state ---
  bool EntryEditing = false;
  int EditRow = -1;          // row being edited, -1 for a new entry
  int DragKind = dragNothing;
  int DragColumn = 0;        // 0-based
  std::string DragText;

  // --- Values kept ready for reading and selecting export lines ---
  // Set by FilterToForm and by changes of the date format / date / time column.
  char separator = ',';
  int dateFormat = 0;        // 0..9
  int dateColumn = 0;        // 0-based
  int timeColumn = 0;        // as entered: 0 = none, else column number
  int timeField = -1;        // 0-based field index = timeColumn - 1

  // File name the window caption shows (empty for a new filter).
  std::string captionFile;

  // Transfer-list helpers (rows 1..50).
  std::string ValueCell(int row) const { return FSG.Cell(fsgValue, row); }
  std::string ConditionCell(int row) const { return FSG.Cell(fsgCondition, row); }
  std::string ChartCell(int row) const { return FSG.Cell(fsgChart, row); }
  // Number of entries: rows from 1 on up to the first whose value cell is blank.
  int EntryCount() const;
  // Empties the entry rows of the transfer list (numbers and header stay).
  void ClearTransferList() { FSG.ClearBody(); }
};

// The ten date formats of CBxDFormat, in list order.
const std::vector<std::string>& DateFormatNames();
// Help texts beside the date formats (Windows-1252): the digit formats say that
// separators and an ISO "T" are accepted; the others have none.
const std::vector<std::string>& DateFormatHints();

} // namespace quintrel
