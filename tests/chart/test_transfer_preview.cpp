// The preview runs the transfer in memory: it changes no byte on disk, holds a
// chart's lock only while reading it, and predicts exactly what the following run
// does: the log, every chart's bytes, the values taken and dropped.
#include "transfer_harness.h"

#include <map>
#include <random>

#include "chart/preview_choices.h"
#include "chart/transfer_preview.h"
#include "core/locks.h"
#include "core/paths.h"
#include "support/scratch_dir.h"

using namespace quintrel;
using namespace quintrel::test;

namespace {

// Every file below dir with its bytes.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& dir) {
  // The map is ordered by path, so two snapshots compare equal only when the same paths hold the
  // same bytes; a folder is recorded as "<dir>", so a folder created or removed also shows as a
  // difference.
  std::map<std::string, std::string> all;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    all[e.path().string()] = e.is_regular_file() ? ReadRaw(e.path().string()) : "<dir>";
  return all;
}

// Fixture that makes charts and checks a preview against the real run on the same input; the three
// counters sum what it saw over every such check in one test.
class TransferPreviewTest : public TransferHarness {
protected:
  // Writes a chart under the scratch directory and returns its path; preliminary goes into the
  // first parameter slot, and every chart made here gets the same limits line.
  std::string MakeChart(const std::string& name, const std::vector<std::string>& data,
                        const std::string& preliminary = "1") {
    ChartLayout layout;
    layout.data = data;
    layout.params[0] = preliminary;
    layout.limits = {"   1 1^1^1^1^1^1^1^1^15"};
    const std::string p = Path(name);
    WriteChart(p, layout);
    return p;
  }

  // The preview, then the real run: the preview's prediction against what happened.
  void ExpectPredicted(const std::string& trace) {
    SCOPED_TRACE(trace);
    // Taken before the preview so that any byte the preview writes, including lock files, shows up
    // in the comparison two lines below.
    const auto before = Snapshot(dir);
    const TransferPreview preview = PreviewTransfer(in);
    EXPECT_EQ(Snapshot(dir), before) << "the preview changed a file";

    std::vector<EntryResult> results;
    // Collects each entry's result in the order the run reports them, so results[i] lines up with
    // preview.entries[i].
    struct Results : TransferSink {
      std::vector<EntryResult>* out;
      void EntryDone(int, const EntryResult& r, const TransferLog&) override { out->push_back(r); }
    } sink;
    sink.out = &results;
    // A copy carries the sink, so the fixture's own input stays as it was for later previews in
    // the same test.
    TransferInput real = in;
    real.sink = &sink;
    const TransferLog log = RunTransfer(real, nullptr);

    EXPECT_EQ(preview.logLines, log.Lines());
    // Asserted rather than expected, so the loop below can index both vectors by the same i.
    ASSERT_EQ(preview.entries.size(), results.size());
    for (std::size_t i = 0; i < results.size(); ++i) {
      // The counters keep growing over every call in one test; PredictsGeneratedRunsExactly checks
      // their totals at its end.
      seenTaken += static_cast<int>(preview.entries[i].takenValues.size());
      seenDropped += static_cast<int>(preview.entries[i].droppedValues.size());
      // Any outcome other than Written counts as one refused entry.
      seenRefused += results[i].outcome != EntryOutcome::Written;
      EXPECT_EQ(preview.entries[i].outcome, results[i].outcome) << i;
      EXPECT_EQ(preview.entries[i].taken, results[i].taken) << i;
      EXPECT_EQ(preview.entries[i].takenValues.size(), static_cast<std::size_t>(results[i].taken)) << i;
      EXPECT_EQ(preview.entries[i].candidates, results[i].candidates) << i;
    }
    // Only files that existed before the run are checked; paths containing the history folder name
    // or "uebergabe" are skipped.
    for (const auto& [path, bytes] : before) {
      if (path.find(".quintrel-verlauf") != std::string::npos || path.find("uebergabe") != std::string::npos)
        continue;
      // A file the preview holds an image for must end up with exactly those bytes after the run.
      auto it = preview.chartImages.find(path);
      if (it != preview.chartImages.end()) {
        EXPECT_EQ(ReadRaw(path), it->second) << path;
      } else if (path.size() > 4 && path.substr(path.size() - 4, 2) == ".m") {
        EXPECT_EQ(ReadRaw(path), bytes) << path << " was written though the preview did not expect it";
      }
    }
  }
  int seenTaken = 0, seenDropped = 0, seenRefused = 0;
};

