#pragma once
// The marks of the main window's export grid for the filter in the editor: what a
// run with this filter would take from the lines shown, worked out by the run's own
// selection; and whether an export shown suits another filter.
#include <functional>
#include <string>

#include "export/export_table.h"
#include "export/selection_marks.h"
#include "filter/editor_model.h"

namespace quintrel {

// The title a chart file gives itself (empty when it cannot be read).
using ChartTitleOf = std::function<std::string(const std::string& chartFile)>;

// Marks for the grid read with gridSeparator; none when the editor's separator
// differs (the grid then shows other columns than a run would read), when the
// selection-term column or the term is not set, or when no line has been read.
SelectionMarks GridMarksFor(const EditorModel& form, const ExportTable& grid, char gridSeparator,
                            const ChartTitleOf& chartTitle);

// What decides how an export file is read and judged: the separator, the date
// format and the columns of term, date and time. Two filters that agree in all of
// them read the same kind of export.
struct ExportKind {
  char separator = ' ';
  int dateFormat = 0;
  int termColumn = 0;
  int dateColumn = 0;
  int timeColumn = -1;
  bool operator==(const ExportKind&) const = default;
};
ExportKind ExportKindOf(const EditorModel& form);

} // namespace quintrel
