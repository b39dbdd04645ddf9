// Values a run does not take although the chart lacks them: left out in the preview,
// or held back as out of control. Each is named in a note right below the entry's
// count line, the count counts only what was taken, and a later run without the
// choice takes exactly those values.
#include "transfer_harness.h"

#include "chart/left_out_values.h"
#include "chart/qc_settings.h"
#include "chart/transfer_sink.h"
#include "support/fake_log_view.h"

using namespace quintrel;
using namespace quintrel::test;

namespace {

// Mean 10, s 1: warning limits 8 and 12, control limits 7 and 13.
const std::string kLimits = "   1 10^1^13^13^12^8^7^7^15";

// The 36-space indent puts notes under the count line, and it passes EntryLines' 32-space filter.
std::string Note(const std::string& utf8) { return std::string(36, ' ') + Ansi(utf8); }

// A value left out in the preview, named by its row, date and time, and value text.
struct LeftOut {
  int row;
  std::string dateTime, value;
};

struct Case {
  const char* name;
  std::vector<std::string> handOver;  // rows 1 and 2 name karte.mwk, row 3 (if any) zweite.mwk
  int rows;
  std::vector<LeftOut> leftOut;
  bool hold;
  std::vector<std::string> log;      // the entries' lines (without entry lines)
  std::vector<std::string> newData;  // the data lines after the chart's four values
  std::vector<std::string> skipped;  // LogEntryInfo leftOut, then held, of every entry
};

// Each test runs once per pipeline in the instantiation below, alone and with read-ahead.
class SkippedValuesTest : public TransferHarness, public ::testing::WithParamInterface<TransferPipeline> {
protected:
  // Four values, 9 and 11 from 01.01.24 on, as an earlier run of this export took them.
  std::string MakeChart(const std::string& name) {
    // Odd i gives 11 and even i gives 9, so the chart holds 9, 11, 9, 11. These stay within ±1s of
    // mean 10 and add no findings.
    ChartLayout layout;
    layout.limits = {kLimits};
    for (int i = 0; i < 4; ++i)
      layout.data.push_back(DataLine(i % 2 ? "11" : "9", DayText(i) + "  08:00", "Meier / messung.csv"));
    const std::string chart = Path(name);
    WriteChart(chart, layout);
    return chart;
  }

  // Alone the run has a sink that hears the values taken (holding back then merges
  // once more for it); with read-ahead it has none (entries read ahead are worked
  // out without the sink anyway).
  TransferLog Run(const LeftOutValues* leftOut, bool hold) {
    // Records every line handed to ValueTaken, in order.
    struct Heard : TransferSink {
      void ValueTaken(const std::string& line) override { taken.push_back(line); }
      std::vector<std::string> taken;
    } heard;
    // These inputs hold for this run only and are reset afterwards, so the second Run in a case
    // starts without a choice.
    in.leftOut = leftOut;
    in.holdOutOfControl = hold;
    if (GetParam().ahead == 0) in.sink = &heard;
    FakeLogView view;
    TransferLog log = RunTransfer(in, &view, GetParam());
    in.leftOut = nullptr;
    in.holdOutOfControl = false;
    in.sink = nullptr;
    // Running alone, the sink must have heard exactly the new lines of all entries, in entry
    // order, including the extra merge done when holding back.
    if (GetParam().ahead == 0) {
      std::vector<std::string> written;
      for (const LogEntryInfo& e : log.Entries())
        for (const std::string& l : e.NewLines()) written.push_back(l);
      EXPECT_EQ(heard.taken, written) << "the sink heard other values than were taken";
    }
    return log;
  }

  // The log's lines of the entries, without the head, the entry lines and the rule.
  static std::vector<std::string> EntryLines(const TransferLog& log) {
    // Skips the four head lines and the last line, and keeps only lines starting with 32 spaces:
    // the count lines and the notes.
    std::vector<std::string> out;
    for (std::size_t i = 4; i + 1 < log.Lines().size(); ++i)
      if (log.Lines()[i].rfind(std::string(32, ' '), 0) == 0) out.push_back(log.Lines()[i]);
    return out;
  }

