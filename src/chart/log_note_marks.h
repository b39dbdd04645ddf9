#pragma once
// The severity a line of the transfer log names, for colouring the QC notes in the
// log window: notes stand indented below their entry and end in the severity in
// words ("außer Kontrolle", "außer statistischer Kontrolle", "Warnung").
#include <string_view>

#include "chart/chart_legend.h"

namespace quintrel {

// Columns the notes are indented by.
inline constexpr int kNoteIndent = 36;

// true for a note line: indented by at least kNoteIndent blanks, text after them.
bool IsNoteLine(std::string_view line);
// The most severe severity a note line names (Windows-1252); Inside for any other line.
PointMark NoteLineMark(std::string_view line);

} // namespace quintrel
