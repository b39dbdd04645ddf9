// The main window driven without a window: log-on, filters, export files, drops,
// entry editing, transfer runs, user changes and closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/enabling.h"
#include "app/layout.h"
#include "app/main_commands.h"
#include "core/cp1252.h"
#include "core/run_record.h"
#include "core/paths.h"
#include "core/locks.h"
#include "core/messages.h"
#include "filter/filter_def.h"
#include "support/chart_fixture.h"
#include "support/fake_app_ports.h"
#include "support/fake_choosers.h"
#include "support/fake_messages.h"
#include "support/platform_paths.h"
#include "support/scratch_dir.h"

using namespace quintrel;
using namespace quintrel::test;
namespace fs = std::filesystem;

namespace {

// A header line and four data lines, separated by ";". "PROBE*" selects three of them, and the
// condition D:NO3 keeps the two NO3 lines, so a run takes 7.5 and 8.25: "2 von 2 Werten".
const std::vector<std::string> kExportLines = {
    "Bezeichnung;Datum;Zeit;Parameter;Wert",
    "PROBE 1;05.03.2024;08:15;NO3;7.5",
    "PROBE 1;05.03.2024;08:15;NH4;0.25",
    "KALIB;05.03.2024;08:20;NO3;99",
    "PROBE 2;06.03.2024;09:00;NO3;8.25",
};

// Each test gets scratch data, data, export, chart and filter directories, an export file and a
// chart. It also gets a controller wired to fake views and created for a 1280×1024 screen, with
// the current directory left alone.
class MainWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Written as the program keeps paths by the platform's rules (on Windows with
    // backslashes and in lower case), so they compare equal to what it derives.
    dataDir = Named(dir.File("data"));
    exportDir = Named(dir.File("export"));
    chartDir = Named(dir.File("karten"));
    filterDir = Named(dir.File("filter"));
    for (const std::string& d : {dataDir, exportDir, chartDir, filterDir}) fs::create_directories(d);
    // The path is built with kPathSep, so it matches the paths the program derives.
    exportFile = exportDir + kPathSep + "messung.csv";
    WriteExport(exportFile, kExportLines);
    chart = chartDir + kPathSep + "nitrat.mwk";
    ChartLayout layout;
    layout.data = DailyData(3);
    // DailyData(3) gives the chart three [DATA] lines. Tests compare against that count: 3 before
    // a run, 5 after the two values are added.
    WriteChart(chart, layout);

    // The view and the log view are passed by pointer. ctl is declared after them, so it is
    // destroyed first.
    ctl = std::make_unique<MainController>(&view, &logView);
    StartOptions options;
    options.programFile = dir.File("quintrel");
    options.screenWidth = 1280;
    options.screenHeight = 1024;
    options.setCurrentDir = false;
    ASSERT_TRUE(ctl->Create("", options));
  }
  // The run's record stays open while the program runs; it is closed before the
  // scratch directory goes (Windows cannot remove a folder with an open file).
  void TearDown() override { EndRunRecord(); }

  static void WriteExport(const std::string& path, const std::vector<std::string>& lines) {
    std::string bytes;
    // The lines are written as raw bytes with CRLF endings and no encoding conversion.
    for (const std::string& l : lines) bytes += l + "\r\n";
    WriteRaw(path, bytes);
  }

  void LogOnBuiltIn() {
    // The built-in user is expected, so the log-on shown by the first paint succeeds.
    logon.ExpectBuiltIn();
    ASSERT_TRUE(ctl->FirstPaint());
  }

  // The filter of the tests, as the editor holds it after a user built it.
  void FillFilter() {
    EditorModel& f = ctl->Form();
    f.ESBG = "PROBE*";
    f.EdSPC = ";";
    // Cell texts carry a leading blank, the same form TakeEntryCmd writes into the grid.
    f.FSG.SetCell(fsgValue, 1, " E");
    f.FSG.SetCell(fsgCondition, 1, " D:NO3");
    f.FSG.SetCell(fsgChart, 1, chart);
  }

  // A filter file with one entry, separator ";".
  std::string WriteFilterFile() {
    std::string param = kNewParamLine;
    // The second character of the parameter line holds the separator, so it is set to ";" to match
    // the export file.
    param[1] = ';';
    const std::string path = filterDir + kPathSep + "nitrat.xfl";
    // The filter file holds the title, the parameter line, the selection term and one encoded
    // entry line.
    WriteRaw(path, "Nitrat\r\n" + param + "\r\nPROBE*\r\n" +
                       EncodeEntryLine({" E", " D:NO3", chart}) + "\r\n");
    return path;
  }

  // Reads the chart through the encoding and returns only its [DATA] lines.
  std::vector<std::string> ChartData() const { return SectionLines(ReadEncodedLines(chart), "[DATA]"); }

  static bool Contains(const std::vector<std::string>& lines, const std::string& utf8) {
    // The UTF-8 text is converted to the file encoding before the substring search, because the
    // log lines are in that encoding.
    const std::string text = Ansi(utf8);
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }

  // Members are destroyed in reverse order, so ctl goes before the fakes it uses and the scratch
  // directory goes last.
  ScratchDir dir;
  std::string dataDir, exportDir, chartDir, filterDir, exportFile, chart;
  FakeMessages messages;
  FakeFileChooser files;
  FakeLogOn logon;
  FakeMainView view;
  FakeLogView logView;
  std::unique_ptr<MainController> ctl;
};

} // namespace

