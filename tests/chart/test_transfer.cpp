// Merging new values into charts: order, duplicates, per-day selection, sizes,
// refusals, the log lines of every entry.
#include "core/file_backup.h"
#include "core/locks.h"
#include "core/paths.h"
#include "transfer_harness.h"

#include <chrono>

using namespace quintrel;
using namespace quintrel::test;

namespace {

// Origin field of the lines already in the chart. The new values in these tests get "Meier /
// messung.csv" as their origin, so an existing line carrying kOld never matches a new one on
// source.
const std::string kOld = "Meier / alt.csv";

class TransferTest : public TransferHarness {};

TEST_F(TransferTest, InsertsBetweenExistingDatesAndRecomputesLaterLimits) {
  ChartLayout layout;
  layout.data = {DataLine("1.0", "01.01.24  08:00", kOld), DataLine("3.0", "03.01.24  08:00", kOld)};
  // Each limits line starts with the entry number from which it applies: here entry 1 and entry 3.
  layout.limits = {"   1 1^1^1^1^1^1^1^1^15", "   3 2^2^2^2^2^2^2^2^15"};
  std::string chart = Path("karte.mwk");
  WriteChart(chart, layout);
  HandOver({Ho("02.01.24  09:30", 1, "2.0", "neu")});
  Entry(1, " D", "", chart);

  auto log = Transfer();
  // FirstNew is the 1-based position of the first new data line. The 02.01 value lands between the
  // two old lines, so it is at position 2.
  EXPECT_EQ(state.FirstNew, 2);
  // The log has three lines in this order: the entry label (the code, then " ---> " and the chart
  // path), the indented count, and a note indented by 36 blanks that names the earliest inserted
  // date.
  EXPECT_EQ(log, (std::vector<std::string>{" " + std::string(" D") + "   ---> " + chart,
                                           Indented(Ansi("1 von 1 Werten übernommen")),
                                           std::string(36, ' ') +
                                               Ansi("1 Wert vor dem letzten vorhandenen Eintrag eingefügt, "
                                                    "frühestes Datum 02.01.24 09:30")}));
  EXPECT_EQ(Data(chart), (std::vector<std::string>{layout.data[0],
                                                   "2.0^02.01.24  09:30^Meier / messung.csv^neu",
                                                   layout.data[1]}));
  // The limits line applying from entry 3 came from a period holding entry 2.
  EXPECT_EQ(Limits(chart), std::vector<std::string>{"   1 1^1^1^1^1^1^1^1^15"});
  // After a written chart, no lock file remains and no dialog was shown.
  EXPECT_EQ(last.outcome, EntryOutcome::Written);
  EXPECT_FALSE(FileExists(LockFileName(chart)));
  EXPECT_TRUE(messages.dialogs.empty());
}

TEST_F(TransferTest, RestOfTheChartIsCarriedThroughAndBackedUp) {
  ChartLayout layout;
  layout.title = Ansi("Zink, Kläranlage");
  layout.data = DailyData(3);
  std::string chart = Path("karte.mwk");
  WriteChart(chart, layout);
  // These bytes are what the backup must hold after the run.
  const std::string before = ReadRaw(chart);
  HandOver({Ho("05.01.24  08:00", 1, "4.0")});
  Entry(1, " D", "", chart);
  Transfer();

  // The expected chart is the original with the new line appended last. Title, limits and extra
  // sections must come back unchanged.
  ChartLayout expected = layout;
  expected.data.push_back("4.0^05.01.24  08:00^Meier / messung.csv^");
  auto lines = ReadEncodedLines(chart);
  // A section line beginning with "[" gains a blank so it is not read as a header.
  auto plain = ChartPlainLines(expected);
  for (auto& l : plain)
    if (l == "[kein Kopf") l = " [kein Kopf";
  EXPECT_EQ(lines, plain);
  // The backup takes the chart name with the extension "._mw", and its bytes equal the chart
  // before the transfer.
  EXPECT_EQ(ReadRaw(Path("karte._mw")), before);
}

// A chart layout without data lines still takes values. A date with no time part is stored exactly
// as handed over.
TEST_F(TransferTest, ChartWithoutDataSectionGetsOne) {
  ChartLayout layout;
  std::string chart = Path("leer.bwk");
  WriteChart(chart, layout);
  HandOver({Ho("05.01.24", 1, "0.01")});
  Entry(1, " B", "", chart);
  EXPECT_EQ(Transfer().back(), Indented(Ansi("1 von 1 Werten übernommen")));
  EXPECT_EQ(Data(chart), std::vector<std::string>{"0.01^05.01.24^Meier / messung.csv^"});
}

// Each case changes one field of the new value against the existing line. Dropped cases show that
// the user and the directory, in either path style, are ignored. Taken cases show that the file
// name, the remark, the exact value text ("5.00" is not "5.0") and the minute all count.
TEST_F(TransferTest, DuplicatesAreDroppedByValueTimeSourceAndRemark) {
  const std::string existing = DataLine("5.0", "02.01.24  10:00", "Meier / messung.csv", "R1");
  struct Case {
    const char* what;
    std::string user, source, dateTime, value, remark;
    bool taken;
  };
  const Case cases[] = {
      {"identical", "Meier", "/daten/messung.csv", "02.01.24  10:00", "5.0", "R1", false},
      {"other user", "Schulz", "/daten/messung.csv", "02.01.24  10:00", "5.0", "R1", false},
      {"windows path", "Schulz", "C:\\labor\\messung.csv", "02.01.24  10:00", "5.0", "R1", false},
      {"other source", "Meier", "/daten/zweite.csv", "02.01.24  10:00", "5.0", "R1", true},
      {"other remark", "Meier", "/daten/messung.csv", "02.01.24  10:00", "5.0", "R2", true},
      {"no remark", "Meier", "/daten/messung.csv", "02.01.24  10:00", "5.0", "", true},
      {"other value", "Meier", "/daten/messung.csv", "02.01.24  10:00", "5.00", "R1", true},
      {"other minute", "Meier", "/daten/messung.csv", "02.01.24  10:01", "5.0", "R1", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ChartLayout layout;
    layout.data = {DataLine("4.0", "01.01.24  10:00", kOld), existing, DataLine("6.0", "03.01.24  10:00", kOld)};
    std::string chart = Path("dup.mwk");
    WriteChart(chart, layout);
    // The user name and the source path make up the origin written into new lines.
    in.userName = c.user;
    in.sourceFile = c.source;
    HandOver({Ho(c.dateTime, 1, c.value, c.remark)});
    Entry(1, " D", "", chart);
    auto log = Transfer();
    // Candidates count the values selected for the entry before duplicates are removed, so a
    // dropped value still counts.
    EXPECT_EQ(last.candidates, 1);
    auto data = Data(chart);
    if (c.taken) {
      EXPECT_EQ(OwnLines(log).back(), Indented(Ansi("1 von 1 Werten übernommen")));
      // Taken: the chart grows from 3 to 4 lines, and the new line sits at index 2.
      ASSERT_EQ(data.size(), 4u);
      // Behind the existing line of the same time.
      EXPECT_EQ(data[1], existing);
      // Position 3 (1-based) is the line right behind the existing one of the same time.
      EXPECT_EQ(state.FirstNew, 3);
    } else {
      EXPECT_EQ(log.back(), Indented(Ansi("Keine Werte übernommen")));
      EXPECT_EQ(data, layout.data);
      // FirstNew stays 0 when nothing is taken.
      EXPECT_EQ(state.FirstNew, 0);
    }
  }
}

TEST_F(TransferTest, RepeatedRunTakesNothingAgain) {
  ChartLayout layout;
  layout.data = DailyData(2);
  std::string chart = Path("k.mwk");
  WriteChart(chart, layout);
  // Two values share a time but differ in remark and value, so both are new. The third comes after
  // the existing days.
  HandOver({Ho("01.01.24  08:00", 1, "7.5", "a"), Ho("01.01.24  08:00", 1, "7.6", "b"),
            Ho("04.01.24  12:00", 1, "7.7", "c")});
  Entry(1, " D", "", chart);
  EXPECT_EQ(OwnLines(Transfer()).back(), Indented(Ansi("3 von 3 Werten übernommen")));
  auto once = Data(chart);
  // The second run finds every value already in the chart and leaves it byte-for-byte the same in
  // its data.
  EXPECT_EQ(Transfer().back(), Indented(Ansi("Keine Werte übernommen")));
  EXPECT_EQ(Data(chart), once);
}

TEST_F(TransferTest, ValuesOfTheSameTimeInAnotherOrderAreNotDuplicated) {
  // The chart holds B before A at the same time; the export delivers A, then B.
  ChartLayout layout;
  layout.data = {DataLine("2.0", "01.01.24  08:00", "Meier / messung.csv", "B"),
               DataLine("1.0", "01.01.24  08:00", "Meier / messung.csv", "A"),
               DataLine("3.0", "02.01.24  08:00", kOld)};
  std::string chart = Path("k.mwk");
  WriteChart(chart, layout);
  HandOver({Ho("01.01.24  08:00", 1, "1.0", "A"), Ho("01.01.24  08:00", 1, "2.0", "B")});
  Entry(1, " D", "", chart);
  EXPECT_EQ(Transfer().back(), Indented(Ansi("Keine Werte übernommen")));
  EXPECT_EQ(Data(chart), layout.data);
  // Both values were candidates. Matching within one time does not depend on the order of the
  // lines.
  EXPECT_EQ(last.candidates, 2);
}

// Matching is one-to-one. The single existing line absorbs one of the two identical values, the
// other is added, and a second run then finds a partner for both.
TEST_F(TransferTest, IdenticalExportValuesEachNeedTheirOwnExistingLine) {
  ChartLayout layout;
  layout.data = {DataLine("1.0", "01.01.24  08:00", "Meier / messung.csv", "")};
  std::string chart = Path("k.mwk");
  WriteChart(chart, layout);
  HandOver({Ho("01.01.24  08:00", 1, "1.0"), Ho("01.01.24  08:00", 1, "1.0")});
  Entry(1, " D", "", chart);
  EXPECT_EQ(Transfer().back(), Indented(Ansi("1 von 2 Werten übernommen")));
  EXPECT_EQ(Data(chart).size(), 2u);
  EXPECT_EQ(Transfer().back(), Indented(Ansi("Keine Werte übernommen")));
  EXPECT_EQ(Data(chart).size(), 2u);
}

// fromNumber is the 1-based position within each day where the selection starts, and perDay caps
// how many are taken per day (0 means no cap). The empty value uses up a position but is never a
// candidate. Worked case {1,2}: day 1 gives "1" and the empty one, so only "1" is taken; day 2
// gives "4" and "5". That makes 3.
TEST_F(TransferTest, FromNumberAndValuesPerDay) {
  // Three values on each of two days; an empty value text still counts; a line of
  // another entry does not.
  const std::vector<std::string> handOver = {
      Ho("01.01.24  08:00", 1, "1"), Ho("01.01.24  09:00", 2, "99"), Ho("01.01.24  09:30", 1, ""),
      Ho("01.01.24  10:00", 1, "3"), Ho("02.01.24  08:00", 1, "4"), Ho("02.01.24  09:00", 1, "5"),
      Ho("02.01.24  10:00", 1, "6")};
  struct Case {
    int from, perDay;
    std::vector<std::string> values;
    int candidates;
  };
  // Case {4,0}: neither day has a fourth value of entry 1, so nothing is selected.
  const Case cases[] = {
      {1, 0, {"1", "3", "4", "5", "6"}, 5},
      {2, 1, {"5"}, 1},  // the second of day 1 is the empty one
      {2, 0, {"3", "5", "6"}, 3},
      {1, 2, {"1", "4", "5"}, 3},
      {3, 5, {"3", "6"}, 2},
      {4, 0, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + "/" + std::to_string(c.perDay));
    ChartLayout layout;
    std::string chart = Path("k.mwk");
    WriteChart(chart, layout);
    HandOver(handOver);
    in.fromNumber = c.from;
    in.valuesPerDay = c.perDay;
    Entry(1, " D", "", chart);
    Transfer();
    std::vector<std::string> values;
    // The value is the text before the first '^' of a data line.
    for (const auto& line : Data(chart)) values.push_back(line.substr(0, line.find('^')));
    EXPECT_EQ(values, c.values);
    EXPECT_EQ(last.candidates, c.candidates);
    // The chart starts empty, so every data line is a taken value.
    EXPECT_EQ(last.taken, static_cast<int>(c.values.size()));
  }
}

// The expected order puts two-digit years 50, 60, 70 and 79 in ascending order. A new value at the
// same time as an existing one goes behind it.
TEST_F(TransferTest, DatesFrom31_12_50OnAreMergedWithoutLoss) {
  ChartLayout layout;
  layout.data = {DataLine("1", "30.12.50  23:59", kOld), DataLine("2", "31.12.50  00:00", kOld),
               DataLine("3", "01.01.60  12:00", kOld), DataLine("4", "31.12.79", kOld)};
  std::string chart = Path("spaet.mwk");
  WriteChart(chart, layout);
  // The 23:59 value lands behind the existing date-only line of the same day.
  HandOver({Ho("31.12.50  00:00", 1, "2.5"), Ho("15.06.70  08:00", 1, "3.5"), Ho("01.01.79", 1, "3.9"),
            Ho("31.12.79  23:59", 1, "4.5")});
  Entry(1, " D", "", chart);
  EXPECT_EQ(OwnLines(Transfer()).back(), Indented(Ansi("4 von 4 Werten übernommen")));
  const std::string o = "Meier / messung.csv";
  EXPECT_EQ(Data(chart), (std::vector<std::string>{
                             layout.data[0], layout.data[1], DataLine("2.5", "31.12.50  00:00", o),
                             layout.data[2], DataLine("3.5", "15.06.70  08:00", o), DataLine("3.9", "01.01.79", o),
                             layout.data[3], DataLine("4.5", "31.12.79  23:59", o)}));
  // 2.5 is the third line, so FirstNew is 3 even though later lines are new too.
  EXPECT_EQ(state.FirstNew, 3);
}

// The new 01.01.24 value is placed before every existing line dated 50 or 51, and all three old
// lines follow in their original order.
TEST_F(TransferTest, ExistingLinesAfterTheLastNewValueAreAllKept) {
  ChartLayout layout;
  layout.data = {DataLine("1", "31.12.50  00:00", kOld), DataLine("2", "31.12.50  00:00", kOld, "x"),
               DataLine("3", "01.01.51", kOld)};
  std::string chart = Path("k.mwk");
  WriteChart(chart, layout);
  HandOver({Ho("01.01.24", 1, "0.5")});
  Entry(1, " D", "", chart);
  Transfer();
  auto data = Data(chart);
  ASSERT_EQ(data.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(data.begin() + 1, data.end()), layout.data);
}

// At 3000 entries the chart is quiet. At 3001 it warns with a dialog and still takes the value. At
// 3301 it refuses with a dialog and leaves the chart byte-identical.
TEST_F(TransferTest, ChartSizeLimits) {
  struct Case {
    int entries;
    std::vector<std::string> messageLines;
    int dialogs;
    bool taken;
  };
  const Case cases[] = {
      {3000, {Indented(Ansi("1 von 1 Werten übernommen"))}, 0, true},
      {3001,
       {Indented(Ansi("Karte enthält >3000 Einträge. Folgekarte anlegen!")),
        Indented(Ansi("1 von 1 Werten übernommen"))},
       1,
       true},
      {3301,
       {Indented(Ansi("Karte enthält >3300 Einträge! Keine Datenübernahme!")),
        Indented(Ansi("Folgekarte unbedingt erforderlich!"))},
       1,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entries);
    // Dialogs from the previous case are cleared so each case counts only its own.
    messages.Clear();
    ChartLayout layout;
    layout.data = DailyData(c.entries, {"1.5", "2.5"});
    std::string chart = Path("gross.mwk");
    WriteChart(chart, layout);
    const std::string before = ReadRaw(chart);
    HandOver({Ho("01.01.40  08:00", 1, "9.9")});
    Entry(1, " D", "", chart);
    auto log = Transfer();
    // The first log line is the entry label, so only the lines after it are compared.
    EXPECT_EQ(std::vector<std::string>(log.begin() + 1, log.end()), c.messageLines);
    ASSERT_EQ(static_cast<int>(messages.dialogs.size()), c.dialogs);
    EXPECT_FALSE(FileExists(LockFileName(chart)));
    if (c.taken) {
      EXPECT_EQ(static_cast<int>(Data(chart).size()), c.entries + 1);
    } else {
      EXPECT_EQ(ReadRaw(chart), before);
    }
    if (c.dialogs == 1) {
      EXPECT_EQ(messages.dialogs[0].kind, dkError);
      // Each size dialog is an error dialog with a beep before it.
      EXPECT_TRUE(messages.dialogs[0].beepBefore);
    }
    if (c.entries == 3001) {
      EXPECT_EQ(messages.dialogs[0].text,
                Ansi("Kontrollkarte " + chart + "\renthält schon mehr als 3000 Einträge.\r"
                     "Legen Sie baldmöglichst eine Fortsetzungs-\r"
                     "karte an und ändern Sie den Filter entsprechend!"));
    }
    if (c.entries == 3301) {
      EXPECT_EQ(messages.dialogs[0].text,
                Ansi("Kontrollkarte " + chart + "\renthält >3300 Einträge! Keine Datenübernahme!"));
    }
  }
}

// Each refusal leaves the chart bytes unchanged and writes no backup. The log is the label plus
// exactly one reason line.
TEST_F(TransferTest, RefusedChartsStayUntouched) {
  struct Case {
    const char* what;
    std::string logLine;
    bool lockedByOther;
  };
  const Case cases[] = {
      {"locked", Ansi("Kein Zugriff auf Kontrollkarte. Datenübernahme nicht möglich!"), true},
      {"no chart", Ansi("Keine ORV-Datei. Datenübernahme nicht möglich!"), false},
      {"preliminary", Ansi("Vorperiode noch nicht abgeschlossen. Datenübernahme nicht möglich!"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    messages.Clear();
    // For "no chart", the file has a title and a [HEAD] section but not the chart structure.
    std::string chart = Path(std::string(c.what) == "no chart" ? "text.mwk" : "k.mwk");
    if (std::string(c.what) == "no chart") {
      WriteEncodedLines(chart, {"Titel", "[HEAD]", "1", "2"});
    } else {
      ChartLayout layout;
      layout.data = DailyData(2);
      // Setting the first parameter to " 0 " is how this case triggers the "Vorperiode noch nicht
      // abgeschlossen" refusal.
      if (std::string(c.what) == "preliminary") layout.params[0] = " 0 ";
      WriteChart(chart, layout);
    }
    // A lock file written beforehand stands for a lock held by someone else.
    if (c.lockedByOther) WriteLineFile(LockFileName(chart), "Locked");
    const std::string before = ReadRaw(chart);
    HandOver({Ho("05.01.24", 1, "1.0")});
    Entry(1, " D", "", chart);
    auto log = Transfer();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1], Indented(c.logLine));
    EXPECT_EQ(ReadRaw(chart), before);
    EXPECT_FALSE(FileExists(BackupName(chart)));
    // Another user's lock stays; our own is released.
    EXPECT_EQ(FileExists(LockFileName(chart)), c.lockedByOther);
    if (c.lockedByOther) {
      ASSERT_EQ(messages.dialogs.size(), 1u);
      EXPECT_EQ(messages.dialogs[0].text, LockMessage(chart));
      // The foreign lock is removed so the next case starts unlocked.
      RemoveFile(LockFileName(chart));
    } else {
      EXPECT_TRUE(messages.dialogs.empty());
    }
  }
}

TEST_F(TransferTest, ThirtySectionsWithoutDataSectionLeaveNoRoomAndAreRefused) {
  ChartLayout layout;
  // Worked names: i = 27 gives 'A' + 2 and 'A' + 7, that is [EXTRA_CH]. So the names run from
  // EXTRA_AA to EXTRA_CH.
  layout.extra.clear();
  // [HEAD], [PARAMS] and 28 more: 30 sections.
  for (int i = 0; i < 28; ++i)
    layout.extra.push_back({"[EXTRA_" + std::string(1, char('A' + i / 10)) + char('A' + i % 10) + "]", {"x"}});
  std::string chart = Path("voll.mwk");
  WriteChart(chart, layout);
  const std::string before = ReadRaw(chart);
  HandOver({Ho("05.01.24", 1, "1.0")});
  Entry(1, " D", "", chart);
  // With 30 sections already present there is no place for a data section, and the file is refused
  // as not a chart. Its bytes stay the same and no lock is left.
  EXPECT_EQ(Transfer().back(), Indented(LogNotAChart()));
  EXPECT_EQ(ReadRaw(chart), before);
  EXPECT_FALSE(FileExists(LockFileName(chart)));
}

TEST_F(TransferTest, MissingOrUnnamedChartHasNoAccess) {
  // A name of blanks with an empty path must fail quickly, within 500 ms. The label then ends with
  // " ---> " and nothing after it.
  Entry(1, " D", "   ", "");
  HandOver({Ho("05.01.24", 1, "1.0")});
  auto start = std::chrono::steady_clock::now();
  auto log = Transfer();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  EXPECT_EQ(log, (std::vector<std::string>{"  D   ---> ", Indented(LogNoAccess())}));

  // A path to a nonexistent file also gives no access. The file is not created, and no dialog is
  // shown.
  Entry(1, " D", "", Path("fehlt.mwk"));
  log = Transfer();
  EXPECT_EQ(log[1], Indented(LogNoAccess()));
  EXPECT_FALSE(FileExists(Path("fehlt.mwk")));
  EXPECT_TRUE(messages.dialogs.empty());
}

TEST_F(TransferTest, UnreadableHandOverFileGivesNoValues) {
  ChartLayout layout;
  layout.data = DailyData(2);
  std::string chart = Path("k.mwk");
  WriteChart(chart, layout);
  // The hand-over file does not exist, so no values are read and the chart keeps its data.
  in.handOverFile = Path("fehlt.tfl");
  Entry(1, " D", "", chart);
  EXPECT_EQ(Transfer().back(), Indented(LogNoneTaken()));
  EXPECT_EQ(Data(chart), layout.data);
  ASSERT_EQ(messages.dialogs.size(), 1u);  // the reader's own message
}

} // namespace