TEST_F(TransferPreviewTest, ShowsOutcomesValuesAndDropsAndChangesNothing) {
  // a already holds 5 at 10.01.24 08:00 with remark R1, so a hand-over of that value counts as
  // already present.
  const std::string a = MakeChart("a.mwk", {DataLine("5", "10.01.24  08:00", "Alt / messung.csv", "R1")});
  const std::string b = MakeChart("b.mwk", {}, "0");
  Entry(1, " D", " C:WASSER", a);
  Entry(2, " E", "", b);
  Entry(3, " F", "", Path("fehlt.mwk"));
  Entry(4, " G", "", a);
  // Entry 1 gets 5 (already in a, dropped) and 6 (taken): 1 of 2; entry 4 gets 7 and the same 6,
  // which entry 1 took first, so 6 is dropped there.
  HandOver({Ho("10.01.24  08:00", 1, "5", "R1"), Ho("11.01.24  09:15", 1, "6", "neu"), Ho("10.01.24  08:00", 2, "1"),
            Ho("12.01.24  08:00", 4, "7"), Ho("11.01.24  09:15", 4, "6", "neu")});
  // Another user's lock on a chart only the preview reads is left as it is.
  WriteRaw(Utf8(LockFileName(b)), "Locked\r\n");

  // The foreign lock file on b is part of this snapshot, so its removal by the preview would also
  // fail the comparison.
  const auto before = Snapshot(dir);
  const TransferPreview p = PreviewTransfer(in);
  EXPECT_EQ(Snapshot(dir), before);

  ASSERT_EQ(p.entries.size(), 4u);
  const PreviewEntry& e1 = p.entries[0];
  EXPECT_EQ(e1.entryLine, "D  [  C:WASSER ]   ---> " + a);
  EXPECT_EQ(e1.chart, a);
  EXPECT_EQ(e1.outcomeLines, std::vector<std::string>{"1 von 2 Werten"});
  ASSERT_EQ(e1.takenValues.size(), 1u);
  EXPECT_EQ(e1.takenValues[0].dateTime, "11.01.24  09:15");
  EXPECT_EQ(e1.takenValues[0].value, "6");
  EXPECT_EQ(e1.takenValues[0].remark, "neu");
  ASSERT_EQ(e1.droppedValues.size(), 1u);
  EXPECT_EQ(e1.droppedValues[0].value, "5");

  // b is locked by someone else: refused with the log's text.
  EXPECT_EQ(p.entries[1].outcome, EntryOutcome::NoAccess);
  EXPECT_EQ(p.entries[1].outcomeLines, std::vector<std::string>{LogNoAccess()});
  EXPECT_TRUE(p.entries[1].takenValues.empty());
  // Entry 3 names a missing chart and gets the same no-access text as the locked one.
  EXPECT_EQ(p.entries[2].outcomeLines, std::vector<std::string>{LogNoAccess()});

  // Entry 4 sees entry 1's value as the real run would: dropped.
  EXPECT_EQ(p.entries[3].outcomeLines, std::vector<std::string>{"1 von 2 Werten"});
  ASSERT_EQ(p.entries[3].droppedValues.size(), 1u);
  EXPECT_EQ(p.entries[3].droppedValues[0].value, "6");

  // PreviewLines renders the whole preview as text; each looked-for line is a taken value or a
  // section heading, indented as in the log.
  const std::vector<std::string> text = PreviewLines(p);
  EXPECT_NE(std::find(text.begin(), text.end(), Indented("  11.01.24  09:15   6   neu")), text.end());
  EXPECT_NE(std::find(text.begin(), text.end(), Indented(Ansi("würden übernommen:"))), text.end());
  EXPECT_NE(std::find(text.begin(), text.end(), Indented(Ansi("schon vorhanden, würden nicht übernommen:"))),
            text.end());

  // The lock dialog of the locked chart, and nothing about a full chart.
  ASSERT_EQ(messages.dialogs.size(), 1u);
  // The single dialog is b's lock message; neither the missing chart nor entry 4 adds one.
  EXPECT_EQ(messages.dialogs[0].text, LockMessage(b));
  // With the lock gone, both the preview and the real run can write b, so their predictions can be
  // compared in full.
  std::filesystem::remove(Utf8(LockFileName(b)));
  ExpectPredicted("after the lock is gone");
}

