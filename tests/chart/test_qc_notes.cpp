// QC notes in the transfer log: only further-indented lines after an entry's own
// lines, and only when there is something to tell; the entries' charts and new
// values recorded beside the lines.
#include "transfer_harness.h"

#include <fstream>
#include <iterator>
#include <random>

#include "chart/chart_view_data.h"
#include "chart/qc_notes.h"
#include "chart/qc_rules.h"
#include "chart/qc_settings.h"
#include "core/section_list.h"

using namespace quintrel;
using namespace quintrel::test;

namespace {

const std::string kOld = "Meier / alt.csv";
const std::string kLimits = "   1 10^1^13^13^12^8^7^7^15";

std::string Note(const std::string& utf8) { return std::string(36, ' ') + Ansi(utf8); }

class QcNotesTest : public TransferHarness {
protected:
  // A chart of n values alternating 9 and 11 (on the 1s lines of mean 10, s 1).
  std::string Chart(int n, const std::vector<std::string>& limits = {kLimits}) {
    ChartLayout layout;
    layout.limits = limits;
    layout.data = DailyData(n, {"9", "11"});
    std::string chart = Path("karte.mwk");
    WriteChart(chart, layout);
    Entry(1, " D", "", chart);
    return chart;
  }
  TransferLog Run() {
    TransferLog log;
    last = TransferToChart(log, 1, in, state);
    return log;
  }
};

} // namespace

TEST_F(QcNotesTest, WithoutFindingsTheLogIsUnchanged) {
  const std::string chart = Chart(4);
  HandOver({Ho("06.01.24  08:00", 1, "10.5"), Ho("07.01.24  08:00", 1, "9,5")});
  const TransferLog log = Run();
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{" " + std::string(" D") + "   ---> " + chart,
                                                   Indented(Ansi("2 von 2 Werten übernommen"))}));
  ASSERT_EQ(log.Entries().size(), 1u);
  EXPECT_EQ(log.Entries()[0].chart, chart);
  EXPECT_EQ(log.Entries()[0].newEntries, (std::vector<int>{5, 6}));
  EXPECT_EQ(log.Entries()[0].NewLines()[1], "9,5^07.01.24  08:00^Meier / messung.csv^");
}

TEST_F(QcNotesTest, ANewValueBreakingARuleIsNamedBelowTheCount) {
  const std::string chart = Chart(4);
  HandOver({Ho("05.03.24  08:05", 1, "2500"), Ho("05.03.24  09:00", 1, "10")});
  const TransferLog log = Run();
  ASSERT_EQ(log.Lines().size(), 3u);
  EXPECT_EQ(log.Lines()[1], Indented(Ansi("2 von 2 Werten übernommen")));
  EXPECT_EQ(log.Lines()[2], Note("Wert 2500 vom 05.03.24 08:05: über der oberen Kontrollgrenze (Nordtest CL) – außer Kontrolle"));
  EXPECT_EQ(log.Entries()[0].newEntries, (std::vector<int>{5, 6}));
}

TEST_F(QcNotesTest, RunsCompletedByNewValuesAreNamedAtThemByTheChartsRuleSet) {
  // Existing: 9, 11, 9, 11.5, 11.5, 11.5; the new 11.5 completes 4-1s, which only
  // Westgard knows: by default (Nordtest) there is nothing to tell.
  ChartLayout layout;
  layout.limits = {kLimits};
  layout.data = DailyData(6, {"9", "11", "9", "11.5", "11.5", "11.5"});
  const std::string chart = Path("karte.mwk");
  WriteChart(chart, layout);
  Entry(1, " D", "", chart);
  HandOver({Ho("07.01.24  08:00", 1, "11.5"), Ho("08.01.24  08:00", 1, "11.5")});
  EXPECT_EQ(Run().Lines().size(), 2u);

  WriteChart(chart, layout);
  QcSettings settings;
  settings.SetChoice(chart, {QcRuleSet::Westgard, false});
  in.qcSettings = &settings;
  const TransferLog log = Run();
  ASSERT_EQ(log.Lines().size(), 3u);
  EXPECT_EQ(log.Lines()[2], Note("Wert 11,5 vom 07.01.24 08:00: vierter Wert in Folge außerhalb derselben 1s-Grenze "
                                 "(Westgard 4-1s) – außer Kontrolle"));

  // Nordtest: 12.5 after 12.5 and 10 is the second of three beyond the upper warning limit.
  layout.data = DailyData(6, {"9", "11", "9", "11.5", "12.5", "10"});
  WriteChart(chart, layout);
  in.qcSettings = nullptr;
  HandOver({Ho("07.01.24  08:00", 1, "12.5"), Ho("08.01.24  08:00", 1, "10")});
  const TransferLog nordtest = Run();
  ASSERT_EQ(nordtest.Lines().size(), 3u);
  EXPECT_EQ(nordtest.Lines()[2], Note("Wert 12,5 vom 07.01.24 08:00: zwei von drei Werten in Folge außerhalb derselben "
                                      "Warngrenze (Nordtest 2 von 3) – außer Kontrolle"));
}

