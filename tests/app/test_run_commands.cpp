// "Vorschau der Übernahme" and "Letzte Übernahme rückgängig machen" of the main
// window, driven without a window.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "app/main_commands.h"
#include "app/run_views.h"
#include "app/transfer_log_printout.h"
#include "app/undone_mark.h"
#include "app/undo_transfer.h"
#include "chart/preview_choices.h"
#include "chart/transfer_preview.h"
#include "core/paths.h"
#include "core/cp1252.h"
#include "core/run_record.h"
#include "core/messages.h"
#include "support/chart_fixture.h"
#include "support/fake_app_ports.h"
#include "support/fake_choosers.h"
#include "support/fake_messages.h"
#include "support/scratch_dir.h"

using namespace quintrel;
using namespace quintrel::test;
namespace fs = std::filesystem;

namespace {

// Answers the preview and the undo question as scripted and records what it saw.
class FakeRunViews : public RunViews {
public:
  // Installs this fake as the run views the controller calls and keeps the one it replaced, which
  // the destructor puts back, so the controller reaches this object only while the fixture lives.
  FakeRunViews() : previous_(SetRunViews(this)) {}
  ~FakeRunViews() override { SetRunViews(previous_); }

  // Keeps a copy of every preview, then runs the hook, which can change files while the preview is
  // open. Only when started with values to leave out does it mark them through PreviewChoices on
  // the copy just kept and hand them back; the return value alone decides whether the controller
  // goes on to the transfer.
  bool ShowPreview(const TransferPreview& p, LeftOutValues& leftOut) override {
    previews.push_back(p);
    if (duringPreview) duringPreview();
    // As the window does: the values checked "auslassen".
    if (start && !leaveOut.empty()) {
      PreviewChoices choices(previews.back());
      for (const auto& [entry, value] : leaveOut) choices.SetLeftOut(entry, value, true);
      leftOut = choices.Values();
    }
    return start;
  }
  // Records each plan it is asked about and gives back the scripted reason even when declining;
  // returning yes is what lets the undo go ahead.
  bool ConfirmUndo(const UndoPlan& plan, std::string& reasonGiven) override {
    plans.push_back(plan);
    reasonGiven = reason;
    return yes;
  }
  void ShowUndoLog(const std::vector<std::string>& lines) override { undoLogs.push_back(lines); }

  bool start = false, yes = false;
  // Indices into the preview: the entry's position, then the value's position within that entry;
  // {0, 0} is the first value of the first entry.
  std::vector<std::pair<std::size_t, std::size_t>> leaveOut;  // entry, value taken
  std::string reason;  // given with the undo
  // Called inside ShowPreview before the answer is given, so a test can change the export between
  // the preview and the run.
  std::function<void()> duringPreview;
  std::vector<TransferPreview> previews;
  std::vector<UndoPlan> plans;
  std::vector<std::vector<std::string>> undoLogs;

private:
  RunViews* previous_;
};

class RunCommandsTest : public ::testing::Test {
protected:
  // The run's record stays open while the program runs; it is closed before the
  // scratch directory goes (Windows cannot remove a folder with an open file).
  void TearDown() override { EndRunRecord(); }
  // Builds an export of two NO3 rows matching PROBE* and a chart holding three daily values, whose
  // bytes are kept in original for later comparison. The form's first grid row sends those rows to
  // that chart, and the chooser is primed to hand back the export file when a command asks for
  // one.
  void SetUp() override {
    fs::create_directories(dir.File("karten"));
    exportFile = dir.File("messung.csv");
    WriteRaw(exportFile, "Bezeichnung;Datum;Zeit;Parameter;Wert\r\nPROBE 1;05.03.2024;08:15;NO3;7.5\r\n"
                         "PROBE 2;06.03.2024;09:00;NO3;8.25\r\n");
    chart = dir.File("karten/nitrat.mwk");
    ChartLayout layout;
    layout.data = DailyData(3);
    WriteChart(chart, layout);
    original = ReadRaw(chart);

    // The program file lies in the scratch directory, so the journal and history stay there;
    // setCurrentDir false leaves the test process's directory alone. The log-on fake is primed
    // before FirstPaint, which must succeed.
    ctl = std::make_unique<MainController>(&view, &logView);
    StartOptions options;
    options.programFile = dir.File("quintrel");
    options.setCurrentDir = false;
    ASSERT_TRUE(ctl->Create("", options));
    logon.ExpectBuiltIn();
    ASSERT_TRUE(ctl->FirstPaint());
    EditorModel& f = ctl->Form();
    f.ESBG = "PROBE*";
    f.EdSPC = ";";
    f.FSG.SetCell(fsgValue, 1, " E");
    f.FSG.SetCell(fsgCondition, 1, " D:NO3");
    f.FSG.SetCell(fsgChart, 1, chart);
    files.Pick(exportFile);
  }