// --- First paint ---------------------------------------------------------------

TEST_F(MainWindowTest, FirstPaintSetsUpTheWindowAndLogsOn) {
  EXPECT_TRUE(ctl->FirstPaintPending());
  LogOnBuiltIn();
  const ProgramValues& pv = ctl->Values();
  EXPECT_FALSE(ctl->FirstPaintPending());
  EXPECT_EQ(logon.shown, 1);

  const ExportTable& g = ctl->ExportGrid();
  // 703 columns are one header column plus 26 one-letter and 26×26 two-letter names, A to ZZ. 301
  // rows are the header row plus rows 1 to 300.
  EXPECT_EQ(g.ColCount(), 703);
  EXPECT_EQ(g.RowCount(), 301);
  EXPECT_EQ(g.Cell(1, 0), "        A");
  EXPECT_EQ(g.Cell(702, 0), "        ZZ");
  EXPECT_EQ(g.Cell(0, 1), " 1.");
  EXPECT_EQ(g.Cell(0, 300), " 300.");

  EXPECT_EQ(ctl->Caption(), "Quintrel");
  EXPECT_EQ(pv.HelpContext, 1000);
  EXPECT_EQ(ctl->MinWidth(), 780);
  EXPECT_EQ(ctl->MinHeight(), 614);
  // The hand-over file sits in the program directory and ends in ".tfl".
  EXPECT_EQ(ExtractDir(pv.TempFile), pv.ProgDir);
  EXPECT_EQ(pv.TempFile.substr(pv.TempFile.size() - 4), ".tfl");
  // Before anything is chosen, every working directory starts at the data directory.
  EXPECT_EQ(pv.DataDir, dataDir);
  EXPECT_EQ(pv.FilterDir, dataDir);
  EXPECT_EQ(pv.ChartDir, dataDir);
  EXPECT_EQ(pv.ExportDir, dataDir);
  EXPECT_EQ(Utf8(ctl->UserLabelText()), "   Qualitätssicherungs-B.");
  EXPECT_EQ(ctl->GetEnabling(), InitialEnabling());
  EXPECT_EQ(ctl->Form().page, pageFilAZo);
  EXPECT_EQ(ctl->GridSeparator(), '\0');
  EXPECT_EQ(ctl->ExportLabelText(), "");
  EXPECT_EQ(ctl->ExportFile(), "");
  EXPECT_FALSE(ctl->ExportShown());
  EXPECT_EQ(ctl->Form().EdSPC, ",");
  EXPECT_EQ(ctl->Form().FSG.Cell(fsgNumber, 1), "  1.");

  // Later paints do nothing more.
  EXPECT_TRUE(ctl->FirstPaint());
  EXPECT_EQ(logon.shown, 1);
}

TEST_F(MainWindowTest, FailedLogOnEndsTheProgram) {
  // The window tries one wrong password and then closes, so one dialog appears and the log-on
  // fails.
  logon.Expect("", {"FALSCH"});
  EXPECT_FALSE(ctl->FirstPaint());
  EXPECT_TRUE(ctl->Ended());
  EXPECT_EQ(ctl->Values().PrnManager, nullptr);
  EXPECT_EQ(ctl->Values().SysParams, nullptr);
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Ungültiges Passwort!\r\rNoch 7 Versuche."});
  // After the program has ended, closing is allowed without any question.
  EXPECT_TRUE(ctl->CloseQuery());  // nothing is asked any more
  EXPECT_EQ(messages.dialogs.size(), 1u);
}

// --- Enabling ------------------------------------------------------------------

