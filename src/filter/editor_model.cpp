/*
 * Sets up the editor's drop-down lists and transfer-list grid, and provides the list and grid
 * operations the rest of the editor relies on. ComboList keeps its index clamped into its items,
 * and StringGrid stores its cells row by row and ignores access out of range. The constructor
 * fills each list with column names or numbers, puts "keine" or two blanks first where offset 1
 * applies, then sizes FSG and writes its headers and row numbers. EntryCount reads the grid back
 * to count the entries that follow one another from row 1.
 */
#include "filter/editor_model.h"

#include <algorithm>

#include "core/cp1252.h"
#include "core/date_time.h"
#include "core/text_util.h"
#include "export/export_table.h"

namespace quintrel {

namespace {

// Entry k-1 names export column k, so a list index equals the 0-based column.
void AddColumnNames(ComboList& list) {
  for (int n = 1; n <= kMaxExportColumn; ++n) list.items.push_back(ColumnLetters(n));
}

// Appends from..to inclusive as decimal text; adds nothing when from > to.
void AddNumbers(ComboList& list, int from, int to) {
  for (int n = from; n <= to; ++n) list.items.push_back(std::to_string(n));
}

} // namespace

std::string ComboList::Text() const {
  // An index of -1 or one past the end gives empty text instead of reading outside items.
  if (index < 0 || index >= Count()) return {};
  return items[static_cast<std::size_t>(index)];
}

void ComboList::Select(int i) {
  if (items.empty()) {
    index = -1;
    return;
  }
  // Select(150) on a 99-entry list picks 98; Select(-5) picks 0.
  index = std::clamp(i, 0, Count() - 1);
}

void StringGrid::Resize(int cols, int rows) {
  colCount = std::max(cols, 0);
  rowCount = std::max(rows, 0);
  // assign empties every cell, the headers included, so callers must rewrite them after a resize.
  cells_.assign(static_cast<std::size_t>(colCount) * static_cast<std::size_t>(rowCount), std::string());
}

const std::string& StringGrid::Cell(int c, int r) const {
  // Static, so the reference returned for an out-of-range read stays valid after the call.
  static const std::string empty;
  if (c < 0 || r < 0 || c >= colCount || r >= rowCount) return empty;
  // Row-major: with 4 columns, cell (2,3) sits at 3*4+2 = 14.
  return cells_[static_cast<std::size_t>(r) * static_cast<std::size_t>(colCount) + static_cast<std::size_t>(c)];
}

void StringGrid::SetCell(int c, int r, const std::string& text) {
  if (c < 0 || r < 0 || c >= colCount || r >= rowCount) return;
  cells_[static_cast<std::size_t>(r) * static_cast<std::size_t>(colCount) + static_cast<std::size_t>(c)] = text;
}

void StringGrid::ClearBody() {
  for (int r = fixedRows; r < rowCount; ++r)
    for (int c = fixedCols; c < colCount; ++c) SetCell(c, r, std::string());
}

const std::vector<std::string>& DateFormatNames() {
  // Built once, on the first call; entry f is the name of format f.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list;
    for (int f = 0; f < kDateFormatCount; ++f) list.push_back(DateFormatText(f));
    return list;
  }();
  return names;
}

const std::vector<std::string>& DateFormatHints() {
  static const std::vector<std::string> hints = [] {
    // Sized to the format count, so formats without a hint keep an empty string.
    std::vector<std::string> list(kDateFormatCount);
    auto digits = [](const char* order, const char* examples) {
      return Ansi(std::string("Auch mit Trennzeichen - / . zwischen ") + order + ", z. B. " + examples +
                  "; Datum und Uhrzeit in einem Feld auch mit „T“ verbunden (ISO 8601)");
    };
    list[dfPackedDMY] = digits("Tag, Monat und Jahr", "05.03.2024 oder 5/3/24");
    list[dfPackedYMD] = digits("Jahr, Monat und Tag", "2024-03-05 oder 24/3/5");
    list[dfPackedMDY] = digits("Monat, Tag und Jahr", "03-05-2024 oder 3/5/24");
    return list;
  }();
  return hints;
}

EditorModel::EditorModel() {
  const std::string keine = "keine";
  const std::string twoBlanks = "  ";

  CBxDFormat.items = DateFormatNames();
  CBxDFormat.hints = DateFormatHints();
  CBxDFormat.index = 0;
  AddNumbers(CBxabNr, 1, 99);
  CBxabNr.index = 0;
  CBxnpd.items.push_back("alle");
  AddNumbers(CBxnpd, 1, 99);
  CBxnpd.index = 0;

  AddColumnNames(CBxSBG);
  CBxSBG.index = 0;
  AddColumnNames(CBxDatum);
  // Index 1 is "B"; CBxZeit index 3 below, after "keine", is "C", and CBxWert index 3 is "D".
  CBxDatum.index = 1;
  CBxZeit.items.push_back(keine);
  CBxZeit.offset = 1;
  AddColumnNames(CBxZeit);
  CBxZeit.index = 3;
  CBxBem.items.push_back(keine);
  CBxBem.offset = 1;
  AddColumnNames(CBxBem);
  CBxBem.index = 0;
  CBxOFS.items.push_back(twoBlanks);
  CBxOFS.offset = 1;
  AddColumnNames(CBxOFS);
  CBxOFS.index = 0;
  CBxOFZ.items.push_back(twoBlanks);
  AddNumbers(CBxOFZ, 1, 99);
  CBxOFZ.index = 0;

  AddColumnNames(CBxWert);
  CBxWert.index = 3;
  CBxBed.items.push_back(keine);
  CBxBed.offset = 1;
  AddColumnNames(CBxBed);
  CBxBed.index = 0;

  EdSPC = ",";

  FSG.Resize(kFsgCols, kFsgRows);
  FSG.SetCell(fsgValue, 0, "Spalte");
  FSG.SetCell(fsgCondition, 0, "Bedingung [Spalte:Inhalt]");
  FSG.SetCell(fsgChart, 0, " ---> Kontrollkarte");
  // Writes the labels "1." to "50." into column 0; FindDuplicateChart trims them for its message.
  for (int r = 1; r < kFsgRows; ++r) FSG.SetCell(fsgNumber, r, PadText(std::to_string(r) + ".", 4, kTrimEnd));
}

int EditorModel::EntryCount() const {
  int n = 0;
  while (n + 1 < FSG.rowCount && !TrimText(ValueCell(n + 1), kTrimBoth).empty()) ++n;
  return n;
}

} // namespace quintrel