TEST_F(TransferPreviewTest, EachValueCarriesItsFindingsAndTheValuesLeftOutAreNotTaken) {
  ChartLayout layout;
  layout.limits = {"   1 10^1^13^13^12^8^7^7^15"};  // mean 10, s 1
  layout.data = DailyData(4, {"9", "11"});
  const std::string chart = Path("karte.mwk");
  WriteChart(chart, layout);
  Entry(1, " D", "", chart);
  HandOver({Ho("06.01.24  08:00", 1, "10.5"), Ho("07.01.24  08:00", 1, "2500"), Ho("08.01.24  08:00", 1, "12.5")});
  const std::string beyondControl =
      Ansi("Wert 2500 vom 07.01.24 08:00: über der oberen Kontrollgrenze (Nordtest CL) – außer Kontrolle");

  // Three values: 10.5, then 2500 far beyond the limits, then 12.5.
  const TransferPreview p = PreviewTransfer(in);
  ASSERT_EQ(p.entries.size(), 1u);
  const std::vector<PreviewValue>& values = p.entries[0].takenValues;
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[0].severity, QcSeverity::None);
  EXPECT_TRUE(values[0].findings.empty());
  EXPECT_EQ(values[1].severity, QcSeverity::OutOfControl);
  ASSERT_EQ(values[1].findings.size(), 1u);
  EXPECT_EQ(values[1].findings[0].text, beyondControl);
  // Judged with the run's 2500 before it: two of three beyond the warning limit.
  EXPECT_EQ(values[2].severity, QcSeverity::OutOfControl);
  const std::vector<std::string> text = PreviewLines(p);
  // A value's finding is rendered on the line right after the value, six more spaces in.
  const auto at = std::find(text.begin(), text.end(), Indented("  07.01.24  08:00   2500"));
  ASSERT_NE(at, text.end());
  ASSERT_NE(at + 1, text.end());
  EXPECT_EQ(*(at + 1), Indented("      " + beyondControl));

  // Choices address a value by entry index and its index in takenValues; indices beyond either are
  // ignored, so only (0, 1) counts.
  PreviewChoices choices(p);
  choices.SetLeftOut(0, 1, true);
  choices.SetLeftOut(0, 7, true);  // no such value
  choices.SetLeftOut(3, 0, true);  // no such entry
  EXPECT_EQ(choices.LeftOutCount(), 1);
  EXPECT_EQ(choices.TakenCount(0), 2);
  EXPECT_EQ(choices.CountText(0), "2 von 3 Werten (1 ausgelassen)");
  // Each left-out value is named by row, chart, date and time, and value, as Contains checks.
  const LeftOutValues leftOut = choices.Values();
  ASSERT_EQ(leftOut.Size(), 1u);
  EXPECT_TRUE(leftOut.Contains(1, chart, "07.01.24  08:00", "2500"));

  // Previewed again with the value left out: named, not taken, and the next value
  // judged without it.
  in.leftOut = &leftOut;
  // The same input, now naming 2500 as left out, is previewed again.
  const TransferPreview again = PreviewTransfer(in);
  const PreviewEntry& e = again.entries[0];
  EXPECT_EQ(e.outcomeLines, std::vector<std::string>{"2 von 3 Werten"});
  EXPECT_EQ(e.leftOut, std::vector<std::string>{"Wert 2500 vom 07.01.24 08:00"});
  ASSERT_FALSE(e.notes.empty());
  EXPECT_EQ(e.notes[0], "Wert 2500 vom 07.01.24 08:00: in der Vorschau ausgelassen");
  ASSERT_EQ(e.takenValues.size(), 2u);
  // Compare values[2] above, which was OutOfControl with 2500 before it.
  EXPECT_EQ(e.takenValues[1].severity, QcSeverity::Warning);
  // The real run gets the same leftOut pointer and must match the second preview.
  ExpectPredicted("a value left out");
}