TEST(Enabling, CreationEditingAndRights) {
  // Collects the names of the disabled controls in table order. In the three states checked, the
  // start state disables only the three editing commands, editing with full rights disables the
  // commands that leave the editor, and rights 2 disables the filter-changing ones.
  auto disabled = [](const Enabling& e) {
    std::vector<std::string> names;
    for (const ControlInfo& c : MainControls())
      if (!e.Enabled(c.control)) names.push_back(c.name);
    return names;
  };
  EXPECT_EQ(disabled(InitialEnabling()),
            (std::vector<std::string>{"MChooseChart", "MTakeEntry", "MAbortEdit"}));
  EXPECT_EQ(disabled(ComputeEnabling(0, true)),
            (std::vector<std::string>{"FilNewBtn", "FilOpenBtn", "ExpBtn", "ExitBtn", "BtnUp", "BtnDown",
                                      "BtnEdit", "BtnDel", "MDatei", "MChangeUser", "MEditEntry",
                                      "MDeleteEntry", "MExpRun"}));
  EXPECT_EQ(disabled(ComputeEnabling(2, false)),
            (std::vector<std::string>{"FilNewBtn", "FilSavBtn", "BtnUp", "BtnDown", "BtnEdit", "BtnDel",
                                      "PFilter", "MFilNew", "MFilSave", "MFilSaveAs", "MFilterEdit",
                                      "MChooseChart", "MTakeEntry", "MAbortEdit"}));

  // Rights 0 shows the base-data menu. Every other level tried, including 9, hides exactly that
  // one control.
  for (int rights : {0, 1, 2, 9}) {
    const Enabling e = ComputeEnabling(static_cast<int16_t>(rights), false);
    EXPECT_EQ(e.Visible(ctlMBaseData), rights == 0) << rights;
    int hidden = 0;
    for (bool v : e.visible) hidden += v ? 0 : 1;
    EXPECT_EQ(hidden, rights == 0 ? 0 : 1);
  }

  // The table names every control once, in enum order.
  ASSERT_EQ(MainControls().size(), static_cast<std::size_t>(kMainControlCount));
  // Index i holds control i, so MainControls() can be indexed directly by a MainControl value.
  for (int i = 0; i < kMainControlCount; ++i) EXPECT_EQ(MainControls()[i].control, i);
  EXPECT_EQ(Utf8(MainControls()[ctlBtnTake].hint), "In Übertragungsliste einfügen|");
  EXPECT_EQ(MainControls()[ctlMAbortEdit].caption, "Editieren abbre&chen");
}

// --- The whole work of a user with full rights --------------------------------------

