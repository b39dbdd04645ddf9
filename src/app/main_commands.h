#pragma once
// The main window's logic without a window: it owns the program-wide values, the
// filter with its editor, the export grid and the object the transfer reuses for
// every chart, and offers one operation per command, button, drop and field
// change. The desktop window is a view: it binds its controls to Form(),
// ExportGrid(), GetEnabling() and the label texts, calls the operations, and
// repaints afterwards. Dialogs go through the installed ports (messages, file
// chooser, help viewer, log-on window); the window-only reactions through MainView.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "app/enabling.h"
#include "app/program_values.h"
#include "export/export_table.h"
#include "export/selection_marks.h"
#include "export/row_selection.h"
#include "filter/drag_drop.h"
#include "filter/editor_model.h"
#include "filter/filter_def.h"

namespace quintrel {

class LeftOutValues;
class QcSettings;
struct ExportKind;
class TSList;
class TransferLogView;
class TransferSink;

// What only the window can do.
class MainView {
public:
  virtual ~MainView() = default;
  // Paint the whole window now (before a long read, so the old export file name
  // is gone from the screen).
  virtual void RepaintNow() = 0;
  // The export grid was read anew: show it scrolled to its first data row and
  // first data column.
  virtual void ExportGridReloaded() = 0;
  // The modal about window "QUINTREL-Info" (see AboutTexts).
  virtual void ShowAbout() = 0;
};

// Texts of the about window, Windows-1252.
struct AboutInfo {
  std::string caption; // "QUINTREL-Info"
  std::string version; // "1.11"
  std::string line1;   // "Daten-Export aus CSV-Dateien (csv, prn, tcf, txt, ...)"
  std::string line2;   // "in ORV-Regelkarten"
};
AboutInfo AboutTexts();

// The run parameters the editor gives a transfer (ExportCommand step 4).
struct EditorRunParams {
  int termColumn = -1;   // entry of CBxSBG; -1 none
  int remarkEntry = 0;   // entry of CBxBem (0 = "keine")
  std::string selectionTerm;
  int sourceColumn = -1; // entry of CBxOFS - 1 (-1 = none)
  int sourceLine = 0;    // entry of CBxOFZ (0 = none)
  int valuesPerDay = 0;  // entry of CBxnpd (0 = "alle")
  int fromNumber = 1;    // entry of CBxabNr + 1
  int lastNumber = 0;    // fromNumber + valuesPerDay - 1
};
EditorRunParams RunParamsFromEditor(const EditorModel& form);

// The export command's checks before it needs the export file, shared by the window
// and the batch tool: the filter is fit for a run and names a column for the
// selection term. Fills the transfer list and the run parameters; false after a message.
bool PrepareRun(EditorModel& form, TransferTable& table, EditorRunParams& ep);

// The selection's parameters for one export file, from the editor's settings.
RunParams MakeRunParams(const EditorModel& form, const EditorRunParams& ep, char separator,
                        const std::string& exportFile, const std::string& handOverFile);

// The last two steps of the export command, shared by the window and the batch tool:
// select the rows, and only when that succeeds transfer them into the charts.
// Returns false when the selection refused (its message has been shown).
// sink: the preview or the journal of the run (none: a plain run). openExport: the
// export file as the caller opened it exclusively (see SelectRows). qc: which rule set
// judges which chart for the log's notes (none: the defaults).
// choices: values left out in the preview, values out of control held back.
struct RunChoices {
  const LeftOutValues* leftOut = nullptr;
  bool holdOutOfControl = false;
};
bool SelectAndTransfer(const EditorModel& form, const TransferTable& table, const RunParams& rp,
                       const std::string& userName, TransferLogView* logView,
                       TransferSink* sink = nullptr, TExportRFile* openExport = nullptr,
                       const QcSettings* qc = nullptr, const RunChoices& choices = {});

// The separator as the editor holds it: first character of the separator field
// trimmed at both ends, or a blank when the field is empty.
char EditorSeparator(const EditorModel& form);

class MainController {
public:
  explicit MainController(MainView* view = nullptr, TransferLogView* logView = nullptr);
  ~MainController();
  MainController(const MainController&) = delete;
  MainController& operator=(const MainController&) = delete;

  // --- Life cycle ---
  // The window's creation: start-up values, presets, EntryEditing and ExportShown
  // false. False when the start-up failed (message shown): the program ends.
  bool Create(const std::string& name = "", const StartOptions& options = {});
  // The first paint: grids, filter objects, hand-over file name, empty filter,
  // minimum size, log-on and rights. Runs once; later calls return true at once.
  // False when the log-on failed: everything is released and the program must
  // end now (do not call CloseQuery).
  bool FirstPaint();
  // The close box, "&Ende" and ExitBtn. True when the window may close; then
  // everything is already released (filter lock, StopProgram, hand-over file).
  bool CloseQuery();
  // True once the program has been stopped (closed or failed log-on).
  bool Ended() const { return ended_; }

