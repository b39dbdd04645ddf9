/*
 * Runs the main window's commands against state the controller owns: program values, the filter
 * and its editor form, and the export grid read from the export file. Create must come first, then
 * FirstPaint, which logs on once; CloseQuery or a failed log-on sets the ended flag, after which
 * the destructor no longer releases the filter lock. The export command runs PrepareRun, then
 * reads the export file when needed, then MakeRunParams and SelectAndTransfer, which the batch
 * tool shares. The grid's separator and the shown flag decide when a transfer or a form change
 * must read the export file again.
 */
#include "app/main_commands.h"

#include <algorithm>
#include <utility>

#include "app/export_grid_marks.h"
#include "app/filter_printout.h"
#include "app/layout.h"
#include "app/logon.h"
#include "app/path_presets.h"
#include "app/transfer_journal.h"
#include "chart/chart_file.h"
#include "chart/handover_values.h"
#include "chart/transfer.h"
#include "core/cp1252.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/section_list.h"
#include "core/text_util.h"
#include "dialogs/file_chooser.h"
#include "dialogs/help.h"
#include "export/row_selection.h"
#include "filter/entry_editing.h"

namespace quintrel {

namespace {

constexpr int kExportGridRows = ExportTable::kMaxRows;  // header + 300 rows before any read

// Built once: three description and pattern pairs for the file dialog, separated by "|".
const std::string& ExportFilter() {
  static const std::string text =
      "CSV/PRN/TCF-Dateien (*.csv;*.prn;*.tcf)|*.csv;*.prn;*.tcf|TXT-Dateien (*.txt)|*.txt|"
      "Alle Dateien (*.*)|*.*";
  return text;
}

const std::string& ExportCaption() {
  static const std::string text = Ansi("Export-Datei auswählen");
  return text;
}

} // namespace

AboutInfo AboutTexts() {
  return {"QUINTREL-Info", "1.11", "Daten-Export aus CSV-Dateien (csv, prn, tcf, txt, ...)",
          "in ORV-Regelkarten"};
}

// Editor list indexes of -1 (nothing chosen) are clamped to 0, except the term column, whose -1
// PrepareRun rejects.
EditorRunParams RunParamsFromEditor(const EditorModel& form) {
  EditorRunParams p;
  p.termColumn = form.CBxSBG.index;
  p.remarkEntry = std::max(form.CBxBem.index, 0);
  p.selectionTerm = TrimText(form.ESBG, kTrimBoth);
  // Example: index 0 gives -1 (no source column), index 3 gives column 2.
  p.sourceColumn = std::max(form.CBxOFS.index, 0) - 1;
  p.sourceLine = std::max(form.CBxOFZ.index, 0);
  p.valuesPerDay = std::max(form.CBxnpd.index, 0);
  // Example: index 2 gives 3; with 4 values per day the last number is 6. With 0 ("alle") the last
  // number is fromNumber - 1.
  p.fromNumber = std::max(form.CBxabNr.index, 0) + 1;
  p.lastNumber = p.fromNumber + p.valuesPerDay - 1;
  return p;
}

bool PrepareRun(EditorModel& form, TransferTable& table, EditorRunParams& ep) {
  // The transfer list is loaded before the term column is checked, so it is filled even when false
  // is returned.
  if (!CheckFilterForRun(form)) return false;
  table = LoadTransferList(form.FSG);
  ep = RunParamsFromEditor(form);
  if (ep.termColumn < 0) {
    ErrorMsg(Ansi("Unzulässige Spalte für Auswahlbegriff"));
    return false;
  }
  return true;
}

RunParams MakeRunParams(const EditorModel& form, const EditorRunParams& ep, char separator,
                        const std::string& exportFile, const std::string& handOverFile) {
  RunParams rp;
  rp.exportFile = exportFile;
  rp.handOverFile = handOverFile;
  rp.separator = separator;
  rp.termColumn = static_cast<int16_t>(ep.termColumn);
  rp.selectionTerm = ep.selectionTerm;
  rp.dateColumn = static_cast<int16_t>(form.dateColumn);
  rp.timeColumn = static_cast<int16_t>(form.timeField);
  // Remark entry 0 ("keine") becomes column -1.
  rp.remarkColumn = static_cast<int16_t>(ep.remarkEntry - 1);
  rp.dateFormat = form.dateFormat;
  rp.sourceColumn = static_cast<int16_t>(ep.sourceColumn);
  rp.sourceLine = static_cast<int16_t>(ep.sourceLine);
  rp.valuesPerDay = ep.valuesPerDay;
  rp.fromNumber = ep.fromNumber;
  return rp;
}

bool SelectAndTransfer(const EditorModel& form, const TransferTable& table, const RunParams& rp,
                       const std::string& userName, TransferLogView* logView,
                       TransferSink* sink, TExportRFile* openExport, const QcSettings* qc,
                       const RunChoices& choices) {
  std::string sourceFile, handOver, sha256;
  // Only a sink that is not a preview counts as a real run; only then is the export file's hash
  // asked for and handed to the sink.
  const bool real = sink != nullptr && !sink->Preview();
  if (!SelectRows(rp, table, sourceFile, openExport, &handOver, real ? &sha256 : nullptr)) return false;
  // The sink learns of the export read before any value is transferred.
  if (real) sink->ExportRead(sha256);
  HandOverValues values;
  values.TakeText(std::move(handOver));
  TransferInput in;
  // TransferInput points to locals and to the form's grid; these stay valid because RunTransfer
  // finishes before the function returns.
  in.handOverValues = &values;
  in.grid = &form.FSG;
  in.exportFile = rp.exportFile;
  in.sourceFile = sourceFile;
  in.handOverFile = rp.handOverFile;
  in.userName = userName;
  in.filterFile = form.captionFile;
  in.fromNumber = rp.fromNumber;
  in.valuesPerDay = rp.valuesPerDay;
  in.sink = sink;
  in.qcSettings = qc;
  in.leftOut = choices.leftOut;
  in.holdOutOfControl = choices.holdOutOfControl;
  RunTransfer(in, logView);
  // True once the selection succeeded; the transfer's own outcome does not change the result.
  return true;
}

char EditorSeparator(const EditorModel& form) {
  const std::string field = TrimText(form.EdSPC, kTrimBoth);
  // Example: " ; " gives ';'. An empty field or one of blanks only gives a blank.
  return field.empty() ? ' ' : field[0];
}

MainController::MainController(MainView* view, TransferLogView* logView)
    : view_(view), logView_(logView), enabling_(InitialEnabling()) {}

MainController::~MainController() {
  // A window torn down without its closing sequence must not leave the filter locked.
  if (!ended_) ReleaseFilterLock(filter_);
}

// ---------------------------------------------------------------------------
// Life cycle

bool MainController::Create(const std::string& name, const StartOptions& options) {
  // Setting it again here lets the next FirstPaint run the full set-up.
  firstPaintPending_ = true;
  const bool ok = StartMainValues(pv_, name, options);
  pv_.EntryEditing = false;
  form_.EntryEditing = false;
  exportShown_ = false;
  enabling_ = InitialEnabling();
  return ok;
}

bool MainController::FirstPaint() {
  // Only the first call does the set-up; later calls report whether the program still runs.
  if (!firstPaintPending_) return !ended_;

  SetUpFirstPaintValues(pv_);
  CancelDrag(form_);
  // '\0' marks that no grid has been read yet; TransferReady compares it with the editor's
  // separator.
  gridSeparator_ = '\0';

  grid_.SetRowCount(kExportGridRows);
  grid_.SetupHeaders();
  // Row 0 holds the headers; rows 1 onward are numbered " 1.", " 2." and so on in column 0.
  for (int r = 1; r < kExportGridRows; ++r) grid_.SetCell(0, r, " " + std::to_string(r) + ".");

  NewFilter(filter_, form_);
  exportLabel_.clear();
  pv_.HelpContext = 1000;
  const MinSize min = MinWindowSize(pv_.ScreenWidth, pv_.ScreenHeight);
  minWidth_ = min.width;
  minHeight_ = min.height;
  form_.page = pageFilAZo;
  // Cleared before the modal log-on, so a paint arriving while that window is open returns at once
  // instead of repeating the set-up.
  firstPaintPending_ = false;

  if (!LogOn(pv_)) {
    FreeFilterObjects();
    StopProgram(pv_);
    EndRunFiles(pv_);
    // Marked ended so CloseQuery returns true at once and the destructor skips the lock release.
    ended_ = true;
    return false;
  }
  userLabel_ = UserLabel(pv_);
  UpdateEnabling();
  return true;
}

bool MainController::CloseQuery() {
  if (ended_) return true;
  // The window cannot close while an entry is being edited.
  if (form_.EntryEditing) {
    Beep();
    return false;
  }
  if (!ConfirmDiscardChanges(filter_, form_)) return false;
  if (!ConfirmQuit()) return false;
  Shutdown();
  return true;
}

void MainController::Shutdown() {
  FreeFilterObjects();
  EndProgram(pv_, filter_);
  // Set after EndProgram so the destructor does not release the filter lock a second time.
  ended_ = true;
}

void MainController::FreeFilterObjects() {
  filter_.Lines.clear();
}

void MainController::UpdateEnabling() { enabling_ = ComputeEnabling(pv_.UserRights, form_.EntryEditing); }

void MainController::SyncEditing() {
  // Program values and form must agree on editing before the enabling is recomputed.
  pv_.EntryEditing = form_.EntryEditing;
  UpdateEnabling();
}

std::string MainController::Caption() const { return SetWindowCaption(pv_, form_.captionFile); }

// ---------------------------------------------------------------------------
// "&Datei"

namespace {
// Commands that change the filter are closed to restricted users.
bool RefuseRestricted(const ProgramValues& pv) {
  // Rights 0 is the only level that passes.
  if (pv.UserRights == 0) return false;
  Beep();
  return true;
}
} // namespace

void MainController::NewFilterCmd() {
  if (RefuseRestricted(pv_)) return;
  // A new filter is built from the export shown (by dragging its columns): it stays.
  NewFilterCommand(filter_, form_);
}

void MainController::OpenFilterCmd() {
  // The context carries the filter directory in and back, so the dialog starts in and remembers
  // pv_.FilterDir.
  filterCtx_.filterDir = pv_.FilterDir;
  // Taken before OpenFilter replaces the form, so the old export kind can be compared with the new
  // one.
  const ExportKind before = ExportKindOf(form_);
  const std::string previous = filter_.FileName;
  const bool opened = OpenFilter(filter_, form_, filterCtx_);
  pv_.FilterDir = filterCtx_.filterDir;
  // Opening the same file again keeps the export grid.
  if (opened && !SamePath(previous, filter_.FileName)) ExportAfterFilterChange(before);
}

void MainController::SaveFilterCmd() {
  if (RefuseRestricted(pv_)) return;
  filterCtx_.filterDir = pv_.FilterDir;
  SaveFilter(filter_, form_, filterCtx_);
  pv_.FilterDir = filterCtx_.filterDir;
}

void MainController::SaveFilterAsCmd() {
  if (RefuseRestricted(pv_)) return;
  filterCtx_.filterDir = pv_.FilterDir;
  SaveFilterAs(filter_, form_, filterCtx_);
  pv_.FilterDir = filterCtx_.filterDir;
}

void MainController::PrintFilterCmd() {
  if (pv_.PrnManager) PrintFilter(*pv_.PrnManager, form_, filter_.FileName);
}

void MainController::SetFilterDirCmd() {
  SyncEditing();
  SetFilterDirCommand(pv_);
}

void MainController::SetExportDirCmd() {
  SyncEditing();
  SetExportDirCommand(pv_);
}

void MainController::SetChartDirCmd() {
  SyncEditing();
  SetChartDirCommand(pv_);
}

void MainController::ConnectBaseDataCmd() {
  // Only a full-rights user who is not editing an entry may relink the base data.
  if (form_.EntryEditing || pv_.UserRights != 0) {
    Beep();
    return;
  }
  ConnectBaseData(pv_);
}

bool MainController::ChangeUserCmd() {
  if (ended_) return false;
  if (form_.EntryEditing) {
    Beep();
    return true;
  }
  switch (ChangeUser(pv_, filter_, form_)) {
    case ChangeUserResult::Kept:
      return true;
    case ChangeUserResult::LoggedOn:
      userLabel_ = UserLabel(pv_);
      UpdateEnabling();
      return true;
    case ChangeUserResult::Ended:
      break;
  }
  // ChangeUser has already ended the program; marking ended keeps the destructor from releasing
  // the lock again.
  FreeFilterObjects();
  ended_ = true;
  return false;
}

// ---------------------------------------------------------------------------
// Entry editing

void MainController::EditEntryCmd() {
  // SyncEditing follows because editing an entry can change the editing state.
  EditEntry(form_, pv_.UserRights, pv_.HelpContext, ReadChartTitle);
  SyncEditing();
}

void MainController::ChooseChartCmd() { ChooseChart(form_, pv_.ChartDir, ReadChartTitle); }

void MainController::TakeEntryCmd() {
  TakeEntry(form_, pv_.HelpContext);
  SyncEditing();
}

void MainController::AbortEditCmd() {
  AbortEdit(form_, pv_.HelpContext);
  SyncEditing();
}

void MainController::DeleteEntryCmd() {
  if (RefuseRestricted(pv_)) return;
  DeleteEntry(form_);
}

void MainController::MoveEntryUpCmd() {
  if (RefuseRestricted(pv_)) return;
  MoveEntryUp(form_);
}

void MainController::MoveEntryDownCmd() {
  if (RefuseRestricted(pv_)) return;
  MoveEntryDown(form_);
}

// ---------------------------------------------------------------------------
// Export file and transfer

bool MainController::ShowExportFile() {
  // The old name must vanish before a long read.
  exportLabel_.clear();
  if (view_) view_->RepaintNow();
  const char sep = EditorSeparator(form_);
  const bool ok =
      ReadExportFile(grid_, exportFile_, sep, form_.dateFormat, form_.dateColumn, form_.timeField);
  // Set even when the read failed, so the label shows the file tried.
  exportLabel_ = PathCase(exportFile_);
  // Records the separator this grid was read with, for TransferReady's comparison.
  gridSeparator_ = sep;
  if (view_) view_->ExportGridReloaded();
  return ok;
}

void MainController::OpenExportFileCmd() {
  std::string chosen;
  // A cancelled dialog changes nothing.
  if (!FileDialog(ExportCaption(), pv_.ExportDir, "", ExportFilter(), "RE", 0, chosen)) return;
  exportFile_ = PathCase(chosen);
  pv_.ExportDir = ExtractDir(exportFile_);
  ShowExportFile();
  // Marked shown even when the read failed, so later date or time changes read it again.
  exportShown_ = true;
}

void MainController::TransferCmd() {
  TransferTable table;
  RunParams rp;
  if (TransferReady(table, rp)) RunJournaledTransfer(table, rp);
}

bool MainController::TransferReady(TransferTable& table, RunParams& rp) {
  if (form_.EntryEditing) {
    Beep();
    return false;
  }
  EditorRunParams ep;
  if (!PrepareRun(form_, table, ep)) return false;

  // A grid read with another separator shows other columns than the run would use.
  const char sep = EditorSeparator(form_);
  // Example: grid read with ';' and the field now ','; the file name is cleared and the dialog
  // below opens.
  if (sep != gridSeparator_) exportFile_.clear();

  if (exportFile_.empty()) {
    std::string chosen;
    // This dialog starts in the data directory, unlike OpenExportFileCmd; the chosen directory
    // still becomes the export directory.
    if (!FileDialog(ExportCaption(), pv_.DataDir, "", ExportFilter(), "REC", 0, chosen)) return false;
    exportFile_ = chosen;
    pv_.ExportDir = ExtractDir(chosen);
    if (!ShowExportFile()) return false;
  }

  // The temporary file from the program values serves as the hand-over file.
  rp = MakeRunParams(form_, ep, sep, exportFile_, pv_.TempFile);
  return true;
}

void MainController::RunJournaledTransfer(const TransferTable& table, const RunParams& rp,
                                          const LeftOutValues* leftOut) {
  // The journal is a local that lives through the whole selection and transfer below.
  JournalSink journal(pv_.ProgDir, pv_.UserName, filter_.FileName, rp.exportFile);
  // A choice another program made on this directory since holds for this run.
  pv_.QcChoices.Refresh();
  RunChoices choices;
  choices.leftOut = leftOut;
  // No export file is passed as opened by the caller.
  SelectAndTransfer(form_, table, rp, pv_.UserName, logView_, &journal, nullptr, &pv_.QcChoices, choices);
}

// ---------------------------------------------------------------------------
// Help

void MainController::HelpContentsCmd() { ShowHelpContents(pv_.HelpFile); }

void MainController::AboutCmd() {
  if (view_) view_->ShowAbout();
}

void MainController::HelpButtonCmd() { ShowHelpTopic(pv_.HelpFile, pv_.HelpContext); }

// ---------------------------------------------------------------------------
// Drag and drop, hand-made changes

bool MainController::ExportGridMouseDown(int col, int row) {
  // Rows outside the grid and columns past the last are rejected; such a press starts no drag.
  if (row < 0 || row >= grid_.RowCount() || col >= grid_.ColCount()) return false;
  return BeginDrag(form_, col, row, grid_.Cell(col, row));
}

bool MainController::CanDrop(DropTarget target) const {
  // The filter panel is closed to restricted users.
  return pv_.UserRights == 0 && AcceptsDrop(form_, target);
}

void MainController::DropOn(DropTarget target) {
  // A refused drop ends the drag, so no drag state is left behind.
  if (!CanDrop(target)) {
    CancelDrag(form_);
    return;
  }
  // Only a dropped date or time column changes how the grid's cells are read, so only then is the
  // export file read again.
  RereadIfShown(Drop(form_, target) == DropEffect::DateOrTime);
}

void MainController::DragCancelled() { CancelDrag(form_); }

void MainController::RereadIfShown(bool wanted) {
  // Reads again only when an export file is shown and named; the change functions decide whether a
  // reread is wanted.
  if (wanted && exportShown_ && !exportFile_.empty()) ShowExportFile();
}

void MainController::DateFormatChangedCmd() { RereadIfShown(DateFormatChanged(form_)); }
void MainController::DateColumnChangedCmd() { RereadIfShown(DateColumnChanged(form_)); }
void MainController::TimeColumnChangedCmd() { RereadIfShown(TimeColumnChanged(form_)); }

} // namespace quintrel