TEST_F(MainWindowTest, BuildAnEntryByDraggingAndRunTheTransferTwice) {
  LogOnBuiltIn();
  EditorModel& f = ctl->Form();
  f.EdSPC = ";";
  f.ESBG = "PROBE*";

  // Open the export file: the old name goes from the label before the read.
  bool labelEmptyAtRepaint = false;
  // The repaint hook records the label during the open, which shows the old name is cleared before
  // the file is read.
  view.onRepaint = [&] { labelEmptyAtRepaint = ctl->ExportLabelText().empty(); };
  files.Pick(exportFile);
  ctl->OpenExportFileCmd();
  ASSERT_EQ(files.requests.size(), 1u);
  EXPECT_EQ(Utf8(files.requests[0].caption), "Export-Datei auswählen");
  EXPECT_EQ(files.requests[0].directory, dataDir);
  EXPECT_EQ(files.requests[0].options, "RE");
  EXPECT_EQ(files.requests[0].filter,
            "CSV/PRN/TCF-Dateien (*.csv;*.prn;*.tcf)|*.csv;*.prn;*.tcf|TXT-Dateien (*.txt)|*.txt|"
            "Alle Dateien (*.*)|*.*");
  EXPECT_TRUE(labelEmptyAtRepaint);
  EXPECT_TRUE(ctl->ExportShown());
  EXPECT_EQ(ctl->ExportFile(), exportFile);
  EXPECT_EQ(ctl->ExportLabelText(), exportFile);
  EXPECT_EQ(ctl->Values().ExportDir, exportDir);
  EXPECT_EQ(ctl->GridSeparator(), ';');
  // Column 5 is the value column. Row 3 is the second data line, because row 1 holds the file's
  // header line.
  EXPECT_EQ(ctl->ExportGrid().Cell(5, 3), "0.25");  // row 1 is the file's header line
  EXPECT_EQ(view.reloads, 1);

  // Open a new entry and fill it by dragging from the grid.
  f.FSG.row = 1;
  ctl->EditEntryCmd();
  ASSERT_TRUE(f.EntryEditing);
  EXPECT_TRUE(ctl->Values().EntryEditing);
  EXPECT_EQ(ctl->Values().HelpContext, 2000);
  EXPECT_EQ(ctl->GetEnabling(), ComputeEnabling(0, true));
  // A mouse down on row 0 drags a column header, and dropping it sets a column. A mouse down on a
  // data cell drags its text, which only the condition text field accepts.
  ASSERT_TRUE(ctl->ExportGridMouseDown(5, 0));  // header "E"
  EXPECT_TRUE(ctl->CanDrop(dropWert));
  ctl->DropOn(dropWert);
  ASSERT_TRUE(ctl->ExportGridMouseDown(4, 0));  // header "D"
  ctl->DropOn(dropBed);
  ASSERT_TRUE(ctl->ExportGridMouseDown(4, 2));  // the cell NO3
  EXPECT_FALSE(ctl->CanDrop(dropBed));
  ctl->DropOn(dropEBed);
  EXPECT_EQ(f.CBxWert.Text(), "E");
  EXPECT_EQ(f.CBxBed.Text(), "D");
  EXPECT_EQ(f.EBed, "NO3");
  // Reloads count grid re-reads. Only date and time changes trigger one, so the count stays at 1.
  EXPECT_EQ(view.reloads, 1);  // no date or time column changed

  files.Pick(chart);
  ctl->ChooseChartCmd();
  // The chart dialog starts at ChartDir, still the data-directory preset. Taking the chart reads
  // its title and moves ChartDir to the chart's directory.
  EXPECT_EQ(files.requests.back().directory, dataDir);
  EXPECT_EQ(f.EChartFile, chart);
  EXPECT_EQ(f.EChartBez, "Testkarte");
  EXPECT_SAME_PATH(ctl->Values().ChartDir, chartDir);  // as the dialog handed it back

  // Taking the entry writes the value, the condition as "D:NO3" and the chart into row 1. It also
  // ends editing and restores help context 1000.
  ctl->TakeEntryCmd();
  EXPECT_FALSE(f.EntryEditing);
  EXPECT_FALSE(ctl->Values().EntryEditing);
  EXPECT_EQ(ctl->Values().HelpContext, 1000);
  EXPECT_EQ(ctl->GetEnabling(), InitialEnabling());
  EXPECT_EQ(f.ValueCell(1), " E");
  EXPECT_EQ(f.ConditionCell(1), " D:NO3");
  EXPECT_EQ(f.ChartCell(1), chart);

  // Run: the export file is read again without being asked for.
  const std::size_t requests = files.requests.size();
  // The run uses the open export file, so no file dialog is asked. The two values become two new
  // chart lines, each starting with the value, the date with a two-digit year, two blanks and the
  // time.
  ctl->TransferCmd();
  EXPECT_EQ(files.requests.size(), requests);
  EXPECT_TRUE(messages.dialogs.empty()) << ::testing::PrintToString(messages.Texts());
  ASSERT_EQ(logView.shown.size(), 1u);
  EXPECT_TRUE(Contains(logView.shown[0], "2 von 2 Werten übernommen"));
  std::vector<std::string> data = ChartData();
  ASSERT_EQ(data.size(), 5u);
  EXPECT_EQ(data[3].rfind("7.5^05.03.24  08:15^", 0), 0u) << data[3];
  EXPECT_EQ(data[4].rfind("8.25^06.03.24  09:00^", 0), 0u) << data[4];

  // Again: the same file, nothing new for the chart.
  ctl->TransferCmd();
  EXPECT_EQ(files.requests.size(), requests);
  ASSERT_EQ(logView.shown.size(), 2u);
  EXPECT_TRUE(Contains(logView.shown[1], "Keine Werte übernommen"));
  EXPECT_EQ(ChartData(), data);

  // Closing: the unsaved filter, then "Beenden?"; the hand-over file goes.
  const std::string temp = ctl->Values().TempFile;
  EXPECT_TRUE(FileExists(temp));
  // The answers are used in order: the first discards the modified filter, the second confirms
  // closing.
  messages.Answer(mrYes);
  messages.Answer(mrYes);
  EXPECT_TRUE(ctl->CloseQuery());
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{
                                  "Filterdaten sind geändert worden!\rÄnderungen verwerfen?", "Beenden?"}));
  EXPECT_TRUE(ctl->Ended());
  EXPECT_FALSE(FileExists(temp));
  EXPECT_EQ(ctl->Values().PrnManager, nullptr);
}