TEST_F(QcNotesTest, ValuesInsertedBeforeTheLastExistingEntry) {
  const std::string chart = Chart(4);  // 01.01.24 .. 04.01.24
  HandOver({Ho("02.01.20  08:00", 1, "10"), Ho("02.01.24  09:00", 1, "10"), Ho("09.01.24  08:00", 1, "10")});
  const TransferLog log = Run();
  ASSERT_EQ(log.Lines().size(), 3u);
  EXPECT_EQ(log.Lines()[2], Note("2 Werte vor dem letzten vorhandenen Eintrag eingefügt, frühestes Datum 02.01.20 08:00"));
  EXPECT_EQ(log.Entries()[0].newEntries, (std::vector<int>{1, 4, 7}));

  HandOver({Ho("03.01.24  12:00", 1, "10")});
  const TransferLog again = Run();
  EXPECT_EQ(again.Lines().back(), Note("1 Wert vor dem letzten vorhandenen Eintrag eingefügt, frühestes Datum 03.01.24 12:00"));
}

TEST_F(QcNotesTest, RecomputedLimitsAreNamedWithMeanAndS) {
  const std::string chart = Chart(14);
  HandOver({Ho("20.01.24  08:00", 1, "10"), Ho("21.01.24  08:00", 1, "10")});
  const TransferLog log = Run();
  const std::vector<std::string> limits = Limits(chart);
  ASSERT_EQ(limits.size(), 2u);
  // Entries 1..15: seven 9, seven 11 and 10: mean 10, s 1.
  EXPECT_EQ(limits[1].substr(0, 20), "  16 10.0000^1.00000");
  ASSERT_EQ(log.Lines().size(), 3u);
  EXPECT_EQ(log.Lines()[2], Note("Grenzen ab Eintrag 16 neu berechnet: Mittelwert 10,0000, s 1,00000"));
}

TEST_F(QcNotesTest, RefusedEntriesGetNoNotesButKeepTheirChart) {
  Entry(1, " D", "", Path("fehlt.mwk"));
  HandOver({Ho("05.03.24  08:05", 1, "2500")});
  const TransferLog log = Run();
  EXPECT_EQ(log.Lines().size(), 2u);
  ASSERT_EQ(log.Entries().size(), 1u);
  EXPECT_EQ(log.Entries()[0].chart, Path("fehlt.mwk"));
  EXPECT_TRUE(log.Entries()[0].newEntries.empty());
}

TEST_F(QcNotesTest, LogLinesMapToTheirEntries) {
  const std::string a = Chart(4);
  Entry(2, " E", "", Path("fehlt.mwk"));
  HandOver({Ho("05.03.24  08:05", 1, "2500")});
  in.filterFile = "/labor/filter/wasser.xfl";
  const TransferLog log = RunTransfer(in, nullptr);
  // head (4 lines), entry 1 with count and note, entry 2 with its refusal, rule.
  ASSERT_EQ(log.Lines().size(), 10u);
  ASSERT_EQ(log.Entries().size(), 2u);
  EXPECT_EQ(log.EntryAtLine(1), -1);
  EXPECT_EQ(log.EntryAtLine(4), 0);
  EXPECT_EQ(log.EntryAtLine(6), 0);
  EXPECT_EQ(log.EntryAtLine(7), 1);
  EXPECT_EQ(log.EntryAtLine(8), 1);
  EXPECT_EQ(log.EntryAtLine(9), -1);
  EXPECT_EQ(log.Entries()[0].chart, a);
  EXPECT_EQ(log.User(), "  Meier ");
  EXPECT_EQ(log.FilterFile(), "/labor/filter/wasser.xfl");
}

