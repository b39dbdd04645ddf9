/*
 * Edits a StringGrid's rows in place by rewriting cell texts, so rowCount never changes and the
 * fixed header rows are never touched. Each helper starts its column loop at FirstCol, which in
 * mode 0 skips the fixed columns. The two move operations also move the selection (grid.row) with
 * the content.
 */
#include "filter/grid_ops.h"

#include <utility>

#include "core/text_util.h"

namespace quintrel {

namespace {

// Mode 0 keeps the row-number column(s) out of every scan, copy and exchange.
int FirstCol(const StringGrid& grid, int mode) { return mode == 0 ? grid.fixedCols : 0; }

void SwapRows(StringGrid& grid, int mode, int a, int b) {
  for (int c = FirstCol(grid, mode); c < grid.colCount; ++c) {
    std::string t = grid.Cell(c, a);
    grid.SetCell(c, a, grid.Cell(c, b));
    grid.SetCell(c, b, t);
  }
}

void EmptyRow(StringGrid& grid, int mode, int r) {
  for (int c = FirstCol(grid, mode); c < grid.colCount; ++c) grid.SetCell(c, r, std::string());
}

} // namespace

// Scans from the bottom, so the first row found with any nonblank cell is the answer.
// Whitespace-only cells count as blank. With fixedRows 1 and every cell empty the result is 0.
int LastUsedRow(const StringGrid& grid, int mode) {
  for (int r = grid.rowCount - 1; r >= grid.fixedRows; --r)
    for (int c = FirstCol(grid, mode); c < grid.colCount; ++c)
      if (!TrimText(grid.Cell(c, r), kTrimBoth).empty()) return r;
  return grid.fixedRows - 1;
}

bool MoveRowUp(StringGrid& grid, int mode) {
  const int r = grid.row;
  // The first data row has no data row above it to exchange with.
  if (r <= grid.fixedRows || r >= grid.rowCount) return false;
  SwapRows(grid, mode, r, r - 1);
  grid.row = r - 1;
  return true;
}

bool MoveRowDown(StringGrid& grid, int mode) {
  const int r = grid.row;
  // The last row has no row below it. With rowCount 5 and fixedRows 1, only rows 1..3 can move
  // down.
  if (r < grid.fixedRows || r >= grid.rowCount - 1) return false;
  SwapRows(grid, mode, r, r + 1);
  grid.row = r + 1;
  return true;
}

void DeleteRow(StringGrid& grid, int mode) {
  const int r0 = grid.row;
  if (r0 < grid.fixedRows || r0 >= grid.rowCount) return;
  // Copies top-down, so each row r+1 is read before it is overwritten.
  for (int r = r0; r < grid.rowCount - 1; ++r)
    for (int c = FirstCol(grid, mode); c < grid.colCount; ++c) grid.SetCell(c, r, grid.Cell(c, r + 1));
  EmptyRow(grid, mode, grid.rowCount - 1);
}

void ClearGrid(StringGrid& grid, int mode) {
  for (int r = grid.fixedRows; r < grid.rowCount; ++r) EmptyRow(grid, mode, r);
}

} // namespace quintrel
