// Chart title and the settings the transfer reads from a chart.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "chart/chart_file.h"
#include "core/cp1252.h"
#include "core/section_list.h"
#include "core/text_util.h"
#include "support/chart_fixture.h"
#include "support/fake_messages.h"

namespace fs = std::filesystem;
using namespace quintrel;
using namespace quintrel::test;

namespace {

// Gives each test its own temporary directory, named with a random number and removed with all its
// contents in TearDown, and holds a FakeMessages for the length of each test.
class ChartFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("qchartfile_" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string Path(const std::string& name) const { return (dir / name).string(); }

  // Writes the layout as karte.mwk, loads it into a TSList and hands the list to
  // ReadChartSettings. Every call overwrites the same file.
  ChartSettings SettingsOf(const ChartLayout& layout) {
    std::string p = Path("karte.mwk");
    WriteChart(p, layout);
    TSList list;
    EXPECT_TRUE(list.LoadFromFile(p, 1, 0));
    return ReadChartSettings(list);
  }

  fs::path dir;
  FakeMessages messages;
};

TEST_F(ChartFileTest, TitleOfEncodedChart) {
  ChartLayout layout;
  layout.title = Ansi("Blei in Trinkwasser, Zulauf Süd");
  WriteChart(Path("a.mwk"), layout);
  EXPECT_EQ(ReadChartTitle(Path("a.mwk")), layout.title);
}

// An empty title, a missing file and an empty path all read as no title. So do a plain
// tab-separated text file and a file of raw bytes.
TEST_F(ChartFileTest, NoTitleWhenFileStartsWithHeaderIsMissingOrIsNoText) {
  ChartLayout layout;
  layout.title = "";
  WriteChart(Path("b.mwk"), layout);
  EXPECT_EQ(ReadChartTitle(Path("b.mwk")), "");
  EXPECT_EQ(ReadChartTitle(Path("fehlt.mwk")), "");
  EXPECT_EQ(ReadChartTitle(""), "");

  std::ofstream(Path("c.mwk"), std::ios::binary) << "abc\tdef\r\n";
  EXPECT_EQ(ReadChartTitle(Path("c.mwk")), "");
  std::ofstream(Path("d.mwk"), std::ios::binary) << std::string("\x01\x02\xff\x00zz", 6);
  EXPECT_EQ(ReadChartTitle(Path("d.mwk")), "");
}

TEST_F(ChartFileTest, ParameterLines) {
  struct Case {
    std::vector<std::string> params;
    bool preliminaryDone;
    int autoLimits;
    int periodLen;
    double percent;
    int subgroup;
  };
  // The five parameter fields map in order to preliminaryDone, AutoLimits, PeriodLen, Percent and
  // SubgroupSize. A period of 100 comes back as 60, while 5 and "abc" both give 15, and "45 Werte"
  // keeps its leading 45. The percent accepts a decimal comma and exponent form. The subgroup size
  // rounds halves to even, so 4.5 gives 4 and 5.5 gives 6.
  const Case cases[] = {
      {{"1", "1", "30", "10", "3"}, true, 1, 30, 10.0, 3},
      {{"0", "0", "100", "2,5", "4.5"}, false, 0, 60, 2.5, 4},  // 4.5 rounds to the even 4
      {{" 1 ", " 0 ", "5", "", ""}, true, 0, 15, 0.0, 0},
      {{"1", "ja", "abc", "x", "5.5"}, true, 1, 15, 0.0, 6},
      {{"1", "", "45 Werte", "-7", "2"}, true, 1, 45, -7.0, 2},
      {{"01", "00", "  16", "1e1", "10"}, true, 1, 16, 10.0, 10},
  };
  for (const auto& c : cases) {
    // The trace names the second and third fields so that a failing row can be found.
    SCOPED_TRACE(c.params[1] + "|" + c.params[2]);
    ChartLayout layout;
    layout.params = c.params;
    ChartSettings s = SettingsOf(layout);
    EXPECT_EQ(s.preliminaryDone, c.preliminaryDone);
    // AutoLimits reads 0 only for a field that trims to exactly "0"; "ja", an empty field and "00"
    // all give 1.
    EXPECT_EQ(s.AutoLimits, c.autoLimits);
    EXPECT_EQ(s.PeriodLen, c.periodLen);
    EXPECT_DOUBLE_EQ(s.Percent, c.percent);
    EXPECT_EQ(s.SubgroupSize, c.subgroup);
  }
}

// Without a parameter section every field reads as empty, which gives the defaults for empty
// fields: preliminary done, automatic limits, a period of 15, and 0 for both percent and subgroup
// size.
TEST_F(ChartFileTest, MissingParameterSectionReadsAsEmptyLines) {
  ChartLayout layout;
  layout.withParams = false;
  ChartSettings s = SettingsOf(layout);
  EXPECT_TRUE(s.preliminaryDone);
  EXPECT_EQ(s.AutoLimits, 1);
  EXPECT_EQ(s.PeriodLen, 15);
  EXPECT_EQ(s.Percent, 0.0);
  EXPECT_EQ(s.SubgroupSize, 0);
}

TEST_F(ChartFileTest, ChartTypeFromHeadLine5) {
  // The chart type is the leading integer of the head line once blanks are skipped. Text after it
  // is ignored, and an empty or blank line gives 0.
  const std::pair<std::string, int> cases[] = {{"1", 1}, {"  4  ", 4}, {"7 Spannweite", 7}, {"", 0}, {"   ", 0}};
  for (const auto& [line, type] : cases) {
    SCOPED_TRACE(line);
    ChartLayout layout;
    layout.chartType = line;
    EXPECT_EQ(SettingsOf(layout).ChartType, type);
  }
}

// Leading blanks are skipped and digits are read up to the first other character. A line that does
// not start with a digit gives 0, and a number too large for int is clamped to INT_MAX.
TEST(LeadingInteger, DigitsUpToTheFirstOtherCharacter) {
  EXPECT_EQ(LeadingInteger("  31 10.5^2"), 31);
  EXPECT_EQ(LeadingInteger("x12"), 0);
  EXPECT_EQ(LeadingInteger(""), 0);
  EXPECT_EQ(LeadingInteger("99999999999999999999"), 2147483647);
}

// ChartKinds is a table of four entries, each pairing an extension with a type text.
TEST(ChartKinds, ExtensionsAndTypeTexts) {
  ASSERT_EQ(ChartKinds().size(), 4u);
  EXPECT_STREQ(ChartKinds()[0].extension, "mwk");
  EXPECT_STREQ(ChartKinds()[2].typeText, "Wiederauffindungsraten-Karten (*.wfk)");
  EXPECT_STREQ(ChartKinds()[3].typeText, "Spannweitenkarten (*.spk)");
}

} // namespace