// The notes follow the rules' runs only from a little before the first new value:
// on generated charts (long runs, values without a number, limits changing between
// periods) they must name exactly what a pass over the whole chart finds at the new
// values.
// A view that only prints the log (the command-line tool) opens no charts, so the
// log keeps the new values' entry numbers but not their lines.
TEST_F(QcNotesTest, APrintedLogKeepsNoLinesOfTheNewValues) {
  struct Printer : TransferLogView {
    void ShowLog(const TransferLog&, int) override {}
    bool MarksNewValues() const override { return false; }
  };
  Chart(4);
  HandOver({Ho("06.01.24  08:00", 1, "10.5"), Ho("07.01.24  08:00", 1, "9,5")});
  Printer printer;
  const TransferLog printed = RunTransfer(in, &printer);
  ASSERT_EQ(printed.Entries().size(), 1u);
  EXPECT_EQ(printed.Entries()[0].newEntries, (std::vector<int>{5, 6}));
  EXPECT_TRUE(printed.Entries()[0].NewLines().empty());

  TransferLog shown;
  shown.BeginEntry("k.mwk");
  shown.SetNewValues({5, 6}, {"a^1", "b^2"});
  EXPECT_EQ(shown.Entries()[0].NewLines(), (std::vector<std::string>{"a^1", "b^2"}));
}

TEST_F(QcNotesTest, NotesNameWhatAPassOverTheWholeChartFindsAtTheNewValues) {
  std::mt19937 rng(11);
  const char* values[] = {"10", "10.5", "11.2", "11.8", "12.5", "13.4", "9.5", "8.8", "8.1", "7.4", "6.2", "n.b."};
  for (int round = 0; round < 300; ++round) {
    const int total = 5 + static_cast<int>(rng() % 60);
    const int fresh = 1 + static_cast<int>(rng() % 6);
    std::string text = "Karte\r\n[HEAD]\r\nLabor\r\n[LIMITS]\r\n   1 10^1^13^13^12^8^7^7^15\r\n";
    // Further periods in any order, some starting at the same entry.
    const char* periods[] = {"11^0.5^13^12.5^12^10^9.5^9^15", "9^2^16^15^13^5^3^2^15", "10.5^0.8^13^12.9^12.1^8.9^8.1^8^15"};
    for (int p = static_cast<int>(rng() % 5); p > 0; --p) {
      const std::string start = std::to_string(1 + rng() % 60);
      text += std::string(4 - start.size(), ' ') + start + " " + periods[rng() % std::size(periods)] + "\r\n";
    }
    text += "[DATA]\r\n";
    // Long runs on one side: the value stays for a while before it changes.
    std::string value = values[0];
    for (int e = 1; e <= total; ++e) {
      if (rng() % 4 == 0) value = values[rng() % std::size(values)];
      text += value + "^" + std::to_string(e) + ".01.24  08:00^a / b^\r\n";
    }
    const std::string file = Path("lauf.mwk");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    TSList chart;
    ASSERT_TRUE(chart.LoadFromFile(file, 0, 0));
    std::vector<int> freshEntries;
    for (int e = total - fresh + 1; e <= total; ++e) freshEntries.push_back(e);
    std::vector<std::string> expected;
    // Both rule sets, and a blank-value chart judged on its upper side.
    const QcOptions options{round % 2 == 0 ? QcRuleSet::Nordtest : QcRuleSet::Westgard, false};
    const bool blank = round % 3 == 0;
    for (const QcFinding& f :
         CheckQcRules(ChartViewFromSections(chart, blank ? "karte.bwk" : "karte.mwk"), options, freshEntries.front()))
      expected.push_back(f.text);
    const ChartSnapshot before = TakeChartSnapshot(chart);
    int data = 0, count = 0;
    chart.FindSection("[DATA]", data, count);
    HeldLines lines;
    chart.HoldSection(data, lines);
    EXPECT_EQ(QcNoteTexts(before, chart, lines.lines, 0, freshEntries, options, blank), expected) << text;
  }
}
