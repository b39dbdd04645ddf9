/*
 * Works out which lines of the shown export grid a run with the editor's filter would take. The
 * run's parameters are built from the editor and passed, with the transfer list and chart labels,
 * to MarkSelection. ExportKindOf collects the settings that decide how an export is read.
 */
#include "app/export_grid_marks.h"

#include "app/main_commands.h"
#include "export/row_selection.h"

namespace quintrel {

SelectionMarks GridMarksFor(const EditorModel& form, const ExportTable& grid, char gridSeparator,
                            const ChartTitleOf& chartTitle) {
  if (grid.LineCount() == 0 || EditorSeparator(form) != gridSeparator) return {};
  const EditorRunParams ep = RunParamsFromEditor(form);
  // Without a term (a filter being built) the grid stays plain.
  if (ep.termColumn < 0 || ep.selectionTerm.empty()) return {};
  // The files are not touched: the lines come from the grid.
  const RunParams rp = MakeRunParams(form, ep, gridSeparator, std::string(), std::string());
  const TransferTable table = LoadTransferList(form.FSG);
  std::vector<std::string> charts;
  // Rows count from 1. Each label is "Title (file)" when the chart gives a title, otherwise the
  // bare file name, which may be empty.
  for (int k = 1; k <= table.Count(); ++k) {
    const std::string file = form.ChartCell(k);
    const std::string title = chartTitle && !file.empty() ? chartTitle(file) : std::string();
    charts.push_back(title.empty() ? file : title + " (" + file + ")");
  }
  return MarkSelection(rp, table, grid, charts);
}

ExportKind ExportKindOf(const EditorModel& form) {
  ExportKind kind;
  kind.separator = EditorSeparator(form);
  kind.dateFormat = form.dateFormat;
  kind.termColumn = form.CBxSBG.index;
  kind.dateColumn = form.dateColumn;
  kind.timeColumn = form.timeField;
  return kind;
}

} // namespace quintrel