// The fields of a caret-separated chart line: trimmed of blanks, cut to a short
// text, empty past the line's last field.
TEST(SplitCaretFields, FieldsTrimmedCutAndEmptyPastTheEnd) {
  // A 300-character field comes back cut to its first 255 characters.
  const std::string longField(300, 'x');
  struct Case {
    std::string line;
    std::vector<std::string> fields;  // the first four
  } cases[] = {
      {"01.02.2026 08:15^12,5^ Bem ^X", {"01.02.2026 08:15", "12,5", "Bem", "X"}},
      {"a^^b", {"a", "", "b", ""}},
      {"", {"", "", "", ""}},
      {"^", {"", "", "", ""}},
      {"  ^  ^  ^  ^  ", {"", "", "", ""}},
      {"a^b^c^d^e^f", {"a", "b", "c", "d"}},
      {"only one", {"only one", "", "", ""}},
      {longField + "^1", {longField.substr(0, 255), "1", "", ""}},
      {"a\t^ b c ", {"a\t", "b c", "", ""}},
  };
  // SplitCaretFields fills exactly the number of views it is given, so fields after the fourth are
  // dropped. A tab inside a field stays, while the surrounding blanks are trimmed.
  for (const Case& c : cases) {
    std::string_view f[4];
    SplitCaretFields(c.line, f, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(std::string(f[i]), c.fields[static_cast<std::size_t>(i)]) << c.line << " field " << i;
  }
  // Views point into the line: the caller keeps the line, not copies.
  const std::string line = "x^ y ";
  std::string_view f[2];
  SplitCaretFields(line, f, 2);
  // For "x^ y ", the second view starts at offset 3, just past the caret and the blank after it,
  // inside the caller's string.
  EXPECT_EQ(f[1].data(), line.data() + 3);
}

// Lines of every length around the 16 to 64 characters split from one mask of their
// carets, against a field-by-field search.
TEST(SplitCaretFields, GeneratedLinesAgainstAFieldByFieldSearch) {
  // The fixed seed of 7 makes the 3000 lines the same on every run. Each line is 0 to 79
  // characters drawn from letters, blanks, carets, digits, dots and commas.
  std::mt19937 random(7);
  for (int round = 0; round < 3000; ++round) {
    const std::size_t length = random() % 80;
    std::string line;
    for (std::size_t i = 0; i < length; ++i) line += "ab ^1.,"[random() % 7];
    // Each line is split into 4 and into 9 fields. The reference walks the line caret by caret and
    // trims each piece with TrimmedView, and once no caret is left, every later field is an empty
    // view.
    for (std::size_t count : {std::size_t{4}, std::size_t{9}}) {
      std::string_view f[9], expected[9];
      SplitCaretFields(line, f, count);
      std::string_view rest = line;
      for (std::size_t i = 0; i < count; ++i) {
        const std::size_t caret = rest.find('^');
        expected[i] = TrimmedView(rest.substr(0, caret));
        rest = caret == std::string_view::npos ? std::string_view() : rest.substr(caret + 1);
      }
      // ASSERT stops the test at the first mismatch and prints the line and the field number.
      for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(f[i], expected[i]) << "\"" << line << "\" field " << i;
    }
  }
}