TEST_F(TransferPreviewTest, FullChartWarnsInThePreviewWithoutADialog) {
  // 3001 data lines put the chart over the 3000-entry limit.
  const std::string big = MakeChart("gross.wfk", DailyData(3001));
  Entry(1, " D", "", big);
  HandOver({Ho("10.01.40  08:00", 1, "3")});
  const TransferPreview p = PreviewTransfer(in);
  ASSERT_EQ(p.entries.size(), 1u);
  EXPECT_EQ(p.entries[0].outcomeLines, std::vector<std::string>{"1 von 1 Werten"});
  // The warning comes first; the QC notes on the recomputed limits follow it.
  ASSERT_FALSE(p.entries[0].notes.empty());
  EXPECT_EQ(p.entries[0].notes.front(), LogOver3000());
  // The over-3000 warning shows only as a note, not as a dialog.
  EXPECT_TRUE(messages.dialogs.empty());
  ExpectPredicted("full chart");
}

TEST_F(TransferPreviewTest, PredictsGeneratedRunsExactly) {
  // A fixed seed makes every round the same on every run, so a failing round number can be
  // reproduced.
  std::mt19937 rng(20240314);
  // Returns a value from 0 to n - 1; pick(5) indexes values.
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const std::vector<std::string> values = {"1.5", "2", "2,5", "3.25", "4"};
  for (int round = 0; round < 40; ++round) {
    // Each round starts from an empty directory and grid, so no chart, lock or entry carries over.
    for (const auto& e : std::filesystem::directory_iterator(dir)) std::filesystem::remove_all(e.path());
    grid = StringGrid{kFsgCols, kFsgRows};
    const int charts = 1 + pick(3);
    std::vector<std::string> names;
    for (int c = 0; c < charts; ++c) {
      std::vector<std::string> data;
      // Up to 39 data lines, two per day: i = 3 gives DayText(1) with "  14:00".
      const int n = pick(40);
      for (int i = 0; i < n; ++i)
        data.push_back(DataLine(values[pick(5)], DayText(i / 2) + (i % 2 ? "  14:00" : "  08:00"),
                                pick(2) ? "Alt / messung.csv" : "Alt / anders.csv", pick(3) ? "" : "R"));
      // About one chart in eight is made with preliminary "0".
      names.push_back(MakeChart("k" + std::to_string(c) + ".mwk", data, pick(8) ? "1" : "0"));
    }
    const int entries = 1 + pick(5);
    std::vector<std::string> ho;
    for (int r = 1; r <= entries; ++r) {
      // The row letter is 'C' + r: row 1 gets " D", row 5 gets " H".
      Entry(r, " " + std::string(1, static_cast<char>('C' + r)), "", names[static_cast<std::size_t>(pick(charts))]);
      for (int d = pick(10); d < 25; d += 1 + pick(3)) {
        // k = 0 and k = 2 both give 08:00, so a day can hand over the same time twice; about one
        // value in nine is empty.
        for (int k = pick(3); k < 3; ++k)
          ho.push_back(Ho(DayText(d) + (k == 1 ? "  14:00" : "  08:00"), r, pick(9) ? values[pick(5)] : "",
                          pick(3) ? "" : "R"));
      }
    }
    HandOver(ho);
    // Varies the first row number (1 or 2) and values per day (0 to 2) across rounds.
    in.fromNumber = 1 + pick(2);
    in.valuesPerDay = pick(3);
    // Clears the state a previous round's run left behind.
    state = TransferState{};
    ExpectPredicted("round " + std::to_string(round));
    // Stops at the first failing round, so the output shows that round only.
    if (HasFailure()) break;
  }
  // The generated runs took values, dropped values and refused charts.
  EXPECT_GT(seenTaken, 100);
  EXPECT_GT(seenDropped, 20);
  EXPECT_GT(seenRefused, 3);
  std::cout << "[ figures  ] generated runs: values taken " << seenTaken << ", dropped " << seenDropped
            << ", entries refused " << seenRefused << "\n";
}

} // namespace