TEST_F(MainWindowTest, RestrictedUserUsesButCannotChangeFilters) {
  const std::string base = dir.File("orvbasis.dat");
  WriteEncodedLines(base, {"ORV Basisdaten", "[PERSONEN]", "2LAB       Lea Wagner"});
  ctl->Values().BaseDataFile = base;
  // The window picks by name, and the lower-case password is accepted. Rights 2 disables filter
  // editing and hides the base-data menu.
  logon.Expect("Lea Wagner", {"lab"});
  ASSERT_TRUE(ctl->FirstPaint());
  EXPECT_EQ(ctl->Values().UserRights, 2);
  EXPECT_EQ(ctl->UserLabelText(), "   Lea Wagner");
  const Enabling& e = ctl->GetEnabling();
  EXPECT_FALSE(e.Enabled(ctlPFilter));
  EXPECT_FALSE(e.Enabled(ctlMFilterEdit));
  EXPECT_FALSE(e.Visible(ctlMBaseData));
  for (MainControl c : {ctlFilOpenBtn, ctlMFilOpen, ctlCSVBtn, ctlMExpOpen, ctlExpBtn, ctlMExpRun, ctlFilPrBtn,
                        ctlMChangeUser, ctlMExportDir, ctlHlpBtn, ctlExitBtn})
    EXPECT_TRUE(e.Enabled(c)) << MainControls()[c].name;

  // Open a filter.
  const std::string filterFile = WriteFilterFile();
  files.Pick(filterFile);
  ctl->OpenFilterCmd();
  EXPECT_EQ(files.requests.back().directory, dataDir);
  EXPECT_EQ(ctl->Filter().FileName, filterFile);
  EXPECT_EQ(ctl->Caption(), "Quintrel  - " + filterFile);
  EXPECT_EQ(ctl->Form().EntryCount(), 1);
  // Unlike the other directories, FilterDir is kept with a trailing separator.
  EXPECT_EQ(ctl->Values().FilterDir, filterDir + kPathSep);
  EXPECT_TRUE(IsLocked(filterFile));

  // Nothing that changes the filter.
  ctl->Form().FSG.row = 1;
  ctl->EditEntryCmd();
  ctl->NewFilterCmd();
  ctl->DeleteEntryCmd();
  ctl->MoveEntryDownCmd();
  ctl->SaveFilterAsCmd();
  ctl->ConnectBaseDataCmd();
  EXPECT_EQ(messages.beeps, 6);
  EXPECT_TRUE(messages.dialogs.empty());
  EXPECT_FALSE(ctl->Form().EntryEditing);
  // Dragging a header onto the selection column is refused too: the list keeps entry 0 and the
  // drag is cleared.
  ASSERT_TRUE(ctl->ExportGridMouseDown(2, 0));
  EXPECT_FALSE(ctl->CanDrop(dropSBG));
  ctl->DropOn(dropSBG);
  EXPECT_EQ(ctl->Form().CBxSBG.index, 0);
  EXPECT_EQ(ctl->Form().DragKind, dragNothing);

  // Export file and transfer work.
  files.Pick(exportFile);
  ctl->OpenExportFileCmd();
  ctl->TransferCmd();
  EXPECT_TRUE(messages.dialogs.empty()) << ::testing::PrintToString(messages.Texts());
  ASSERT_EQ(logView.shown.size(), 1u);
  EXPECT_EQ(ChartData().size(), 5u);

  // An unchanged filter asks only "Beenden?"; its lock goes with the window.
  messages.Answer(mrYes);
  EXPECT_TRUE(ctl->CloseQuery());
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Beenden?"});
  EXPECT_FALSE(IsLocked(filterFile));
}

// --- Closing ---------------------------------------------------------------------

TEST_F(MainWindowTest, ClosingIsRefusedWhileEditingOrWithoutConsent) {
  LogOnBuiltIn();
  const std::string filterFile = WriteFilterFile();
  files.Pick(filterFile);
  ctl->OpenFilterCmd();
  ASSERT_TRUE(IsLocked(filterFile));

  // While an entry is open: a beep and nothing else.
  ctl->Form().FSG.row = 1;
  // With an entry open, CloseQuery beeps and returns false before any question. AbortEditCmd then
  // closes the entry so the next steps can ask.
  ctl->EditEntryCmd();
  EXPECT_FALSE(ctl->CloseQuery());
  EXPECT_EQ(messages.beeps, 1);
  EXPECT_TRUE(messages.dialogs.empty());
  ctl->AbortEditCmd();

  // "Beenden?" answered No keeps everything.
  messages.Answer(mrNo);
  EXPECT_FALSE(ctl->CloseQuery());
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Beenden?"});
  // This answer leaves the filter unmodified, its lock held and PrnManager alive.
  EXPECT_EQ(messages.dialogs[0].position, 0);
  EXPECT_FALSE(ctl->Ended());
  EXPECT_TRUE(IsLocked(filterFile));
  EXPECT_NE(ctl->Values().PrnManager, nullptr);
  EXPECT_FALSE(ctl->Filter().Modified);

  // Changes kept: the close is refused before "Beenden?".
  messages.Clear();
  // Changing the title marks the filter as changed, so the discard question comes first. No stops
  // the close before "Beenden?" is asked.
  ctl->Form().EFiBez = "Nitrat neu";
  messages.Answer(mrNo);
  EXPECT_FALSE(ctl->CloseQuery());
  EXPECT_EQ(messages.Texts(),
            std::vector<std::string>{"Filterdaten sind geändert worden!\rÄnderungen verwerfen?"});
  EXPECT_EQ(ctl->Form().EFiBez, "Nitrat neu");
  EXPECT_TRUE(IsLocked(filterFile));
}

// --- Refusals while an entry is open ------------------------------------------------

