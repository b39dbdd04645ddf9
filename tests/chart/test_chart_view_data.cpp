// Reading a chart for display: head, points (texts kept), limits periods, and the
// files that are refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "chart/chart_view_data.h"
#include "core/cp1252.h"
#include "support/chart_fixture.h"
#include "support/fake_messages.h"

using namespace quintrel;
using namespace quintrel::test;

namespace {

// Gives each test a temporary directory named with a random number, deleted with its contents in
// TearDown, and a FakeMessages whose dialog list ReadsHeadPointsAndLimits checks is empty.
class ChartViewDataTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("qview_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string Path(const std::string& name) const { return (dir / name).string(); }

  std::filesystem::path dir;
  FakeMessages messages;
};

} // namespace

TEST_F(ChartViewDataTest, ReadsHeadPointsAndLimits) {
  ChartLayout layout;
  layout.title = Ansi("Blei Kontrollstandard Ö");
  // Each limits line starts with the entry from which it applies, followed by nine caret fields:
  // mean, s, upper outer, upper control, upper warning, lower warning, lower control, lower outer
  // and period length.
  layout.limits = {"   1 10^1^13^13^12^8^7^7^15", "  31 20.5^2.25^30^26.5^25^16^14^11^15"};
  // The data lines cover a full line with a remark, a text value, a bare number without carets,
  // and a line with surrounding blanks and an empty last field.
  layout.data = {DataLine("24,9", "29.01.24  08:05", "Berger / LAUF.DAT", Ansi("Säule")), DataLine("n.b.", "30.01.24"),
                 "7.5", "  12.5^31.01.24  08:25^Meier / x.csv^  "};
  const std::string chart = Path("blei.mwk");
  WriteChart(chart, layout);

  ChartViewData v;
  std::string error;
  ASSERT_TRUE(ReadChartForView(chart, v, error)) << error;
  EXPECT_EQ(Utf8(v.head.title), "Blei Kontrollstandard Ö");
  EXPECT_EQ(v.head.laboratory, "Testlabor");
  EXPECT_EQ(v.head.parameter, "Blei");
  EXPECT_EQ(v.head.unit, "mg/l");
  EXPECT_EQ(v.head.method, "ICP");
  EXPECT_EQ(v.head.chartType, 1);
  EXPECT_EQ(v.head.kind, "Mittelwertkarte");
  EXPECT_FALSE(v.rangeChart);

  ASSERT_EQ(v.points.size(), 4u);
  EXPECT_EQ(v.points[0].entry, 1);
  EXPECT_EQ(v.points[0].valueText, "24,9");
  // "24,9" counts as numeric, with the comma read as a decimal point, giving 24.9.
  EXPECT_TRUE(v.points[0].numeric);
  EXPECT_DOUBLE_EQ(v.points[0].value, 24.9);
  EXPECT_EQ(v.points[0].dateTime, "29.01.24  08:05");
  EXPECT_EQ(v.points[0].origin, "Berger / LAUF.DAT");
  EXPECT_EQ(Utf8(v.points[0].remark), "Säule");
  // A text is kept and shown, never taken for 0.
  EXPECT_EQ(v.points[1].valueText, "n.b.");
  EXPECT_FALSE(v.points[1].numeric);
  // ShortDateTime leaves a date without a time unchanged and folds the double blank before a time
  // into one blank.
  EXPECT_EQ(ShortDateTime(v.points[1].dateTime), "30.01.24");
  // A line without "^" is a value with empty fields; lines are trimmed.
  EXPECT_EQ(v.points[2].dateTime, "");
  // The stored line is trimmed at both ends, so the trailing blanks go but the last caret stays.
  EXPECT_EQ(v.points[3].line, "12.5^31.01.24  08:25^Meier / x.csv^");
  EXPECT_EQ(ShortDateTime(v.points[3].dateTime), "31.01.24 08:25");

  ASSERT_EQ(v.limits.size(), 2u);
  const ChartLimits& l = v.limits[1];
  EXPECT_EQ(l.startEntry, 31);
  EXPECT_TRUE(l.valid);
  EXPECT_DOUBLE_EQ(l.mean, 20.5);
  EXPECT_DOUBLE_EQ(l.s, 2.25);
  EXPECT_DOUBLE_EQ(l.upperOuter, 30);
  EXPECT_DOUBLE_EQ(l.upperControl, 26.5);
  EXPECT_DOUBLE_EQ(l.upperWarning, 25);
  EXPECT_DOUBLE_EQ(l.lowerWarning, 16);
  EXPECT_DOUBLE_EQ(l.lowerControl, 14);
  EXPECT_DOUBLE_EQ(l.lowerOuter, 11);
  EXPECT_EQ(l.periodLen, 15);
  EXPECT_EQ(l.meanText, "20.5");
  // LimitsIndexAt picks the last period whose start entry is not above the entry asked for. Entry
  // 30 falls in the period starting at 1, while 31 and any later entry, such as 3000, fall in the
  // period starting at 31.
  EXPECT_EQ(v.LimitsIndexAt(30), 0);
  EXPECT_EQ(v.LimitsIndexAt(31), 1);
  EXPECT_EQ(v.LimitsIndexAt(3000), 1);
  EXPECT_TRUE(messages.dialogs.empty());
}

