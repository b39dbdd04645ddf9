// Boundaries of the transfer not covered elsewhere: a chart of exactly 3300 entries,
// and the entry-number field of the hand-over file in the forms a number can take.
#include "transfer_harness.h"

using namespace quintrel;
using namespace quintrel::test;

namespace {

class TransferBoundariesTest : public TransferHarness {};

TEST_F(TransferBoundariesTest, ChartOfExactly3300EntriesIsWarnedButStillTakesValues) {
  ChartLayout layout;
  layout.data = DailyData(3300, {"1.5", "2.5"});
  const std::string chart = Path("gross.mwk");
  WriteChart(chart, layout);
  HandOver({Ho("01.01.40  08:00", 1, "9.9")});
  Entry(1, " D", "", chart);
  const auto log = Transfer();
  EXPECT_EQ(std::vector<std::string>(log.begin() + 1, log.end()),
            (std::vector<std::string>{Indented(Ansi("Karte enthält >3000 Einträge. Folgekarte anlegen!")),
                                      Indented(Ansi("1 von 1 Werten übernommen"))}));
  ASSERT_EQ(messages.dialogs.size(), 1u);
  EXPECT_EQ(messages.dialogs[0].kind, dkError);
  EXPECT_EQ(Data(chart).size(), 3301u);
  EXPECT_EQ(Data(chart).back(), DataLine("9.9", "01.01.40  08:00", "Meier / messung.csv"));
}

TEST_F(TransferBoundariesTest, EntryNumberFieldIsReadAsANumber) {
  ChartLayout layout;
  layout.data = DailyData(1);
  const std::string chart = Path("karte.mwk");
  WriteChart(chart, layout);
  HandOver({
      Ho("05.03.24  08:00", 1, "1.1"),
      "05.03.24  08:01^ 1 ^1.2^",      // blanks around the number
      "05.03.24  08:02^01^1.3^",       // leading zero
      "05.03.24  08:03^+1^1.4^",       // plus sign
      "05.03.24  08:04^2^9.1^",        // another entry
      "05.03.24  08:05^12^9.2^",       // starts with 1, is 12
      "05.03.24  08:06^1x^9.3^",       // not a number
      "05.03.24  08:07^^9.4^",         // no number
      "05.03.24  08:08 1 9.5",         // no separators at all
      "05.03.24  08:09^1",             // entry 1 without a value: skipped
      "05.03.24  08:10^1^1.5^letzte",
  });
  Entry(1, " D", "", chart);
  const auto log = Transfer();
  EXPECT_EQ(log.back(), Indented(Ansi("5 von 5 Werten übernommen")));
  const std::string origin = "Meier / messung.csv";
  EXPECT_EQ(Data(chart), (std::vector<std::string>{
                             layout.data[0],
                             DataLine("1.1", "05.03.24  08:00", origin),
                             DataLine("1.2", "05.03.24  08:01", origin),
                             DataLine("1.3", "05.03.24  08:02", origin),
                             DataLine("1.4", "05.03.24  08:03", origin),
                             DataLine("1.5", "05.03.24  08:10", origin, "letzte"),
                         }));
}

} // namespace