  ScratchDir dir;
  std::string exportFile, chart, original;
  FakeMessages messages;
  FakeFileChooser files;
  FakeLogOn logon;
  FakeMainView view;
  FakeLogView logView;
  FakeRunViews views;
  std::unique_ptr<MainController> ctl;
};

TEST_F(RunCommandsTest, PreviewCancelledChangesNothingStartedRunsTheTransfer) {
  ctl->PreviewCmd();
  ASSERT_EQ(views.previews.size(), 1u);
  const TransferPreview& p = views.previews[0];
  EXPECT_TRUE(SamePath(p.exportFile, exportFile)) << p.exportFile;  // by the platform's rules
  ASSERT_EQ(p.entries.size(), 1u);
  EXPECT_EQ(p.entries[0].outcomeLines, std::vector<std::string>{"2 von 2 Werten"});
  EXPECT_EQ(ReadRaw(chart), original);
  // A cancelled preview leaves no history folder beside the chart and no journal beside the
  // program, so nothing of a run was begun.
  EXPECT_FALSE(fs::exists(dir.File("karten/.quintrel-verlauf")));
  EXPECT_FALSE(fs::exists(dir.File("journal")));
  EXPECT_TRUE(logView.shown.empty());

  // Started: the real run checks again and sees what changed meanwhile.
  views.start = true;
  // The third row appears while the preview is open; the run that follows reports 3 of 3, not the
  // 2 of 2 the preview showed.
  views.duringPreview = [&] {
    WriteRaw(exportFile, ReadRaw(exportFile) + "PROBE 3;07.03.2024;10:00;NO3;9\r\n");
  };
  ctl->PreviewCmd();
  ASSERT_EQ(views.previews.size(), 2u);
  ASSERT_EQ(logView.shown.size(), 1u);
  EXPECT_EQ(logView.shown[0][5], std::string(32, ' ') + Ansi("3 von 3 Werten übernommen"));
  EXPECT_TRUE(messages.dialogs.empty()) << ::testing::PrintToString(messages.Texts());
}

TEST_F(RunCommandsTest, AValueLeftOutInThePreviewIsNamedAndTakenByTheNextRun) {
  views.start = true;
  // Leaves out the first value of the only entry, 7.5 from 05.03.
  views.leaveOut = {{0, 0}};
  ctl->PreviewCmd();
  ASSERT_EQ(logView.shown.size(), 1u);
  const std::vector<std::string>& log = logView.shown[0];
  ASSERT_GE(log.size(), 7u);
  EXPECT_EQ(log[5], std::string(32, ' ') + Ansi("1 von 2 Werten übernommen"));
  EXPECT_EQ(log[6], std::string(36, ' ') + "Wert 7.5 vom 05.03.24 08:15: in der Vorschau ausgelassen");
  const auto values = [&] {
    std::vector<std::string> v;
    // Each [DATA] line up to its first '^' is the stored value.
    for (const std::string& line : SectionLines(ReadEncodedLines(chart), "[DATA]")) v.push_back(line.substr(0, line.find('^')));
    return v;
  };
  EXPECT_EQ(values(), (std::vector<std::string>{"1.0", "2.0", "3.0", "8.25"}));

  // Left out in the preview only: the next run takes it, where it belongs in time.
  views.leaveOut.clear();
  ctl->PreviewCmd();
  ASSERT_EQ(logView.shown.size(), 2u);
  EXPECT_EQ(logView.shown[1][5], std::string(32, ' ') + Ansi("1 von 2 Werten übernommen"));
  // Only 7.5 is taken this time, and it lands before 8.25, in time order.
  EXPECT_EQ(values(), (std::vector<std::string>{"1.0", "2.0", "3.0", "7.5", "8.25"}));
  EXPECT_TRUE(messages.dialogs.empty()) << ::testing::PrintToString(messages.Texts());
}

TEST_F(RunCommandsTest, UndoAsksRestoresAndIsRefusedAfterwards) {
  // Nothing recorded yet.
  ctl->UndoLastCmd();
  ASSERT_EQ(messages.dialogs.size(), 1u);
  EXPECT_EQ(messages.dialogs[0].text, Ansi("Es ist keine Übernahme verzeichnet, die rückgängig gemacht werden kann."));

  ctl->TransferCmd();
  const std::string afterRun = ReadRaw(chart);
  ASSERT_NE(afterRun, original);

  // Declined: nothing happens.
  ctl->UndoLastCmd();
  ASSERT_EQ(views.plans.size(), 1u);
  // The plan names the run's user as the program's user name without its first character.
  EXPECT_EQ(views.plans[0].run.user, ctl->Values().UserName.substr(1));
  ASSERT_EQ(views.plans[0].items.size(), 1u);
  EXPECT_EQ(views.plans[0].items[0].action, UndoAction::Restore);
  EXPECT_TRUE(views.undoLogs.empty());
  EXPECT_EQ(ReadRaw(chart), afterRun);

  // The run's log and its print-out are not marked before the undo, and are after
  // it, with the reason given.
  ASSERT_EQ(logView.logs.size(), 1u);
  const TransferLog& log = logView.logs[0];
  EXPECT_TRUE(UndoneMark(log.JournalFile()).empty()) << log.JournalFile();
  const std::vector<std::string> printedBefore = TransferLogPrintLines(log);
  EXPECT_EQ(printedBefore, TransferLogPrintLines(log.Lines()));

  views.yes = true;
  views.reason = Ansi("Säule getauscht");
  ctl->UndoLastCmd();
  ASSERT_EQ(views.undoLogs.size(), 1u);
  EXPECT_EQ(ReadRaw(chart), original);
  const std::vector<std::string>& undoLog = views.undoLogs[0];
  EXPECT_NE(std::find(undoLog.begin(), undoLog.end(), Ansi(" Grund: Säule getauscht")), undoLog.end());
  EXPECT_NE(std::find(undoLog.begin(), undoLog.end(), std::string(32, ' ') + "2 Werte entfernt"), undoLog.end());

  const std::vector<std::string> mark = UndoneMark(log.JournalFile());
  ASSERT_EQ(mark.size(), 2u);
  const std::string head = Ansi("Rückgängig gemacht am "), tail = " von " + views.plans[0].run.user;
  ASSERT_GT(mark[0].size(), head.size() + tail.size());
  EXPECT_EQ(mark[0].rfind(head, 0), 0u) << mark[0];
  EXPECT_EQ(mark[0].substr(mark[0].size() - tail.size()), tail);
  EXPECT_EQ(mark[0].size() - head.size() - tail.size(), 16u) << "minutes, no seconds: " << mark[0];
  EXPECT_EQ(mark[1], Ansi("Grund: Säule getauscht"));
  const std::vector<std::string> printed = TransferLogPrintLines(log);
  // The print-out gains the two mark lines, each indented by one space, and a blank line at its
  // top.
  ASSERT_EQ(printed.size(), printedBefore.size() + 3);
  EXPECT_EQ(printed[0], " " + mark[0]);
  EXPECT_EQ(printed[1], " " + mark[1]);
  EXPECT_EQ(printed[2], "");

  messages.Clear();
  // A second undo of the same run reaches the confirmation again, yet ends in a single message
  // containing bereits.
  ctl->UndoLastCmd();
  EXPECT_EQ(views.plans.size(), 2u);
  ASSERT_EQ(messages.dialogs.size(), 1u);
  EXPECT_NE(Utf8(messages.dialogs[0].text).find("bereits"), std::string::npos);

  // While an entry is edited both commands only beep.
  ctl->Form().FSG.row = 1;
  // Row 1 opened for editing sets EntryEditing; each command then adds one beep and shows no
  // preview.
  ctl->EditEntryCmd();
  ASSERT_TRUE(ctl->Form().EntryEditing);
  const int beeps = messages.beeps;
  ctl->PreviewCmd();
  ctl->UndoLastCmd();
  EXPECT_EQ(messages.beeps, beeps + 2);
  EXPECT_EQ(views.previews.size(), 0u);
}

} // namespace