TEST_F(MainWindowTest, CommandsThatLeaveTheEditorBeepWhileEditing) {
  LogOnBuiltIn();
  FillFilter();
  ctl->Form().FSG.row = 1;
  ctl->EditEntryCmd();
  ASSERT_TRUE(ctl->Form().EntryEditing);

  // These twelve commands each produce one beep and nothing else. ChangeUserCmd still returns
  // true, because the program goes on.
  ctl->NewFilterCmd();
  ctl->OpenFilterCmd();
  ctl->SaveFilterCmd();
  ctl->SaveFilterAsCmd();
  ctl->TransferCmd();
  EXPECT_TRUE(ctl->ChangeUserCmd());
  ctl->SetFilterDirCmd();
  ctl->SetExportDirCmd();
  ctl->SetChartDirCmd();
  ctl->ConnectBaseDataCmd();
  ctl->EditEntryCmd();
  ctl->DeleteEntryCmd();
  EXPECT_EQ(messages.beeps, 12);
  EXPECT_TRUE(messages.dialogs.empty());
  EXPECT_TRUE(files.requests.empty());
  EXPECT_EQ(logon.shown, 1);
  EXPECT_TRUE(ctl->Form().EntryEditing);

  // An export file may still be opened.
  files.Pick(exportFile);
  ctl->OpenExportFileCmd();
  EXPECT_EQ(ctl->ExportFile(), exportFile);
  EXPECT_TRUE(ctl->Form().EntryEditing);
}

// --- Export command -------------------------------------------------------------------

TEST_F(MainWindowTest, ASeparatorChangeForgetsTheExportFile) {
  LogOnBuiltIn();
  FillFilter();
  files.Pick(exportFile);
  ctl->OpenExportFileCmd();
  ASSERT_EQ(ctl->Values().ExportDir, exportDir);

  // EditorSeparator takes the first non-blank character, so " , " gives ",". That no longer
  // matches the grid's ";", so the run forgets the file and asks anew with "REC" in the preset
  // directory. The cancel stops the run with no log and no chart change.
  ctl->Form().EdSPC = " , ";
  files.Cancel();
  ctl->TransferCmd();
  ASSERT_EQ(files.requests.size(), 2u);
  const FileDialogRequest& rq = files.requests[1];
  EXPECT_EQ(Utf8(rq.caption), "Export-Datei auswählen");
  EXPECT_EQ(rq.directory, dataDir);  // the preset, not where the last file was
  EXPECT_EQ(rq.options, "REC");
  EXPECT_EQ(rq.filter, files.requests[0].filter);
  EXPECT_EQ(ctl->ExportFile(), "");
  EXPECT_TRUE(logView.shown.empty());
  EXPECT_EQ(ChartData().size(), 3u);

  // Chosen again with the right separator, the run goes through.
  ctl->Form().EdSPC = ";";
  files.Pick(exportFile);
  // With ";" again, the newly chosen file is read and the run adds the two values.
  ctl->TransferCmd();
  EXPECT_EQ(files.requests.size(), 3u);
  // Taken as the dialog hands it back (on Windows in capitals).
  EXPECT_SAME_PATH(ctl->ExportFile(), exportFile);
  EXPECT_SAME_PATH(ctl->Values().ExportDir, exportDir);
  EXPECT_EQ(ctl->GridSeparator(), ';');
  ASSERT_EQ(logView.shown.size(), 1u);
  EXPECT_EQ(ChartData().size(), 5u);
}

TEST_F(MainWindowTest, ExportCommandStopsAtTheFirstFailingStep) {
  LogOnBuiltIn();
  // An empty transfer list: the filter check says so, nothing is asked.
  ctl->Form().ESBG = "PROBE*";
  // The checks run in order: the empty transfer list, an invalid selection column, an empty export
  // file and no matching selection term. Each stops the run with one message.
  ctl->TransferCmd();
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Übertragungsliste ist leer"});
  EXPECT_TRUE(files.requests.empty());

  messages.Clear();
  FillFilter();
  // Index -1 makes the selection-column check fail. Select(0) restores a valid column for the next
  // step.
  ctl->Form().CBxSBG.index = -1;
  ctl->TransferCmd();
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Unzulässige Spalte für Auswahlbegriff"});
  EXPECT_TRUE(files.requests.empty());

  // An empty export file: the read fails and the run does not start.
  messages.Clear();
  ctl->Form().CBxSBG.Select(0);
  const std::string empty = exportDir + kPathSep + "leer.csv";
  WriteRaw(empty, "");
  files.Pick(empty);
  ctl->TransferCmd();
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Datei ist leer!"});
  EXPECT_TRUE(logView.shown.empty());

  // No line with the selection term: the row selection refuses, no log.
  messages.Clear();
  files.Pick(exportFile);
  ctl->OpenExportFileCmd();
  ctl->Form().ESBG = "NICHTS";
  ctl->TransferCmd();
  EXPECT_EQ(messages.dialogs.size(), 1u);
  EXPECT_TRUE(logView.shown.empty());
  EXPECT_EQ(ChartData().size(), 3u);
}