  static std::vector<std::string> NewData(const std::vector<std::string>& data) {
    // Drops the four values MakeChart wrote; std::min keeps a shorter chart from moving the start
    // past its end.
    return {data.begin() + std::min<std::ptrdiff_t>(4, static_cast<std::ptrdiff_t>(data.size())), data.end()};
  }
};

// A data line as the chart stores it: value with a decimal point, date and time with two spaces,
// and the source.
std::string Line(const std::string& value, const std::string& dateTime) {
  return value + "^" + dateTime + "^Meier / messung.csv^";
}

TEST_P(SkippedValuesTest, AreNotTakenAndNamedBelowTheCount) {
  // In the log, notes of left-out values come first, then those of held values, then findings of
  // taken values. The skipped lists keep the value text with its point, while rule findings show a
  // comma. In the third case, 12.6 completes 2 von 3 with 12.5 and is held. 12.7 is then judged
  // without 12.6 and still completes 2 von 3 with 12.5. In the "present already" case, 11 on
  // 04.01.24 is the fourth value MakeChart wrote.
  const Case cases[] = {
      {"left out: a typing error",
       {Ho("06.01.24  08:00", 1, "10.5"), Ho("07.01.24  08:00", 1, "2500"), Ho("08.01.24  08:00", 1, "9.5")},
       1,
       {{1, "07.01.24  08:00", "2500"}},
       false,
       {Indented(Ansi("2 von 3 Werten übernommen")), Note("Wert 2500 vom 07.01.24 08:00: in der Vorschau ausgelassen")},
       {Line("10.5", "06.01.24  08:00"), Line("9.5", "08.01.24  08:00")},
       {"Wert 2500 vom 07.01.24 08:00"}},
      {"held: out of control, the value after it judged without it",
       // With 2500 in the chart 12.5 would complete "2 von 3"; without it, it is a warning.
       {Ho("06.01.24  08:00", 1, "10.5"), Ho("07.01.24  08:00", 1, "2500"), Ho("08.01.24  08:00", 1, "12.5")},
       1,
       {},
       true,
       {Indented(Ansi("2 von 3 Werten übernommen")),
        Note("zurückgehalten: Wert 2500 vom 07.01.24 08:00: über der oberen Kontrollgrenze (Nordtest CL) – außer "
             "Kontrolle"),
        Note("Wert 12,5 vom 08.01.24 08:00: über der oberen Warngrenze (Nordtest WL) – Warnung")},
       {Line("10.5", "06.01.24  08:00"), Line("12.5", "08.01.24  08:00")},
       {"Wert 2500 vom 07.01.24 08:00"}},
      {"held: a run completed by the run's own values",
       {Ho("06.01.24  08:00", 1, "12.5"), Ho("07.01.24  08:00", 1, "12.6"), Ho("08.01.24  08:00", 1, "12.7")},
       1,
       {},
       true,
       {Indented(Ansi("1 von 3 Werten übernommen")),
        Note("zurückgehalten: Wert 12,6 vom 07.01.24 08:00: zwei von drei Werten in Folge außerhalb derselben "
             "Warngrenze (Nordtest 2 von 3) – außer Kontrolle"),
        Note("zurückgehalten: Wert 12,7 vom 08.01.24 08:00: zwei von drei Werten in Folge außerhalb derselben "
             "Warngrenze (Nordtest 2 von 3) – außer Kontrolle"),
        Note("Wert 12,5 vom 06.01.24 08:00: über der oberen Warngrenze (Nordtest WL) – Warnung")},
       {Line("12.5", "06.01.24  08:00")},
       {"Wert 12.6 vom 07.01.24 08:00", "Wert 12.7 vom 08.01.24 08:00"}},
      {"left out and held in one entry: left out first",
       {Ho("06.01.24  08:00", 1, "2500"), Ho("07.01.24  08:00", 1, "25")},
       1,
       {{1, "07.01.24  08:00", "25"}},
       true,
       {Indented(Ansi("Keine Werte übernommen")), Note("Wert 25 vom 07.01.24 08:00: in der Vorschau ausgelassen"),
        Note("zurückgehalten: Wert 2500 vom 06.01.24 08:00: über der oberen Kontrollgrenze (Nordtest CL) – außer "
             "Kontrolle")},
       {},
       {"Wert 25 vom 07.01.24 08:00", "Wert 2500 vom 06.01.24 08:00"}},
      {"left out but present already: dropped as present, not named",
       {Ho("04.01.24  08:00", 1, "11"), Ho("06.01.24  08:00", 1, "10.5")},
       1,
       {{1, "04.01.24  08:00", "11"}, {1, "06.01.24  08:00", "10.5"}},
       false,
       {Indented(Ansi("Keine Werte übernommen")), Note("Wert 10.5 vom 06.01.24 08:00: in der Vorschau ausgelassen")},
       {},
       {"Wert 10.5 vom 06.01.24 08:00"}},
      {"one chart named by two entries: a value left out by its own row only",
       {Ho("06.01.24  08:00", 1, "10.5"), Ho("07.01.24  08:00", 2, "9.5"), Ho("08.01.24  08:00", 2, "10.2")},
       2,
       {{2, "08.01.24  08:00", "10.2"}, {1, "07.01.24  08:00", "9.5"}},
       false,
       {Indented(Ansi("1 von 1 Werten übernommen")), Indented(Ansi("1 von 2 Werten übernommen")),
        Note("Wert 10.2 vom 08.01.24 08:00: in der Vorschau ausgelassen")},
       {Line("10.5", "06.01.24  08:00"), Line("9.5", "07.01.24  08:00")},
       {"Wert 10.2 vom 08.01.24 08:00"}},
      {"one chart named by two entries: the second judged with the first's values",
       {Ho("06.01.24  08:00", 1, "12.5"), Ho("07.01.24  08:00", 2, "12.6")},
       2,
       {},
       true,
       {Indented(Ansi("1 von 1 Werten übernommen")),
        Note("Wert 12,5 vom 06.01.24 08:00: über der oberen Warngrenze (Nordtest WL) – Warnung"),
        Indented(Ansi("Keine Werte übernommen")),
        Note("zurückgehalten: Wert 12,6 vom 07.01.24 08:00: zwei von drei Werten in Folge außerhalb derselben "
             "Warngrenze (Nordtest 2 von 3) – außer Kontrolle")},
       {Line("12.5", "06.01.24  08:00")},
       {"Wert 12.6 vom 07.01.24 08:00"}},
      {"an entry read ahead leaves out and holds its values too",
       {Ho("06.01.24  08:00", 1, "10.5"), Ho("06.01.24  08:00", 3, "7.5"), Ho("07.01.24  08:00", 3, "2500"),
        Ho("08.01.24  08:00", 3, "9.5")},
       3,
       {{3, "06.01.24  08:00", "7.5"}},
       true,
       {Indented(Ansi("1 von 1 Werten übernommen")), Indented(Ansi("Keine Werte übernommen")),
        Indented(Ansi("1 von 3 Werten übernommen")), Note("Wert 7.5 vom 06.01.24 08:00: in der Vorschau ausgelassen"),
        Note("zurückgehalten: Wert 2500 vom 07.01.24 08:00: über der oberen Kontrollgrenze (Nordtest CL) – außer "
             "Kontrolle")},
       {Line("10.5", "06.01.24  08:00")},
       {"Wert 7.5 vom 06.01.24 08:00", "Wert 2500 vom 07.01.24 08:00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string chart = MakeChart("karte.mwk");
    const std::string second = MakeChart("zweite.mwk");
    // Rows up to c.rows get the " D" mark and the rest an empty one. Rows 1 and 2 name karte.mwk
    // and row 3 zweite.mwk.
    for (int r = 1; r <= 3; ++r) Entry(r, r <= c.rows ? " D" : "", "", r <= 2 ? chart : second);
    HandOver(c.handOver);
    LeftOutValues leftOut;
    // Left-out values are keyed by row as well as chart, so 9.5 named for row 1 does not stop row
    // 2 from taking it.
    for (const LeftOut& l : c.leftOut) leftOut.Add(l.row, l.row <= 2 ? chart : second, l.dateTime, l.value);

    const TransferLog log = Run(&leftOut, c.hold);
    EXPECT_EQ(EntryLines(log), c.log);
    EXPECT_EQ(NewData(Data(chart)), c.newData);
    std::vector<std::string> skipped;
    for (const LogEntryInfo& e : log.Entries()) {
      skipped.insert(skipped.end(), e.leftOut.begin(), e.leftOut.end());
      skipped.insert(skipped.end(), e.held.begin(), e.held.end());
    }
    EXPECT_EQ(skipped, c.skipped);
    EXPECT_EQ(log.RefusedEntries(), 0);

    // A later run over the same export without the choice takes exactly those values.
    const std::vector<std::string> before = Data(chart), beforeSecond = Data(second);
    const TransferLog again = Run(nullptr, false);
    std::size_t added = Data(chart).size() - before.size() + Data(second).size() - beforeSecond.size();
    EXPECT_EQ(added, c.skipped.size());
    for (const LogEntryInfo& e : again.Entries()) EXPECT_TRUE(e.leftOut.empty() && e.held.empty());
  }
}

TEST_P(SkippedValuesTest, WithoutAChoiceTheLogIsThatOfAPlainRun) {
  const std::string chart = MakeChart("karte.mwk");
  Entry(1, " D", "", chart);
  // After 9, 11, 9, 11 and 10.5, 12.6 is only a Nordtest warning. So holding back takes nothing,
  // and the log must match the plain run.
  HandOver({Ho("06.01.24  08:00", 1, "10.5"), Ho("07.01.24  08:00", 1, "12.6")});
  LeftOutValues none, otherRow;
  otherRow.Add(2, chart, "06.01.24  08:00", "10.5");
  const std::vector<std::string> plain = EntryLines(Run(nullptr, false));
  for (const LeftOutValues* choice : {&none, &otherRow}) {
    // Rewriting the chart lets each run start from the same four values.
    MakeChart("karte.mwk");
    EXPECT_EQ(EntryLines(Run(choice, true)), plain);
  }
}

TEST_P(SkippedValuesTest, HeldByTheChartsRuleSetAndOnlyWhenOutOfControl) {
  // Existing 9, 11, 9, 11.5, 11.5, 11.5: a new 11.5 completes Westgard's 4-1s ("außer
  // Kontrolle"), which Nordtest does not know.
  struct RuleCase {
    QcRuleSet set;
    std::vector<std::string> log;
    std::size_t taken;
  };
  const RuleCase cases[] = {
      {QcRuleSet::Westgard,
       {Indented(Ansi("1 von 2 Werten übernommen")),
        Note("zurückgehalten: Wert 11,5 vom 07.01.24 08:00: vierter Wert in Folge außerhalb derselben 1s-Grenze "
             "(Westgard 4-1s) – außer Kontrolle")},
       1},
      {QcRuleSet::Nordtest, {Indented(Ansi("2 von 2 Werten übernommen"))}, 2},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(QcRuleSetName(c.set));
    ChartLayout layout;
    layout.limits = {kLimits};
    // Under Westgard, the new 11.5 is the fourth value in a row above 11 and is held, while 9.5 is
    // taken. Under Nordtest, 11.5 is inside the warning limits, and both values are taken.
    layout.data = DailyData(6, {"9", "11", "9", "11.5", "11.5", "11.5"});
    const std::string chart = Path("karte.mwk");
    WriteChart(chart, layout);
    Entry(1, " D", "", chart);
    HandOver({Ho("07.01.24  08:00", 1, "11.5"), Ho("08.01.24  08:00", 1, "9.5")});
    QcSettings settings;
    settings.SetChoice(chart, {c.set, false});
    // The settings choose the rule set for this chart only and are detached after the run.
    in.qcSettings = &settings;
    const TransferLog log = Run(nullptr, true);
    in.qcSettings = nullptr;
    EXPECT_EQ(EntryLines(log), c.log);
    EXPECT_EQ(Data(chart).size(), 6 + c.taken);
  }
}

// A pipeline with ahead 0 runs alone and has a sink; the other reads ahead. The name generator
// labels them in test output.
INSTANTIATE_TEST_SUITE_P(Pipeline, SkippedValuesTest,
                         ::testing::Values(TransferPipeline{0, 1}, TransferPipeline{7, 4}),
                         [](const ::testing::TestParamInfo<TransferPipeline>& info) {
                           return info.param.ahead == 0 ? std::string("alone") : std::string("readAhead");
                         });

} // namespace