  // --- "&Datei" ---
  void NewFilterCmd();
  void OpenFilterCmd();
  void SaveFilterCmd();
  void SaveFilterAsCmd();
  void PrintFilterCmd();
  void SetFilterDirCmd();
  void SetExportDirCmd();
  void SetChartDirCmd();
  void ConnectBaseDataCmd();
  // False when the new log-on failed: everything is released and the program
  // must end now.
  bool ChangeUserCmd();

  // --- "&Filterbearbeitung" and the entry buttons ---
  void EditEntryCmd();   // also the double click on the transfer list
  void ChooseChartCmd();
  void TakeEntryCmd();
  void AbortEditCmd();
  void DeleteEntryCmd();
  void MoveEntryUpCmd();
  void MoveEntryDownCmd();

  // --- "&Export-Datei" ---
  void OpenExportFileCmd();
  // Selects the rows of the export file and transfers them into the charts.
  void TransferCmd();
  // "Vorschau der Übernahme" and "Letzte Übernahme rückgängig machen"
  // (run_commands.cpp; their windows through the ports of app/run_views.h).
  void PreviewCmd();
  void UndoLastCmd();
  // Reads ExportFile into the export grid with the editor's separator, date
  // format, date and time column; returns what ReadExportFile returned.
  bool ShowExportFile();
  // Works out again what the filter as it stands takes from the grid's lines
  // (main_export_grid.cpp); cheap enough to run after every change of the filter.
  void UpdateGridMarks();
  const SelectionMarks& GridMarks() const { return marks_; }

  // --- "&Hilfe" and HlpBtn ---
  void HelpContentsCmd();
  void AboutCmd();
  void HelpButtonCmd(); // the page for the current HelpContext

  // --- Drag and drop from the export grid ---
  // Mouse press on the export grid cell (col, row); true when a drag starts.
  bool ExportGridMouseDown(int col, int row);
  bool CanDrop(DropTarget target) const;
  void DropOn(DropTarget target);
  void DragCancelled();

  // --- Hand-made changes (the list's index already set in Form()) ---
  void DateFormatChangedCmd();
  void DateColumnChangedCmd();
  void TimeColumnChangedCmd();

  // --- What the window shows ---
  EditorModel& Form() { return form_; }
  const EditorModel& Form() const { return form_; }
  FilterDef& Filter() { return filter_; }
  ExportTable& ExportGrid() { return grid_; }
  const ExportTable& ExportGrid() const { return grid_; }
  ProgramValues& Values() { return pv_; }
  const ProgramValues& Values() const { return pv_; }
  const Enabling& GetEnabling() const { return enabling_; }
  // Window caption: "Quintrel" or "Quintrel  - " + filter file.
  std::string Caption() const;
  // LbUser: "  " + user name.
  const std::string& UserLabelText() const { return userLabel_; }
  // LBCsvFile: the export file in lower case, empty while none is read.
  const std::string& ExportLabelText() const { return exportLabel_; }
  // Minimum window size set at the first paint (0 before).
  int MinWidth() const { return minWidth_; }
  int MinHeight() const { return minHeight_; }

  // --- Program-wide values of the main window ---
  const std::string& ExportFile() const { return exportFile_; }
  char GridSeparator() const { return gridSeparator_; }
  bool ExportShown() const { return exportShown_; }
  bool FirstPaintPending() const { return firstPaintPending_; }

private:
  void UpdateEnabling();
  void SyncEditing();
  void Shutdown();
  void FreeFilterObjects();
  void RereadIfShown(bool wanted);
  // An export shown belongs to the filter it was read for: after another filter has
  // been loaded (its kind before given), the grid is emptied, or kept when the new
  // filter reads the same kind of export and the user wants it kept.
  void ExportAfterFilterChange(const ExportKind& before);
  void ClearExportGrid();
  // The transfer command up to the export file read; false when it ended there.
  bool TransferReady(TransferTable& table, RunParams& rp);
  // Selection and transfer, recorded in the journal.
  void RunJournaledTransfer(const TransferTable& table, const RunParams& rp, const LeftOutValues* leftOut = nullptr);

  MainView* view_;
  TransferLogView* logView_;
  ProgramValues pv_;
  EditorModel form_;
  FilterDef filter_;
  FilterContext filterCtx_;
  ExportTable grid_;
  SelectionMarks marks_;
  std::map<std::string, std::string> chartTitles_;  // read once per chart file
  Enabling enabling_;
  std::string userLabel_;
  std::string exportLabel_;
  std::string exportFile_;
  char gridSeparator_ = '\0';
  bool exportShown_ = false;
  bool firstPaintPending_ = true;
  bool ended_ = false;
  int minWidth_ = 0;
  int minHeight_ = 0;
};

} // namespace quintrel