TEST(RunParams, FromTheEditorsLists) {
  struct Case {
    int npdEntry, abNrEntry;
    int from, last;
  };
  // fromNumber is the abNr entry plus 1, and lastNumber is fromNumber + npd entry − 1. For
  // example, entries 3 and 1 give 2 and 2 + 3 − 1 = 4, and entries 0 and 0 give 1 and 0.
  const std::vector<Case> cases = {{3, 1, 2, 4}, {0, 0, 1, 0}, {1, 98, 99, 99}, {99, 0, 1, 99}};
  for (const Case& c : cases) {
    EditorModel f;
    f.CBxnpd.Select(c.npdEntry);
    f.CBxabNr.Select(c.abNrEntry);
    const EditorRunParams p = RunParamsFromEditor(f);
    EXPECT_EQ(p.fromNumber, c.from) << c.npdEntry << "/" << c.abNrEntry;
    EXPECT_EQ(p.lastNumber, c.last) << c.npdEntry << "/" << c.abNrEntry;
    EXPECT_EQ(p.valuesPerDay, c.npdEntry);
  }

  EditorModel f;
  f.ESBG = "  PROBE*  ";
  f.CBxSBG.Select(2);
  f.CBxBem.Select(0);
  f.CBxOFS.Select(0);
  f.CBxOFZ.Select(0);
  // The selection term is trimmed of blanks. Source column entry 0 gives -1, and any other entry
  // gives one less, so entry 4 (D) gives 3. The source line is the entry index itself.
  EditorRunParams p = RunParamsFromEditor(f);
  EXPECT_EQ(p.selectionTerm, "PROBE*");
  EXPECT_EQ(p.termColumn, 2);
  EXPECT_EQ(p.remarkEntry, 0);
  EXPECT_EQ(p.sourceColumn, -1);
  EXPECT_EQ(p.sourceLine, 0);
  f.CBxOFS.Select(4);  // column D
  f.CBxOFZ.Select(2);
  p = RunParamsFromEditor(f);
  EXPECT_EQ(p.sourceColumn, 3);
  EXPECT_EQ(p.sourceLine, 2);

  f.EdSPC = "   ";
  // An all-blank field gives a blank as the separator.
  EXPECT_EQ(EditorSeparator(f), ' ');
  f.EdSPC = " ;x";
  EXPECT_EQ(EditorSeparator(f), ';');
}

// --- Drops and hand-made changes follow the export grid ---------------------------------

TEST_F(MainWindowTest, DateAndTimeChangesReReadAShownExportFile) {
  LogOnBuiltIn();
  ctl->Form().EdSPC = ";";
  // Before any export file is shown nothing is read.
  ctl->ExportGridMouseDown(3, 0);
  ctl->DropOn(dropDatum);
  EXPECT_EQ(ctl->Form().dateColumn, 2);
  EXPECT_EQ(view.reloads, 0);

  files.Pick(exportFile);
  ctl->OpenExportFileCmd();
  ASSERT_EQ(view.reloads, 1);
  // With a file shown, date and time drops re-read the grid. A drop on the selection column does
  // not.
  ctl->ExportGridMouseDown(2, 0);
  ctl->DropOn(dropDatum);
  EXPECT_EQ(ctl->Form().dateColumn, 1);
  EXPECT_EQ(view.reloads, 2);
  ctl->ExportGridMouseDown(4, 0);
  ctl->DropOn(dropZeit);
  EXPECT_EQ(ctl->Form().timeField, 3);
  EXPECT_EQ(view.reloads, 3);
  ctl->ExportGridMouseDown(4, 0);
  ctl->DropOn(dropSBG);
  EXPECT_EQ(view.reloads, 3);

  // By hand: only the day-number format makes the grid follow.
  ctl->Form().CBxDFormat.Select(1);
  ctl->DateFormatChangedCmd();
  ctl->Form().CBxDatum.Select(1);
  ctl->DateColumnChangedCmd();
  EXPECT_EQ(view.reloads, 3);
  ctl->Form().CBxDFormat.Select(9);
  ctl->DateFormatChangedCmd();
  EXPECT_EQ(view.reloads, 4);
  ctl->Form().CBxZeit.Select(3);
  ctl->TimeColumnChangedCmd();
  EXPECT_EQ(ctl->Form().timeField, 2);
  EXPECT_EQ(view.reloads, 5);
  // A cancelled drag clears DragKind.
  ctl->DragCancelled();
  EXPECT_EQ(ctl->Form().DragKind, dragNothing);
}

// --- User change ------------------------------------------------------------------------

