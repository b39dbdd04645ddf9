/*
 * Runs the export's row selection against small files in a temporary folder and compares each
 * run's hand-over lines or its single message with fixed expectations. MatchTerm and
 * LoadTransferList are checked on their own first; the remaining cases drive SelectRows through
 * the SelectRowsTest fixture, which writes an export file, fills a TransferTable and calls Run.
 * Run clears the fake messages before each call, so every case sees only its own texts and
 * dialogs, and it checks that the bytes SelectRows keeps match the hand-over file. A hand-over
 * line reads date and time, entry number, value and remark, joined by '^'.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/cp1252.h"
#include "export/export_reader.h"
#include "export/export_table.h"
#include "export/row_selection.h"
#include "export_test_files.h"
#include "support/fake_messages.h"

namespace quintrel {
namespace {

using test::CrLfLines;
using test::FakeMessages;
using test::ReadCrLfLines;
using test::SemicolonRun;
using test::TempDir;
using test::WriteBytes;

// Expected message texts; the number, date and sequence texts end where SelectRows appends the
// place it found, such as "E / 3" (column letter and 1-based file line) or a line number.
const std::string kNoData = "Export-Datei enthält keine Daten zur Übernahme";
const std::string kNumberMsg = "Export-Datei enthält unzulässigen numerischen\rEintrag in Spalte/Zeile  ";
const std::string kDateMsg = "Export-Datei enthält unzulässige\rDatum-/Zeit-Angabe in Zeile ";
const std::string kSequenceMsg = "Zeitfolgefehler in der\rExport-Datei in Zeile ";

// --- MatchTerm ---------------------------------------------------------------

TEST(MatchTerm, PrefixExactAndEmpty) {
  struct Case {
    const char* text;
    const char* pattern;
    bool match;
  };
  // A pattern ending in '*' compares only the text before it as a prefix; any other pattern must
  // equal the text exactly and case-sensitively, so "A*B" matches only itself, "" matches nothing,
  // and a lone "*" matches even "".
  const std::vector<Case> cases = {
      {"PROBE 12", "PROBE*", true}, {"PROBE", "PROBE*", true},   {"PRO", "PROBE*", false},
      {"XPROBE", "PROBE*", false},  {"PROBE", "PROBE", true},    {"PROBE 1", "PROBE", false},
      {"", "*", true},              {"ALLES", "*", true},        {"", "", false},
      {"A", "", false},             {"A*B", "A*B", true},        {"AXB", "A*B", false},
      {"probe", "PROBE", false},    {"NO3", "NO3", true},        {"NO3 ", "NO3", false},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchTerm(c.text, c.pattern), c.match) << c.text << " / " << c.pattern;
}

// --- LoadTransferList --------------------------------------------------------

struct TestGrid {
  // LoadTransferList reads grid rows 1 to rowCount - 1, since row 0 is the header, so the default
  // of 51 allows at most 50 entries.
  int rowCount = 51;
  // Row r of the grid is rows[r - 1], so grid row 1 is the first entry and the header row never
  // has to be stored.
  std::vector<std::vector<std::string>> rows;  // rows[r - 1] = {number, value, condition, chart}
  std::string Cell(int c, int r) const {
    // Rows or columns outside the stored ones read as empty, which LoadTransferList treats like a
    // blank value cell and so as the end of the list.
    if (r < 1 || r > static_cast<int>(rows.size()) || c < 0 || c > 3) return {};
    return rows[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c)];
  }
};

TEST(LoadTransferList, ColumnsConditionsAndEnd) {
  TestGrid grid;
  grid.rows = {
      {"1.", " E", "", "a.mwk"},
      {"2.", " E", " D:NO3   ", "b.mwk"},
      {"3.", "AB", "AA:PROBE*", "c.mwk"},
      {"4.", "E", "D:NH4", "d.mwk"},  // typed without the leading blank
      {"5.", " F", " C:", "e.mwk"},
      {"6.", "  ", " D:X", "f.mwk"},  // blank value cell ends the list
      {"7.", " G", "", "g.mwk"},
  };
  // Column letters count from A = 0: " E" gives value column 4 and "AB" gives 27. "AA:PROBE*"
  // gives condition column 26 with content "PROBE*", and trailing blanks of a condition are
  // dropped.
  const TransferTable t = LoadTransferList(grid);
  // Row 6 has a blank value cell, so rows 6 and 7 are not read and 5 entries remain.
  ASSERT_EQ(t.Count(), 5);
  EXPECT_EQ(t.entries[0].valueColumn, 4);
  EXPECT_EQ(t.entries[0].conditionColumn, -1);
  EXPECT_EQ(t.entries[0].conditionContent, "");
  EXPECT_EQ(t.entries[1].conditionColumn, 3);
  EXPECT_EQ(t.entries[1].conditionContent, "NO3");
  EXPECT_EQ(t.entries[2].valueColumn, 27);
  EXPECT_EQ(t.entries[2].conditionColumn, 26);
  EXPECT_EQ(t.entries[2].conditionContent, "PROBE*");
  EXPECT_EQ(t.entries[3].valueColumn, 4);
  EXPECT_EQ(t.entries[3].conditionColumn, 3);
  EXPECT_EQ(t.entries[3].conditionContent, "NH4");
  // " C:" still sets a condition column (2) but leaves the content empty, whereas an empty
  // condition cell gives -1, meaning no condition.
  EXPECT_EQ(t.entries[4].conditionColumn, 2);
  EXPECT_EQ(t.entries[4].conditionContent, "");
}

TEST(LoadTransferList, AtMostFiftyEntriesAndContentLimit) {
  TestGrid grid;
  grid.rowCount = 61;
  // Sixty rows, each with a 300-character condition, cover both limits at once.
  for (int i = 1; i <= 60; ++i) grid.rows.push_back({"", " A", " B:" + std::string(300, 'X'), ""});
  TransferTable t = LoadTransferList(grid);
  // Only 50 entries are read, and each condition content is cut to 250 characters.
  ASSERT_EQ(t.Count(), 50);
  EXPECT_EQ(t.entries[49].conditionContent.size(), 250u);

  // Only the rows the grid has count (row 0 is the header).
  grid.rowCount = 4;
  // With rowCount 4, rows 1 to 3 are read even though the grid stores 60; with 0 no row is read
  // and the list is empty.
  EXPECT_EQ(LoadTransferList(grid).Count(), 3);
  grid.rowCount = 0;
  EXPECT_EQ(LoadTransferList(grid).Count(), 0);
}

// --- SelectRows --------------------------------------------------------------

class SelectRowsTest : public ::testing::Test {
protected:
  TempDir dir;
  FakeMessages messages;
  RunParams params;
  TransferTable table;
  // SelectRows writes the source file name it found into this string, which SourceFileField
  // checks.
  std::string source;

  void SetUp() override {
    params = SemicolonRun(dir.File("export.csv"), dir.File("ab12cd34.tfl"), "P", -1);
  }

  void Export(const std::vector<std::string>& lines) { WriteBytes(params.exportFile, CrLfLines(lines)); }
  // A header and n lines a minute apart, their values 0, 1, 2, ...
  void ExportMinutes(int n) {
    std::vector<std::string> lines = {"Probe;Datum;Zeit;Wert"};
    // Times are written without padding, e.g. i = 399 gives "6:39", which the hand-over turns into
    // "06:39". The header's first cell "Probe" does not equal the selection term "P", so only the
    // n data lines are selected.
    for (int i = 0; i < n; ++i)
      lines.push_back("P;05.03.2024;" + std::to_string(i / 60) + ":" + std::to_string(i % 60) + ";" + std::to_string(i));
    Export(lines);
  }
  // Value column 4 is E; a condition column of -1 with no content makes the entry take every
  // selected line.
  static TransferRow Entry(int valueColumn, int conditionColumn = -1, std::string content = "") {
    TransferRow r;
    r.valueColumn = static_cast<int16_t>(valueColumn);
    r.conditionColumn = static_cast<int16_t>(conditionColumn);
    r.conditionContent = std::move(content);
    return r;
  }
  // The hand-over file's bytes as SelectRows keeps them for the transfer.
  std::string written = "stale";
  // written starts as "stale", so a failed run must clear it to pass the check below.
  bool Run() {
    messages.Clear();
    // The null reader makes SelectRows open the export file itself;
    // SelectsFromAReaderTheGridHasRead passes an open reader instead.
    const bool ok = SelectRows(params, table, source, nullptr, &written);
    // Kept only as they are in the file.
    if (ok && !written.empty()) {
      // When SelectRows keeps the bytes, they must be exactly those of the hand-over file.
      EXPECT_EQ(written, test::ReadBytes(params.handOverFile));
    }
    if (!ok) {
      EXPECT_EQ(written, "");
    }
    return ok;
  }
  // Reads the hand-over file back as lines split at CR LF.
  std::vector<std::string> HandOver() const { return ReadCrLfLines(params.handOverFile); }
  std::vector<std::string> Texts() const { return messages.Texts(); }
  static std::vector<std::string> One(const std::string& s) { return {s}; }
};

// Columns: A sample, B date, C time, D parameter, E value, F remark.
TEST_F(SelectRowsTest, SelectsLinesAndEntriesInOrder) {
  Export({
      "Bezeichnung;Datum;Zeit;Parameter;Wert;Bemerkung",
      "",
      "Probe 12;05.03.2024;08:15;NO3;12,47;Probe 7",
      "Kalibrierung;05.03.2024;08:20;NO3;99;x",
      "PROBE 13;05.03.2024;08:30;nh4;0.5;a^b\t",
      "PRO;05.03.2024;08:40;NO3;1;x",
      "probe 14;06.03.2024;7:00;NO3;3",
  });
  // The selection column is upper-cased before matching, so "Probe 12" and "probe 14" pass while
  // "PRO" is shorter than the prefix and "Kalibrierung" fails.
  params.selectionTerm = "PROBE*";
  // Remark column 5 is F; the line "probe 14" has no sixth field and hands over an empty remark.
  params.remarkColumn = 5;
  // Entry 3 takes every line, so each selected line yields its matching NO3 or NH4 entry followed
  // by entry 3.
  table.entries = {Entry(4, 3, "NO3"), Entry(4, 3, "NH4"), Entry(4)};
  ASSERT_TRUE(Run()) << ::testing::PrintToString(Texts());
  EXPECT_TRUE(messages.dialogs.empty());
  EXPECT_EQ(source, params.exportFile);
  // In the remark, '^' becomes a blank and a tab becomes '.', so "a^b\t" arrives as "a b." and
  // cannot break the '^' layout; dates shrink to two-digit years and "7:00" is padded to "07:00".
  EXPECT_EQ(HandOver(), (std::vector<std::string>{
                            "05.03.24  08:15^1^12,47^Probe 7",
                            "05.03.24  08:15^3^12,47^Probe 7",
                            "05.03.24  08:30^2^0.5^a b.",
                            "05.03.24  08:30^3^0.5^a b.",
                            "06.03.24  07:00^1^3^",
                            "06.03.24  07:00^3^3^",
                        }));
  EXPECT_FALSE(written.empty());
}

TEST_F(SelectRowsTest, ValueTextsAreHandedOverShortened) {
  // Quotes and surrounding blanks are removed and the sign and exponent are kept. The two long
  // numbers come back 11 characters long, the 15-digit integer in exponent form.
  const std::vector<std::pair<std::string, std::string>> values = {
      {"\"12,5\"", "12,5"},
      {"\" 1,5\"", "1,5"},
      {" 7 ", "7"},
      {"+3", "+3"},
      {"-0.25", "-0.25"},
      {"1.5E3", "1.5E3"},
      {"3.14159265358979", "3.141592653"},
      {"\"3,14159265358979\"", "3,141592653"},
      {"123456789012345", "1.23457E+14"},
  };
  // With ',' as separator a decimal comma has to sit inside quotes, or it would split the value
  // into two fields.
  params.separator = ',';  // decimal commas come quoted
  std::vector<std::string> lines = {"Probe,Datum,Zeit,Wert"};
  for (const auto& v : values) lines.push_back("P,05.03.2024,08:15," + v.first + ",");
  Export(lines);
  table.entries = {Entry(3)};
  ASSERT_TRUE(Run()) << ::testing::PrintToString(Texts());
  const auto out = HandOver();
  ASSERT_EQ(out.size(), values.size());
  for (std::size_t i = 0; i < values.size(); ++i)
    EXPECT_EQ(out[i], "05.03.24  08:15^1^" + values[i].second + "^") << values[i].first;
}

TEST_F(SelectRowsTest, NumberErrorNamesColumnAndLine) {
  // Column AB (index 27) is the 28th field, so the wide line has a number there while the
  // six-field bad line has none.
  std::string wide = "P;01.03.2024;08:00;X";  // 28 fields, column AB holds 1
  for (int i = 4; i < 28; ++i) wide += ";1";
  struct Case {
    const char* name;
    std::string good;  // line 2, passes
    std::string bad;   // line 3
    int column;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"not a number", "P;01.03.2024;08:00;X;1", "P;02.03.2024;08:00;X;n.b.", 4, "E / 3"},
      {"empty cell", "P;01.03.2024;08:00;X;1", "P;02.03.2024;08:00;X;;r", 4, "E / 3"},
      {"thousands separator", "P;01.03.2024;08:00;X;1", "P;02.03.2024;08:00;X;1.234,5", 4, "E / 3"},
      {"beyond the line", wide, "P;02.03.2024;08:00;X;1", 27, "AB / 3"},
  };
  table.entries = {};
  for (const auto& c : cases) {
    // Line 4 has an invalid date; reading stops at line 3, so it is never reported.
    Export({"Probe;Datum;Zeit;Par;Wert", c.good, c.bad, "P;31.02.2024;08:00;X;1"});
    table.entries = {Entry(c.column)};
    EXPECT_FALSE(Run()) << c.name;
    EXPECT_EQ(Texts(), One(kNumberMsg + c.expected)) << c.name;
    ASSERT_EQ(messages.dialogs.size(), 1u);
    EXPECT_EQ(messages.dialogs[0].kind, dkError);
  }
}

TEST_F(SelectRowsTest, InvalidDateStopsEvenWithoutEntry) {
  Export({
      "Probe;Datum;Zeit;Par;Wert",
      "Kopf;kein Datum;;;",  // not relevant: its date is never looked at
      "",
      "P;01.03.2024;08:00;NO3;1",
      "P;31.02.2024;08:00;NH4;2",  // delivers to no entry, still an error
      "P;01.03.2024;08:00;NO3;x",
  });
  table.entries = {Entry(4, 3, "NO3")};
  EXPECT_FALSE(Run());
  EXPECT_EQ(Texts(), One(kDateMsg + "5"));
}

TEST_F(SelectRowsTest, TimeOrderIsCheckedPerEntry) {
  const std::vector<std::string> lines = {
      "Probe;Datum;Zeit;Par;Wert",
      "P;01.03.2024;10:00;NO3;1",
      "P;01.03.2024;10:00;NO3;2",  // equal time is fine
      "P;01.03.2024;09:00;NH4;3",
  };
  Export(lines);
  table.entries = {Entry(4)};
  EXPECT_FALSE(Run());
  EXPECT_EQ(Texts(), One(kSequenceMsg + "4"));

  // The same lines split between two entries interleave freely.
  table.entries = {Entry(4, 3, "NO3"), Entry(4, 3, "NH4")};
  // Each entry keeps its own last time: NO3 sees 10:00 twice, NH4 sees only 09:00.
  EXPECT_TRUE(Run()) << ::testing::PrintToString(Texts());
  EXPECT_EQ(HandOver().size(), 3u);

  // The century window: 2000 follows 1999.
  Export({"P;31.12.1999;23:59;NO3;1", "P;01.01.2000;00:00;NO3;2", "P;01.01.2000;;NO3;3"});
  table.entries = {Entry(4)};
  EXPECT_TRUE(Run()) << ::testing::PrintToString(Texts());
  // The third line has no time and hands over the date alone; it still passes the order check
  // after 00:00 on the same day.
  EXPECT_EQ(HandOver(), (std::vector<std::string>{"31.12.99  23:59^1^1^", "01.01.00  00:00^1^2^",
                                                  "01.01.00^1^3^"}));
}

TEST_F(SelectRowsTest, OneFaultyLineReportsTheNumberErrorFirst) {
  // Entry 1 takes column E on NO3 lines, entry 2 column F on every line.
  const std::string before = "P;01.03.2024;10:00;NH4;1;2";
  // Entries run in list order for each line, and the first error ends the run.
  table.entries = {Entry(4, 3, "NO3"), Entry(5)};

  // Number error in entry 1, time-order error in entry 2 of the same line.
  Export({"Probe", before, "P;01.03.2024;09:00;NO3;n.b.;5"});
  EXPECT_FALSE(Run());
  EXPECT_EQ(Texts(), One(kNumberMsg + "E / 3"));

  // The other way round the number of entry 2 is no longer looked at.
  table.entries = {Entry(5), Entry(4, 3, "NO3")};
  EXPECT_FALSE(Run());
  EXPECT_EQ(Texts(), One(kSequenceMsg + "3"));
}

TEST_F(SelectRowsTest, NothingToTransfer) {
  Export({"Probe;Datum;Zeit;Par;Wert", "Blank;01.03.2024;08:00;NO3;1", "P;01.03.2024;08:00;NO3;1"});
  struct Case {
    const char* name;
    std::string term;
    std::vector<TransferRow> entries;
  };
  // An empty term matches no line, as MatchTerm("", "") is false; an empty list or an unmet
  // condition also leaves nothing to hand over.
  const std::vector<Case> cases = {
      {"no line matches", "Q*", {Entry(4)}},
      {"empty selection term", "", {Entry(4)}},
      {"empty transfer list", "P", {}},
      {"condition never met", "P", {Entry(4, 3, "NH4")}},
  };
  for (const auto& c : cases) {
    params.selectionTerm = c.term;
    table.entries = c.entries;
    EXPECT_FALSE(Run()) << c.name;
    EXPECT_EQ(Texts(), One(kNoData)) << c.name;
    EXPECT_TRUE(HandOver().empty()) << c.name;
  }
}

// Formats 0 to 2 are day-month-year with '.', '-' and '/', 3 is packed ddmm followed by the year,
// 4 is packed with the year first, 5 to 8 repeat these as month-day, and 9 is a day number.
TEST_F(SelectRowsTest, AllTenDateFormats) {
  struct Case {
    int format;
    std::string date;
    std::string time;  // "=" puts date and time in the date column
    std::string expected;
  };
  // Seconds are dropped and "8.15" is read as a time. When both columns are set, the time column
  // wins over a time in the date column. In format 9, 0.34375 of a day is 495 minutes, i.e. 08:15,
  // while ",75" is ignored when no time column is set.
  const std::vector<Case> cases = {
      {0, "5.3.2024", "8:15:30", "05.03.24  08:15"},
      {0, "05.03.2024", "", "05.03.24"},
      {0, "05.03.2024 08:15", "=", "05.03.24  08:15"},
      {0, "05.03.2024 07:00", "08:15", "05.03.24  08:15"},  // separate columns: the time column counts
      {0, "5.3.24", "8.15", "05.03.24  08:15"},
      {1, "05-03-2024", "08:15", "05.03.24  08:15"},
      {2, "05/03/2024", "08:15", "05.03.24  08:15"},
      {3, "05032024", "08:15", "05.03.24  08:15"},
      {3, "050324", "", "05.03.24"},
      {4, "20240305", "08:15", "05.03.24  08:15"},
      {4, "240305", "", "05.03.24"},
      {5, "03.05.2024", "08:15", "05.03.24  08:15"},
      {6, "03-05-2024", "08:15", "05.03.24  08:15"},
      {7, "03/05/2024", "08:15", "05.03.24  08:15"},
      {7, "3/5/24 8:15", "=", "05.03.24  08:15"},
      {8, "03052024", "08:15", "05.03.24  08:15"},
      {8, "030524", "", "05.03.24"},
      {9, "45356.34375", "=", "05.03.24  08:15"},
      {9, "45356", "0.34375", "05.03.24  08:15"},
      {9, "45356,75", "", "05.03.24"},
  };
  table.entries = {Entry(3)};
  for (const auto& c : cases) {
    params.dateFormat = c.format;
    // "=" reads the time from the date column (1), an empty time sets no time column (-1), and any
    // other time uses column 2.
    params.timeColumn = c.time == "=" ? 1 : (c.time.empty() ? -1 : 2);
    Export({"P;" + c.date + ";" + (c.time == "=" ? "" : c.time) + ";1,5"});
    ASSERT_TRUE(Run()) << c.format << " " << c.date << " " << ::testing::PrintToString(Texts());
    EXPECT_EQ(HandOver(), One(c.expected + "^1^1,5^")) << c.format << " " << c.date;
  }

  // Packed formats need 6 or 8 digits; a day number beyond 2099 is no date.
  for (const auto& [format, date] : std::vector<std::pair<int, std::string>>{{4, "2024035"}, {3, "5032024"},
                                                                              {9, "73051"}, {0, "05.03.1979"}}) {
    // Seven packed digits fit neither the 6- nor the 8-digit form, 73051 lies past 2099, and 1979
    // is refused as well.
    params.dateFormat = format;
    params.timeColumn = -1;
    Export({"P;" + date + ";;1"});
    EXPECT_FALSE(Run()) << format << " " << date;
    EXPECT_EQ(Texts(), One(kDateMsg + "1")) << format << " " << date;
  }
}

TEST_F(SelectRowsTest, TwelveHourTimes) {
  struct Case {
    int format;
    std::string date;
    std::string time;  // "=" puts date and time in the date column
    std::string expected;  // empty: invalid
  };
  // Hours 1 to 12 take AM or PM in any case and with or without dots, and 12 AM becomes 00. A
  // 24-hour time with PM is accepted, but 13 or 0 with AM, a missing blank, trailing text or
  // minute 61 make the date invalid.
  const std::vector<Case> cases = {
      {0, "28.02.2019", "1:00:15 PM", "28.02.19  13:00"},
      {0, "28.02.2019", "12:14 AM", "28.02.19  00:14"},
      {0, "28.02.2019", "12:30 PM", "28.02.19  12:30"},
      {0, "28.02.2019", "11:59 a.m.", "28.02.19  11:59"},
      {0, "28.02.2019", "1:05 p.m.", "28.02.19  13:05"},
      {0, "28.02.2019", "1:05 pm", "28.02.19  13:05"},
      {0, "28.02.2019", "1:05 Am", "28.02.19  01:05"},
      {0, "28.02.2019", "13:05 PM", "28.02.19  13:05"},
      {7, "2/28/2019 12:14 AM", "=", "28.02.19  00:14"},
      {7, "2/28/2019 1:00:15 PM", "=", "28.02.19  13:00"},
      {0, "28.02.2019", "13:05 AM", ""},
      {0, "28.02.2019", "0:30 AM", ""},
      {0, "28.02.2019", "1:05PM", ""},
      {0, "28.02.2019", "1:05 PM x", ""},
      {0, "28.02.2019", "12:61 PM", ""},
  };
  table.entries = {Entry(3)};
  for (const auto& c : cases) {
    params.dateFormat = c.format;
    // Column 1 makes the date cell hold both parts, as in "2/28/2019 12:14 AM".
    params.timeColumn = c.time == "=" ? 1 : 2;
    Export({"P;" + c.date + ";" + (c.time == "=" ? "" : c.time) + ";2"});
    const bool ok = Run();
    if (c.expected.empty()) {
      EXPECT_FALSE(ok) << c.time;
      EXPECT_EQ(Texts(), One(kDateMsg + "1")) << c.time;
    } else {
      ASSERT_TRUE(ok) << c.date << " " << c.time << " " << ::testing::PrintToString(Texts());
      EXPECT_EQ(HandOver(), One(c.expected + "^1^2^")) << c.date << " " << c.time;
    }
  }
}

TEST_F(SelectRowsTest, SourceFileField) {
  struct Case {
    std::string field;
    int line;    // configured line
    int column;  // configured column
    std::string expected;  // empty: the export file name stays
  };
  // A path counts only with a drive letter from c to z followed by a backslash; blanks around it
  // are trimmed and '^' and tab are kept.
  const std::vector<Case> cases = {
      {"d:\\messung\\lauf12.csv", 1, 5, "d:\\messung\\lauf12.csv"},
      {"  Z:\\x.csv  ", 1, 5, "Z:\\x.csv"},
      {"e:\\a^b\tc.csv", 1, 5, "e:\\a^b\tc.csv"},  // taken unchanged
      {"A:\\x.csv", 1, 5, ""},
      {"b:\\x.csv", 1, 5, ""},
      {"lauf12.csv", 1, 5, ""},
      {"c:/x.csv", 1, 5, ""},
      {"c:", 1, 5, ""},
      {"d:\\messung\\lauf12.csv", 2, 5, ""},   // other line
      {"d:\\messung\\lauf12.csv", 1, 6, ""},   // column beyond the line
      {"d:\\messung\\lauf12.csv", 0, 5, ""},   // no line configured
      {"d:\\messung\\lauf12.csv", 1, -1, ""},  // no column configured
  };
  table.entries = {Entry(3)};
  for (const auto& c : cases) {
    // The field stands on the header line, which is not relevant.
    Export({"Kopf;;;;;" + c.field, "P;05.03.2024;08:15;1"});
    params.sourceLine = static_cast<int16_t>(c.line);
    params.sourceColumn = static_cast<int16_t>(c.column);
    // With "stale" set beforehand, each run has to write the name itself, either the found path or
    // the export file name.
    source = "stale";
    ASSERT_TRUE(Run()) << c.field;
    EXPECT_EQ(source, c.expected.empty() ? params.exportFile : c.expected) << c.field << " " << c.line;
  }
}

TEST(SourceFilePart, TextAfterTheLastSeparator) {
  // The part after the last '\', '/' or ':' is returned with '^' turned into a blank and a tab
  // into '.', so a trailing separator gives "".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"d:\\messung\\lauf12.csv", "lauf12.csv"},
      {"/home/labor/Export/Lauf12.CSV", "Lauf12.CSV"},
      {"c:lauf.csv", "lauf.csv"},
      {"lauf.csv", "lauf.csv"},
      {"d:\\messung\\", ""},
      {"d:\\x\\lauf^1\t.csv", "lauf 1..csv"},
  };
  for (const auto& [name, part] : cases) EXPECT_EQ(SourceFilePart(name), part) << name;
}

TEST_F(SelectRowsTest, ReadsTheWholeFileNotOnlyTheShownLines) {
  // 400 minutes end at 6:39, far past what a grid shows, so the last line proves the file is read
  // to its end.
  ExportMinutes(400);
  table.entries = {Entry(3)};
  ASSERT_TRUE(Run()) << ::testing::PrintToString(Texts());
  const auto out = HandOver();
  ASSERT_EQ(out.size(), 400u);
  EXPECT_EQ(out.back(), "05.03.24  06:39^1^399^");
}

// The batch opens the export once, exclusively, shows it in the grid, and selects
// from the same reader: the selection starts at the first line again, and lets go
// of the file at its end.
TEST_F(SelectRowsTest, SelectsFromAReaderTheGridHasRead) {
  // First run with SelectRows opening the file itself, giving the hand-over to compare against.
  ExportMinutes(400);
  table.entries = {Entry(3)};
  ASSERT_TRUE(Run());
  const auto own = HandOver();

  TExportRFile reader;
  // The exclusive open blocks every other open until the reader closes, as the failing shared open
  // below shows.
  reader.Open(params.exportFile, kShareExclusive);
  ExportTable grid;
  ASSERT_TRUE(ReadExportGrid(grid, reader, ';', params.dateFormat, params.dateColumn, params.timeColumn));
  // The grid has now read the file, so selecting from the same reader must start over at the first
  // line.
  EXPECT_EQ(grid.Cell(4, 2), "0");
  // Held while open: another reader is refused.
  TExportRFile other;
  other.Open(params.exportFile, kShareShared);
  EXPECT_TRUE(other.Failed);
  other.Close();
  messages.Clear();
  // The open reader is passed, so SelectRows reads through it instead of opening the file again,
  // which the exclusive lock would refuse.
  ASSERT_TRUE(SelectRows(params, table, source, &reader)) << ::testing::PrintToString(Texts());
  EXPECT_EQ(HandOver(), own);
  // At its end SelectRows closes the reader, which frees the file for the shared open that
  // follows.
  EXPECT_FALSE(reader.Opened);
  other.Open(params.exportFile, kShareShared);
  EXPECT_FALSE(other.Failed);
}

TEST_F(SelectRowsTest, OldHandOverContentIsReplaced) {
  // The old lines must not stay or be appended to; only the new line remains.
  WriteBytes(params.handOverFile, "01.01.24^1^99^alt\r\n01.01.24^1^98^alt\r\n");
  Export({"P;05.03.2024;08:15;1"});
  table.entries = {Entry(3)};
  ASSERT_TRUE(Run());
  EXPECT_EQ(HandOver(), One("05.03.24  08:15^1^1^"));
}

TEST_F(SelectRowsTest, FileProblems) {
  table.entries = {Entry(3)};

  // Missing export file: only the file object's message, no hand-over file.
  params.exportFile = dir.File("fehlt.csv");
  // The file object reports the missing file in one dialog, and the run stops before any hand-over
  // file exists.
  EXPECT_FALSE(Run());
  EXPECT_EQ(messages.dialogs.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(params.handOverFile));

  // An empty export file says so.
  params.exportFile = dir.File("leer.csv");
  // A file with no bytes gives the no-data message instead of a file error.
  WriteBytes(params.exportFile, "");
  EXPECT_FALSE(Run());
  EXPECT_EQ(Texts(), One(kNoData));
  EXPECT_FALSE(std::filesystem::exists(params.handOverFile));

  // A hand-over file that cannot be created stops the run after the file
  // object's message; the transfer must not start.
  params.exportFile = dir.File("export.csv");
  Export({"P;05.03.2024;08:15;1"});
  // The folder "fehlt" does not exist, so creating the hand-over file fails even though the export
  // is valid.
  params.handOverFile = dir.File("fehlt/ab12cd34.tfl");
  EXPECT_FALSE(Run());
  ASSERT_FALSE(messages.dialogs.empty());
  // None of the messages may be the no-data text or any other text about the export file.
  for (const auto& t : Texts()) {
    EXPECT_NE(t, kNoData);
    EXPECT_EQ(t.find("Export-Datei"), std::string::npos) << t;
  }
}

} // namespace
} // namespace quintrel

namespace quintrel {
namespace {

// A long export is selected in pieces side by side; every outcome must be that of
// a selection of one line after the other. Lines of 20 000 fall into pieces in
// several ways, and the faults are placed at the seams and inside the pieces.
TEST_F(SelectRowsTest, LongExportsSelectAsLineByLine) {
  // 20 000 lines of about 30 bytes give over a megabyte of hand-over, so the kept bytes must stay
  // empty.
  constexpr int kLines = 20000;
  const char* params3[] = {"NO3", "NH4", "PO4"};
  // Line n (1-based) of the export: one minute after line n - 1, the parameters in turn.
  auto time = [](int minutes) {
    // Minutes count from day 1, 00:00: e.g. 1441 gives day 2, 00:01; 20 000 minutes reach day 14.
    const int day = 1 + minutes / 1440, hour = minutes / 60 % 24, minute = minutes % 60;
    char b[32];
    std::snprintf(b, sizeof b, "%02d.01.2024;%02d:%02d", day, hour, minute);
    return std::string(b);
  };
  auto line = [&](int n) {
    // Each line ends with ';', so column F exists but is empty and can take the source path in one
    // case.
    return "P;" + time(n) + ";" + params3[n % 3] + ";" + std::to_string(n) + ",5;";
  };
  auto handOver = [&](int n) {
    // Entries: 1 NO3, 2 NH4, 3 every parameter beginning with "N", 4 every line.
    std::string when = time(n);
    // "dd.01.2024;hh:mm" becomes "dd.01." + "24" + "  " + "hh:mm", the hand-over date form.
    when = when.substr(0, 6) + when.substr(8, 2) + "  " + when.substr(11);
    std::vector<std::string> out;
    const std::string value = std::to_string(n) + ",5";
    const std::string p = params3[n % 3];
    if (p == "NO3") out.push_back(when + "^1^" + value + "^");
    if (p == "NH4") out.push_back(when + "^2^" + value + "^");
    if (p[0] == 'N') out.push_back(when + "^3^" + value + "^");
    out.push_back(when + "^4^" + value + "^");
    return out;
  };
  // Entry 3's "N*" matches NO3 and NH4, and entry 4 takes every line, so a NO3 line yields entries
  // 1, 3 and 4.
  table.entries = {Entry(4, 3, "NO3"), Entry(4, 3, "NH4"), Entry(4, 3, "N*"), Entry(4)};
  // The source path is looked up in column F on the line set per case; a sourceLine of 0 turns the
  // lookup off.
  params.sourceColumn = 5;

  struct Fault {
    int line;
    std::string text;  // the line instead
  };
  struct Case {
    const char* name;
    std::vector<Fault> faults;
    std::string message;  // empty: the run succeeds
    int sourceLine = 0;
  };
  // A NO3 line stamped at minute 1 falls behind every earlier NO3 line and causes a time-order
  // error wherever it is placed.
  const std::string early = "P;" + time(1) + ";NO3;1;";
  const std::vector<Case> cases = {
      {"clean", {}, "", 0},
      {"source field in a later part", {{6000, line(6000) + "d:\\lauf\\x.csv"}}, "", 6000},
      {"number in a later part", {{6000, "P;" + time(6000) + ";NO3;n.b.;"}}, kNumberMsg + "E / 6000"},
      {"date in a later part", {{12500, "P;32.01.2024;10:00;NO3;1;"}}, kDateMsg + "12500"},
      {"time order at the first seam", {{1025, early}}, kSequenceMsg + "1025"},
      {"time order at a seam in the middle of a turn", {{4097, early}}, kSequenceMsg + "4097"},
      {"time order at the last seam of a turn", {{7169, early}}, kSequenceMsg + "7169"},
      {"number in the second piece", {{1500, "P;" + time(1500) + ";NO3;n.b.;"}}, kNumberMsg + "E / 1500"},
      {"time order at the second seam", {{8193, early}}, kSequenceMsg + "8193"},
      {"time order inside a later part", {{13000, early}}, kSequenceMsg + "13000"},
      {"earlier fault wins", {{3000, "P;" + time(3000) + ";NO3;x;"}, {5000, "P;99.99.2024;10:00;NO3;1;"}},
       kNumberMsg + "E / 3000"},
      {"seam fault before a later one", {{4097, early}, {6000, "P;" + time(6000) + ";NO3;n.b.;"}},
       kSequenceMsg + "4097"},
      {"last line", {{kLines, "P;" + time(kLines) + ";NO3;-;"}}, kNumberMsg + "E / " + std::to_string(kLines)},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines;
    std::vector<std::string> expected;
    // The lines and the expected hand-over are rebuilt for each case, so faults from one case
    // never reach the next.
    for (int n = 1; n <= kLines; ++n) {
      lines.push_back(line(n));
      for (const std::string& h : handOver(n)) expected.push_back(h);
    }
    // Expected lines come from the clean export; they are compared only in the successful cases,
    // whose fault leaves the hand-over unchanged.
    for (const Fault& f : c.faults) lines[static_cast<std::size_t>(f.line - 1)] = f.text;
    Export(lines);
    params.sourceLine = static_cast<int16_t>(c.sourceLine);
    const bool ok = Run();
    EXPECT_EQ(ok, c.message.empty()) << c.name;
    EXPECT_EQ(Texts(), c.message.empty() ? std::vector<std::string>{} : One(c.message)) << c.name;
    // A failed run leaves no hand-over worth comparing.
    if (!ok) continue;
    EXPECT_EQ(HandOver(), expected) << c.name;
    // Over a megabyte: written in parts as it grew, and not kept.
    EXPECT_EQ(written, "") << c.name;
    EXPECT_EQ(source, c.sourceLine > 0 ? "d:\\lauf\\x.csv" : params.exportFile) << c.name;
  }
}

} // namespace
} // namespace quintrel
