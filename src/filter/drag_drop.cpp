/*
 * Keeps the drag state in the EditorModel: BeginDrag records a column (header cell) or trimmed
 * text (data cell), AcceptsDrop checks that kind against the target, and Drop applies it and
 * clears the state. After a column drop, Drop and the three change handlers bring the held
 * dateColumn, timeColumn and timeField in step with the list indexes and tell the caller whether
 * the export grid must follow.
 */
#include "filter/drag_drop.h"

#include "core/date_time.h"
#include "core/text_util.h"

namespace quintrel {

namespace {

// Null for targets that are not lists; Drop calls it only after AcceptsDrop has confirmed a list
// target.
ComboList* ListOf(EditorModel& form, DropTarget target) {
  switch (target) {
    case dropSBG: return &form.CBxSBG;
    case dropDatum: return &form.CBxDatum;
    case dropZeit: return &form.CBxZeit;
    case dropBem: return &form.CBxBem;
    case dropWert: return &form.CBxWert;
    case dropBed: return &form.CBxBed;
    default: return nullptr;
  }
}

std::string* FieldOf(EditorModel& form, DropTarget target) {
  switch (target) {
    case dropESBG: return &form.ESBG;
    case dropEBed: return &form.EBed;
    default: return nullptr;
  }
}

// Relies on the list targets lying from dropSBG to dropBed in the enum.
bool IsListTarget(DropTarget target) { return target >= dropSBG && target <= dropBed; }
bool IsFieldTarget(DropTarget target) { return target == dropESBG || target == dropEBed; }

} // namespace

bool BeginDrag(EditorModel& form, int col, int row, const std::string& cellText) {
  // Column 0 holds row numbers and cannot be dragged.
  if (col < 1 || row < 0) return false;
  if (row == 0) {
    form.DragKind = dragColumn;
    // Grid column col shows field col - 1; the header of grid column 3 drags field 2.
    form.DragColumn = col - 1;
    form.DragText.clear();
  } else {
    form.DragKind = dragText;
    form.DragColumn = 0;
    form.DragText = TrimText(cellText, kTrimBoth);
  }
  return true;
}

bool AcceptsDrop(const EditorModel& form, DropTarget target) {
  if (IsListTarget(target)) return form.DragKind == dragColumn;
  if (IsFieldTarget(target)) return form.DragKind == dragText;
  return false;
}

void CancelDrag(EditorModel& form) {
  form.DragKind = dragNothing;
  form.DragColumn = 0;
  form.DragText.clear();
}

DropEffect Drop(EditorModel& form, DropTarget target) {
  if (!AcceptsDrop(form, target)) {
    CancelDrag(form);
    return DropEffect::None;
  }
  if (IsFieldTarget(target)) {
    *FieldOf(form, target) = form.DragText;
    CancelDrag(form);
    return DropEffect::Taken;
  }
  ListOf(form, target)->SelectColumn(form.DragColumn);
  CancelDrag(form);

  // The export grid shows dates and times as the assignment says; keep the held
  // values in step with the lists (both, so that neither can lag behind).
  bool changed = false;
  // Both values are compared after any column drop, since the drop may have gone to either list.
  if (form.CBxDatum.index != form.dateColumn) {
    form.dateColumn = form.CBxDatum.index;
    changed = true;
  }
  if (form.CBxZeit.index != form.timeColumn) {
    form.timeColumn = form.CBxZeit.index;
    // timeField is kept one below timeColumn, as TimeColumnChanged also does.
    form.timeField = form.timeColumn - 1;
    changed = true;
  }
  return changed ? DropEffect::DateOrTime : DropEffect::Taken;
}

bool DateFormatChanged(EditorModel& form) {
  const int old = form.dateFormat;
  // A list with no choice (index below 0) counts as format 0.
  const int now = form.CBxDFormat.index < 0 ? 0 : form.CBxDFormat.index;
  form.dateFormat = now;
  // Only a change into or out of the day-number format makes the grid read again.
  return now != old && (old == dfDayNumber || now == dfDayNumber);
}

bool DateColumnChanged(EditorModel& form) {
  form.dateColumn = form.CBxDatum.index < 0 ? 0 : form.CBxDatum.index;
  // The column is taken over in any case; the grid follows only in the day-number format.
  return form.dateFormat == dfDayNumber;
}

bool TimeColumnChanged(EditorModel& form) {
  form.timeColumn = form.CBxZeit.index < 0 ? 0 : form.CBxZeit.index;
  form.timeField = form.timeColumn - 1;
  return form.dateFormat == dfDayNumber;
}

} // namespace quintrel
