/*
 * Commands for editing transfer-list entries in EditorModel. EditEntry loads the selected FSG row
 * into the fields of the second page and begins editing. ChooseChart fills the chart fields,
 * TakeEntry checks the fields and writes them back to a row, and AbortEdit drops them. Leaving or
 * entering editing goes through ToggleEditMode, which keeps helpContext in step with EntryEditing.
 * EditRow carries the target row from EditEntry to TakeEntry, and deleting or moving entries is
 * refused while an entry is open.
 */
#include "filter/entry_editing.h"

#include "core/cp1252.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/text_util.h"
#include "dialogs/file_chooser.h"
#include "export/export_table.h"
#include "filter/chart_kinds.h"
#include "filter/filter_def.h"
#include "filter/grid_ops.h"

namespace quintrel {

namespace {

// Help contexts for the idle and the editing state.
constexpr int32_t kHelpIdle = 1000;
constexpr int32_t kHelpEditing = 2000;

bool RowHasEntry(const EditorModel& form, int row) {
  // The header row, rows past the grid and value cells that hold only blanks do not count as
  // entries.
  return row >= 1 && row < form.FSG.rowCount && !TrimText(form.ValueCell(row), kTrimBoth).empty();
}

} // namespace

void ToggleEditMode(EditorModel& form, int32_t& helpContext) {
  form.EntryEditing = !form.EntryEditing;
  // Set from the state rather than flipped, so that a context not yet set up
  // cannot turn into an unknown topic.
  helpContext = form.EntryEditing ? kHelpEditing : kHelpIdle;
}

bool EditEntry(EditorModel& form, int userRights, int32_t& helpContext,
               const ChartTitleReader& readTitle) {
  // Opening twice is refused, and so is any rights level of 1 or more.
  if (form.EntryEditing || userRights >= 1) {
    Beep();
    return false;
  }
  const int r = form.FSG.row;
  // A blank row opens a new entry: EditRow -1 makes TakeEntry append after the last used row
  // instead of writing over the selected one.
  form.EditRow = RowHasEntry(form, r) ? r : -1;
  form.page = pageFilWZo;

  // Select clamps whatever ColumnNumber yields into the list's range.
  form.CBxWert.Select(ColumnNumber(form.ValueCell(r)) - 1);

  form.CBxBed.Select(0);
  form.EBed.clear();
  const std::string condition = TrimText(form.ConditionCell(r), kTrimEnd);
  if (form.EditRow != -1 && !condition.empty()) {
    // The first two characters are the column designation; because CBxBed begins with "keine", the
    // 1-based number is used without subtracting. " C:WASSER*" gives " C" and content "WASSER*".
    form.CBxBed.Select(ColumnNumber(condition.substr(0, 2)));
    form.EBed = condition.size() > 3 ? condition.substr(3) : std::string();
  }

  form.EChartFile = form.EditRow != -1 ? TrimText(form.ChartCell(r), kTrimBoth) : std::string();
  form.EChartBez = form.EChartFile.empty() || !readTitle ? std::string() : readTitle(form.EChartFile);

  // The toggle comes last, so a refused open leaves EntryEditing and helpContext as they were.
  ToggleEditMode(form, helpContext);
  return true;
}

bool ChooseChart(EditorModel& form, std::string& chartDir, const ChartTitleReader& readTitle) {
  if (!form.EntryEditing) {
    Beep();
    return false;
  }
  std::string chosen;
  // Cancelling the dialog leaves the fields and chartDir unchanged.
  if (!FileDialog(Ansi("Kontrollkarte auswählen"), chartDir, "", ChartFileFilter(), "REC", 0, chosen)) return false;
  form.EChartFile = PathCase(chosen);
  form.EChartBez = readTitle ? readTitle(chosen) : std::string();
  // The next chart dialog starts in the chosen file's directory.
  chartDir = ExtractDir(chosen);
  return true;
}

bool TakeEntry(EditorModel& form, int32_t& helpContext) {
  if (!form.EntryEditing) {
    Beep();
    return false;
  }
  const std::string chart = TrimText(form.EChartFile, kTrimBoth);
  if (chart.empty()) {
    ErrorMsg(Ansi("Noch keine Kontrollkarte ausgewählt"));
    return false;
  }
  // With nothing selected the value column falls back to entry 0, "A".
  if (form.CBxWert.index < 0) form.CBxWert.Select(0);
  const std::string value = PadText(form.CBxWert.Text(), 2, kTrimEnd);

  std::string content = TrimText(form.EBed, kTrimBoth);
  if (!content.empty() && content.back() == '*') {
    const std::string shortened = CollapseStars(content);
    // The editor field is updated, so it shows the condition as it will be stored.
    if (shortened != content) form.EBed = shortened;
    content = shortened;
  }

  // Entry 0 is "keine". A condition needs both a column and content, and its content may not be
  // "*" alone.
  const bool withColumn = form.CBxBed.index > 0;
  if (!withColumn) {
    if (!content.empty()) {
      ErrorMsg(Ansi("Bedingung unvollständig: Keine Spalte ausgewählt!"));
      return false;
    }
  } else if (content.empty()) {
    ErrorMsg(Ansi("Bedingung unvollständig: Inhalt fehlt!"));
    return false;
  } else if (content == "*") {
    StarAloneError();
    return false;
  }
  const std::string condition =
      withColumn ? ShortText(PadText(form.CBxBed.Text(), 2, kTrimEnd) + ":" + content) : std::string();

  // With 50 entries LastUsedRow gives 50, so the row would be 51; that is not below rowCount 51,
  // and the else branch reports a full list.
  if (form.EditRow == -1) form.EditRow = LastUsedRow(form.FSG, 0) + 1;
  if (form.EditRow > 0 && form.EditRow < form.FSG.rowCount) {
    form.FSG.SetCell(fsgValue, form.EditRow, value);
    form.FSG.SetCell(fsgCondition, form.EditRow, condition);
    form.FSG.SetCell(fsgChart, form.EditRow, chart);
    form.FSG.row = form.EditRow;
  } else {
    // The entry cannot be kept; say so instead of dropping it silently.
    ErrorMsg(Ansi("Übertragungsliste ist voll (50 Einträge)!\rEintrag wurde nicht übernommen."));
  }
  // Both branches end editing, so after the full-list message the entry is gone.
  form.page = pageFilAZo;
  ToggleEditMode(form, helpContext);
  return true;
}

void AbortEdit(EditorModel& form, int32_t& helpContext) {
  // Does nothing when no entry is open, so the state is not flipped back into editing.
  if (!form.EntryEditing) return;
  form.page = pageFilAZo;
  ToggleEditMode(form, helpContext);
}

bool DeleteEntry(EditorModel& form) {
  if (form.EntryEditing || !RowHasEntry(form, form.FSG.row)) {
    Beep();
    return false;
  }
  DlgPos = 4;
  if (Confirm(Ansi("Markierten Eintrag löschen?")) != mrYes) return false;
  DeleteRow(form.FSG, 0);
  return true;
}

// While an entry is open its row number must stay valid, so moving is refused.
bool MoveEntryUp(EditorModel& form) {
  if (form.EntryEditing) {
    Beep();
    return false;
  }
  if (!RowHasEntry(form, form.FSG.row)) return false;
  return MoveRowUp(form.FSG, 0);
}

bool MoveEntryDown(EditorModel& form) {
  if (form.EntryEditing) {
    Beep();
    return false;
  }
  // Needs an entry below, so the last entry never moves into a blank row and the entries stay
  // contiguous.
  if (!RowHasEntry(form, form.FSG.row) || !RowHasEntry(form, form.FSG.row + 1)) return false;
  return MoveRowDown(form.FSG, 0);
}

} // namespace quintrel
