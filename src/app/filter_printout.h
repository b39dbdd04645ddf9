#pragma once
// The filter print-out: the filter as the editor shows it (saved or not) as lines in
// the print markup, handed to the print manager and printed at once.
#include <string>
#include <vector>

#include "filter/editor_model.h"
#include "print/print_manager.h"

namespace quintrel {

// Width a chart path is shortened to in the print-out.
inline constexpr int kPrintChartPathWidth = 55;

// The lines of the print-out. filterPath: the open filter file, empty for a new one.
std::vector<std::string> FilterPrintLines(const EditorModel& editor, const std::string& filterPath);

// The "Drucken" command: beeps and does nothing while a print-out is being printed;
// otherwise adds the filter as a document without heading and prints the buffer.
// Returns whether it was printed.
bool PrintFilter(TPrnManager& manager, const EditorModel& editor, const std::string& filterPath);

} // namespace quintrel
