#pragma once
// Editing one transfer-list entry on the editor's second page: opening it, choosing
// its chart, taking it into the list or abandoning it; deleting and moving entries.
// Refusals beep or show their message; the list changes only when a command succeeds.
#include <cstdint>
#include <functional>
#include <string>

#include "filter/editor_model.h"

namespace quintrel {

// Reads the title of a chart file ("" when there is none); the chart layer's
// ReadChartTitle in the program.
using ChartTitleReader = std::function<std::string(const std::string& fileName)>;

// Enters or leaves the editing state: EntryEditing flips and the help context
// switches between 1000 and 2000 (3000 - context). The window derives the
// enabling of its commands from EntryEditing.
void ToggleEditMode(EditorModel& form, int32_t& helpContext);

// Opens the selected row for editing (a row with an empty value column opens a
// new entry). Beeps while editing or for userRights >= 1. True when opened.
bool EditEntry(EditorModel& form, int userRights, int32_t& helpContext,
               const ChartTitleReader& readTitle);

// The chart dialog; the chosen file goes into the chart fields and chartDir
// follows it. Beeps unless an entry is being edited. True when a chart was chosen.
bool ChooseChart(EditorModel& form, std::string& chartDir, const ChartTitleReader& readTitle);

// Checks the entry and stores it (a new entry after the last one); ends editing.
// False after a refusal message (the entry stays open). A new entry for a list
// that already holds 50 entries is not stored, but editing ends (returns true).
bool TakeEntry(EditorModel& form, int32_t& helpContext);

// Leaves the entry unchanged and ends editing (nothing when not editing).
void AbortEdit(EditorModel& form, int32_t& helpContext);

// "Markierten Eintrag löschen?"; on Yes the entries below move up. Beeps while
// editing or on an empty row. True when deleted.
bool DeleteEntry(EditorModel& form);

// Moving the selected entry; entries stay contiguous from row 1.
bool MoveEntryUp(EditorModel& form);
bool MoveEntryDown(EditorModel& form);

} // namespace quintrel