// Chart type 4 makes a range chart. Of the three limits lines, the empty one is dropped, and the
// one with text fields is kept but marked not valid.
TEST_F(ChartViewDataTest, RangeChartsAndLimitsLinesThatAreNotNumbers) {
  ChartLayout layout;
  layout.chartType = "4";
  layout.limits = {"  16 0.35^0.13^1.15^1.15^0.99^0^0^0^15", "  31 x^y", ""};
  const std::string chart = Path("sw.spk");
  WriteChart(chart, layout);
  ChartViewData v;
  std::string error;
  ASSERT_TRUE(ReadChartForView(chart, v, error));
  EXPECT_TRUE(v.rangeChart);
  EXPECT_EQ(v.head.kind, "Spannweitenkarte");
  ASSERT_EQ(v.limits.size(), 2u);
  EXPECT_FALSE(v.limits[1].valid);
  // Entry 15 lies before the first period, which starts at 16, so the lookup returns -1. No data
  // lines were written, so there are no points.
  EXPECT_EQ(v.LimitsIndexAt(15), -1);
  EXPECT_TRUE(v.points.empty());
}

// A missing file and an encoded section file without a chart head each give their own error, with
// the path after a CR.
TEST_F(ChartViewDataTest, RefusesWhatIsNoChart) {
  ChartViewData v;
  std::string error;
  EXPECT_FALSE(ReadChartForView(Path("fehlt.mwk"), v, error));
  EXPECT_EQ(Utf8(error), "Kontrollkarte nicht gefunden:\r" + Path("fehlt.mwk"));

  // The base data is an encoded section file, but has no chart head.
  WriteEncodedLines(Path("orvbasis.dat"), {"ORV Basisdaten", "[FIRMA]", "Labor", "[PERSONEN]", "0LABOR Anna"});
  EXPECT_FALSE(ReadChartForView(Path("orvbasis.dat"), v, error));
  EXPECT_EQ(Utf8(error), "Keine ORV-Kontrollkarte:\r" + Path("orvbasis.dat"));

  // A plain text file that is not encoded is refused as well, and the view takes no points from
  // it.
  std::ofstream(Path("text.mwk")) << "[HEAD]\r\n1\r\n[DATA]\r\n1^01.01.24\r\n";
  EXPECT_FALSE(ReadChartForView(Path("text.mwk"), v, error));
  EXPECT_TRUE(v.points.empty());
}

// The start entry is the line's leading integer. The rest is split at carets into nine trimmed
// texts, with fields past the ninth dropped and missing ones left empty.
TEST(ParseLimitsLine, FieldsAsSplitAndTrimmed) {
  using Texts = std::vector<std::string>;
  struct {
    const char* line;
    int start;
    Texts texts;
    bool valid;
    int period;
  } cases[] = {
      {"  16 25.06^0.32^27.5^26^25.7^24.4^24.1^22.5^15", 16,
       {"25.06", "0.32", "27.5", "26", "25.7", "24.4", "24.1", "22.5", "15"}, true, 15},
      {" 121  1,5 ^ 0.2 ^^^^^^^ 8 ^zuviel", 121, {"1,5", "0.2", "", "", "", "", "", "", "8"}, true, 8},
      {"   1 3^x", 1, {"3", "x", "", "", "", "", "", "", ""}, false, 0},
      {"  7", 7, {"", "", "", "", "", "", "", "", ""}, false, 0},
      {"", 0, {"", "", "", "", "", "", "", "", ""}, false, 0},
  };
  // Row two shows that empty limit fields still leave a line valid. Row three, with "x" as s and
  // no period, is invalid with a period of 0, and an empty line gives start entry 0.
  for (const auto& c : cases) {
    const ChartLimits l = ParseLimitsLine(c.line);
    EXPECT_EQ(l.startEntry, c.start) << c.line;
    EXPECT_EQ(l.texts, c.texts) << c.line;
    EXPECT_EQ(l.meanText, c.texts[0]) << c.line;
    EXPECT_EQ(l.sText, c.texts[1]) << c.line;
    EXPECT_EQ(l.valid, c.valid) << c.line;
    EXPECT_EQ(l.periodLen, c.period) << c.line;
  }
  // The mean is read from the trimmed text with a decimal comma: "1,5" gives 1.5.
  EXPECT_DOUBLE_EQ(ParseLimitsLine(" 121  1,5 ^ 0.2 ^").mean, 1.5);
}

// The extension decides first, regardless of case, as with BWK. "/a.b/karte" has a dot only in a
// directory name, so type digit 5 names it, and an unknown extension such as txt also falls back
// to the digit.
TEST(ChartKindName, ByExtensionElseByTypeDigit) {
  EXPECT_EQ(ChartKindName("/a/b.BWK", 1), "Blindwertkarte");
  EXPECT_EQ(ChartKindName("c:\\k.wfk", 3), "Wiederauffindungsraten-Karte");
  EXPECT_EQ(ChartKindName("/a.b/karte", 5), "Spannweitenkarte");
  EXPECT_EQ(ChartKindName("karte.txt", 2), "Einzelwertkarte");
}
