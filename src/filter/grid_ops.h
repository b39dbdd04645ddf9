#pragma once
// Row operations on a string grid; the fixed header row(s) and, with mode 0, the
// fixed row-number column(s) are never scanned, copied or exchanged.
#include "filter/editor_model.h"

namespace quintrel {

// The last row (from the bottom up to the first non-fixed row) with a cell that
// is not blank outside the fixed columns; fixedRows - 1 when there is none.
int LastUsedRow(const StringGrid& grid, int mode);
// Exchanges the selected row with the one above and selects it; false at the top.
bool MoveRowUp(StringGrid& grid, int mode);
// Exchanges the selected row with the one below and selects it; false at the bottom.
bool MoveRowDown(StringGrid& grid, int mode);
// Moves every row below the selected one up by one; the last row becomes empty.
void DeleteRow(StringGrid& grid, int mode);
// Empties all non-fixed rows.
void ClearGrid(StringGrid& grid, int mode);

} // namespace quintrel
