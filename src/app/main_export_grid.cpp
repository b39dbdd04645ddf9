// The main window's export grid beside its filter: the marks of what a run takes,
// and an export that belongs to the filter before.
#include "app/export_grid_marks.h"
#include "app/main_commands.h"
#include "chart/chart_file.h"
#include "core/cp1252.h"
#include "core/messages.h"
#include "core/paths.h"

namespace quintrel {

void MainController::UpdateGridMarks() {
  if (exportFile_.empty()) {
    marks_ = SelectionMarks();
    return;
  }
  marks_ = GridMarksFor(form_, grid_, gridSeparator_, [this](const std::string& file) {
    auto it = chartTitles_.find(file);
    if (it == chartTitles_.end()) it = chartTitles_.emplace(file, ReadChartTitle(file)).first;
    return it->second;
  });
}

void MainController::ClearExportGrid() {
  grid_.ClearRows();
  grid_.SetRowCount(ExportTable::kMaxRows);
  for (int r = 1; r < ExportTable::kMaxRows; ++r) grid_.SetCell(0, r, " " + std::to_string(r) + ".");
  exportFile_.clear();
  exportLabel_.clear();
  exportShown_ = false;
  marks_ = SelectionMarks();
  if (view_) view_->ExportGridReloaded();
}

void MainController::ExportAfterFilterChange(const ExportKind& before) {
  // Chart titles may have changed while the other filter was open.
  chartTitles_.clear();
  if (exportFile_.empty()) return;
  if (ExportKindOf(form_) == before &&
      Confirm(Ansi("Die angezeigte Export-Datei\r") + PathCase(exportFile_) +
              Ansi("\rpasst auch zum neuen Filter.\r\rFür den neuen Filter behalten?")) == mrYes)
    return;
  ClearExportGrid();
}

} // namespace quintrel