namespace {

// Another user locks the chart once the preview has read it for the first entry.
class LockingPreview : public PreviewSink {
public:
  std::string chart;
  // Records the entry first, then after row 1 writes another user's lock on the chart, which row 2
  // names too.
  void EntryDone(int row, const EntryResult& result, const TransferLog& log) override {
    PreviewSink::EntryDone(row, result, log);
    if (row == 1) WriteRaw(Utf8(LockFileName(chart)), "Locked\r\n");
  }
};

TEST_F(TransferPreviewTest, ALockTakenAfterTheReadIsLeftToItsOwner) {
  const std::string a = MakeChart("a.mwk", {});
  Entry(1, " D", "", a);
  Entry(2, " E", "", a);
  HandOver({Ho("10.01.24  08:00", 1, "5"), Ho("11.01.24  08:00", 2, "6")});
  LockingPreview sink;
  sink.chart = a;
  TransferInput input = in;
  input.sink = &sink;
  RunTransfer(input, nullptr);
  // The run leaves in place the lock it did not take.
  EXPECT_TRUE(FileExists(LockFileName(a)));
  ASSERT_EQ(sink.Result().entries.size(), 2u);
  // Entry 2 is still predicted as taking its value although the lock appeared after entry 1.
  EXPECT_EQ(sink.Result().entries[1].outcomeLines, std::vector<std::string>{"1 von 1 Werten"});
}

} // namespace

namespace {

// The sink splits an entry's log lines into the entry line, one outcome line and notes; lines
// written after EntryDone still join that entry's notes.
TEST(PreviewSinkLines, FurtherLinesOfAnEntryAreItsNotesWhenEverTheyAreWritten) {
  TransferLog log;
  log.WriteHead("e.csv");
  log.Add(" D   ---> a.mwk");
  log.AddIndented(LogOver3000());
  log.AddIndented(LogTaken(1, 2));
  log.AddIndented(Ansi("Hinweis: Warngrenze überschritten"));
  PreviewSink sink;
  EntryResult written;
  written.outcome = EntryOutcome::Written;
  written.taken = 1;
  written.candidates = 2;
  written.chart = "a.mwk";
  sink.EntryDone(1, written, log);
  log.AddIndented("Hinweis nach dem Eintrag");
  log.Add(" E   ---> b.mwk");
  log.AddIndented(LogNoAccess());
  EntryResult refused;
  // Only the chart is set; outcome and counts keep their defaults.
  refused.chart = "b.mwk";
  sink.EntryDone(2, refused, log);

  const auto& e = sink.Result().entries;
  ASSERT_EQ(e.size(), 2u);
  // The log line " D   ---> a.mwk" loses its leading blank.
  EXPECT_EQ(e[0].entryLine, "D   ---> a.mwk");
  // The count line LogTaken(1, 2) is kept as "1 von 2 Werten", and the over-3000 line ahead of it
  // goes to the notes.
  EXPECT_EQ(e[0].outcomeLines, std::vector<std::string>{"1 von 2 Werten"});
  EXPECT_EQ(e[0].notes, (std::vector<std::string>{LogOver3000(), Ansi("Hinweis: Warngrenze überschritten"),
                                                   "Hinweis nach dem Eintrag"}));
  EXPECT_EQ(e[1].entryLine, "E   ---> b.mwk");
  EXPECT_EQ(e[1].outcomeLines, std::vector<std::string>{LogNoAccess()});
  // The line after the refused entry's no-access text is its outcome, so no notes remain.
  EXPECT_TRUE(e[1].notes.empty());
}

} // namespace
