/*
 * Reads the severity a transfer-log line names, so the log window can colour QC notes: only lines
 * indented at least kNoteIndent columns count, and the worst severity named wins.
 */
#include "chart/log_note_marks.h"

#include "core/cp1252.h"

namespace quintrel {

bool IsNoteLine(std::string_view line) {
  const std::size_t text = line.find_first_not_of(' ');
  return text != std::string_view::npos && text >= static_cast<std::size_t>(kNoteIndent);
}

PointMark NoteLineMark(std::string_view line) {
  if (!IsNoteLine(line)) return PointMark::Inside;
  static const std::string statistical = Ansi("außer statistischer Kontrolle");
  static const std::string out = Ansi("außer Kontrolle");
  // Tested first, so a line naming several severities is marked OutOfControl.
  if (line.find(out) != std::string_view::npos) return PointMark::OutOfControl;
  if (line.find(statistical) != std::string_view::npos) return PointMark::Statistical;
  if (line.find("Warnung") != std::string_view::npos) return PointMark::Warning;
  return PointMark::Inside;
}

} // namespace quintrel
