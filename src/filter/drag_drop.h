#pragma once
// Dragging from the export grid onto the filter editor: a column header drags the
// column (onto the column lists), a data cell drags its text (onto the selection
// term and the condition content).
#include "filter/editor_model.h"

namespace quintrel {

// Pixels the mouse must move after the press before a drag begins.
inline constexpr int kDragThreshold = 2;

// The editor fields that take a drop.
enum DropTarget : int {
  dropSBG,    // CBxSBG   selection-term column list
  dropDatum,  // CBxDatum date column list
  dropZeit,   // CBxZeit  time column list
  dropBem,    // CBxBem   remark column list
  dropWert,   // CBxWert  value column list
  dropBed,    // CBxBed   condition column list
  dropESBG,   // ESBG     selection-term field
  dropEBed,   // EBed     condition content field
};

// A mouse press on cell (col, row) of the export grid (column 0 holds the row
// numbers, row 0 the headers). A header cell starts a column drag, a data cell a
// text drag (the cell's text trimmed). False (nothing dragged) on the row-number
// column. cellText is the text of the pressed cell.
bool BeginDrag(EditorModel& form, int col, int row, const std::string& cellText);

// Whether the target takes what is being dragged.
bool AcceptsDrop(const EditorModel& form, DropTarget target);

// What a drop did to the date/time assignment.
enum class DropEffect {
  None,           // refused, or nothing that bears on the export grid
  Taken,          // the field changed; the export grid is unaffected
  DateOrTime,     // the date or time column was taken over: the export grid follows it
};

// Drops what is being dragged on target (a refused drop changes nothing but
// still ends the drag). The drag state is cleared afterwards.
DropEffect Drop(EditorModel& form, DropTarget target);

// A drag that ended without a drop.
void CancelDrag(EditorModel& form);

// The reaction to a hand-made choice in the date format, date column or time
// column list (the list's index is already set). Each takes the choice over and
// returns true when an export grid on screen must be read again to follow it.
bool DateFormatChanged(EditorModel& form);
bool DateColumnChanged(EditorModel& form);
bool TimeColumnChanged(EditorModel& form);

} // namespace quintrel