TEST_F(MainWindowTest, ChangeUserAppliesTheNewRightsOrEndsTheProgram) {
  const std::string base = dir.File("orvbasis.dat");
  WriteEncodedLines(base, {"ORV Basisdaten", "[PERSONEN]", "0CHEF      Dr. Anna Berger",
                           "1LAB       Tom Schulz"});
  ctl->Values().BaseDataFile = base;
  logon.Expect("", {"chef"});
  ASSERT_TRUE(ctl->FirstPaint());
  // The first user has rights 0. After the change to the rights-1 user, enabling follows the new
  // level.
  EXPECT_EQ(ctl->GetEnabling(), ComputeEnabling(0, false));
  const std::string filterFile = WriteFilterFile();
  files.Pick(filterFile);
  ctl->OpenFilterCmd();

  logon.Expect("Tom Schulz", {"LAB"});
  EXPECT_TRUE(ctl->ChangeUserCmd());
  EXPECT_EQ(ctl->UserLabelText(), "   Tom Schulz");
  EXPECT_EQ(ctl->GetEnabling(), ComputeEnabling(1, false));

  // The new log-on fails: the filter lock, the program and the hand-over file go.
  WriteRaw(ctl->Values().TempFile, "x");
  // No passwords make the window close without a try, so no dialog appears. The program ends,
  // releasing the filter lock, the hand-over file and PrnManager.
  logon.Expect("Tom Schulz", {});
  EXPECT_FALSE(ctl->ChangeUserCmd());
  EXPECT_TRUE(ctl->Ended());
  EXPECT_FALSE(IsLocked(filterFile));
  EXPECT_FALSE(FileExists(ctl->Values().TempFile));
  EXPECT_EQ(ctl->Values().PrnManager, nullptr);
  EXPECT_TRUE(messages.dialogs.empty());
}

// --- Help and about ---------------------------------------------------------------------

TEST_F(MainWindowTest, HelpFollowsTheEditingState) {
  LogOnBuiltIn();
  // The help file must exist before help is called, so the test writes it first.
  WriteRaw(ctl->Values().HelpFile, "chm");
  FakeHelpViewer viewer;
  // The help page follows the editing state: one page outside an entry, another while editing.
  ctl->HelpButtonCmd();
  ctl->Form().FSG.row = 1;
  ctl->EditEntryCmd();
  ctl->HelpButtonCmd();
  ctl->AbortEditCmd();
  ctl->HelpContentsCmd();
  ASSERT_EQ(viewer.calls.size(), 3u);
  EXPECT_EQ(viewer.calls[0].pagePath, "/html/allgbed.htm");
  EXPECT_EQ(viewer.calls[1].pagePath, "/html/deffilterl.htm");
  EXPECT_TRUE(viewer.calls[2].contents);
  EXPECT_EQ(viewer.calls[2].helpFile, ctl->Values().HelpFile);

  ctl->AboutCmd();
  EXPECT_EQ(view.abouts, 1);
  const AboutInfo about = AboutTexts();
  EXPECT_EQ(about.caption, "QUINTREL-Info");
  EXPECT_EQ(about.version, "1.11");
}

// --- Layout -----------------------------------------------------------------------------

TEST(Layout, ArithmeticOfAResize) {
  // The panel takes half the height, rounded down, plus 5: 1000 gives 505 and 999 gives 499 + 5 =
  // 504. In the cases checked, the minimum size is three quarters of the screen width capped at
  // 780 and 60% of its height, so a 1024-pixel-high screen gives 614.
  EXPECT_EQ(FilterPanelHeight(1000), 505);
  EXPECT_EQ(FilterPanelHeight(999), 504);
  EXPECT_EQ(MinWindowSize(800, 600).width, 600);
  EXPECT_EQ(MinWindowSize(800, 600).height, 360);
  EXPECT_EQ(MinWindowSize(1920, 1080).width, 780);

  LayoutInput in;
  in.windowHeight = 1000;
  in.gridWidth = 600;
  in.groupWidth = 700;
  in.chartFileLeft = 120;
  in.notebookWidth = 1000;
  in.rightPanelWidth = 300;
  in.titleFieldLeft = 130;
  in.comboWidthNpd = 60;
  in.labelWidthNpd = 90;
  in.comboWidthAbNr = 50;
  in.labelWidthAbNr = 70;
  // The list and label pairs are right-aligned to the title field's right edge, 130 + 560 = 690,
  // with labels 4 pixels left of their lists.
  const LayoutResult out = ComputeLayout(in);
  EXPECT_EQ(out.filterPanelHeight, 505);
  EXPECT_EQ(out.chartColumnWidth, 600 - 30 - 49 - 170 - 28);
  EXPECT_EQ(out.chartFieldWidth, 700 - 120 - 16);
  EXPECT_EQ(out.titleFieldWidth, 1000 - 300 - 130 - 10);
  const int right = 130 + out.titleFieldWidth;
  EXPECT_EQ(out.npd.listLeft + 60, right);
  EXPECT_EQ(out.npd.labelLeft + 90, out.npd.listLeft - 4);
  EXPECT_EQ(out.abNr.listLeft + 50, right);
  EXPECT_EQ(out.abNr.labelLeft + 70, out.abNr.listLeft - 4);
}
