/*
 * Checks the export reader's parts one at a time: line splitting, field cleaning, column names,
 * day-number conversion and filling the grid from a file. SplitFields copies fields into strings.
 * SplitPlainFields returns views for lines where no quote opens a field. It is held to SplitFields
 * by the shared case table and to a plain reference splitter on generated lines. FieldAt,
 * FieldInto and CleanField must give the same cleaned text. ReadExportFile reads temporary files,
 * and its dialogs are caught by FakeMessages, so each case can check the exact messages.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cp1252.h"
#include "core/text_util.h"
#include "export/export_table.h"
#include "export_test_files.h"
#include "support/fake_messages.h"

namespace quintrel {
namespace {

using test::CrLfLines;
using test::FakeMessages;
using test::TempDir;
using test::WriteBytes;

// The exact dialog text ReadExportFile shows when no line splits into at least two fields with the
// given separator.
const char* const kTooFewColumns =
    "Datei enthält zu wenig Spalten!\rÜberprüfen Sie, ob Sie das richtige\rTrennzeichen angegeben haben";

std::vector<std::string> Split(std::string_view line, char sep) {
  // Starting with "stale" shows that SplitFields replaces the list rather than adding to it.
  std::vector<std::string> fields{"stale"};
  SplitFields(line, fields, sep);
  return fields;
}

// --- SplitFields -------------------------------------------------------------

struct SplitCase {
  const char* name;
  std::string line;
  char sep;
  std::vector<std::string> fields;
  // True where a quote at the very start of a field opens quoting. SplitPlainFields must refuse
  // exactly these lines.
  bool quoted;  // a quote opens a field
};

const std::vector<SplitCase>& SplitCases() {
  // A separator at the line end adds no field, so "a,," gives two fields, not three. An empty line
  // gives no field, but a line of blanks gives one empty field. Blanks before a quote make it
  // ordinary text.
  static const std::vector<SplitCase> cases = {
      {"quoted separator and doubled quote", "1;\"a;b\";\"x\"\"y\"; 7 ", ';', {"1", "a;b", "x\"y", "7"}, true},
      {"empty field kept, separator at line end dropped", "a,,b,", ',', {"a", "", "b"}, false},
      {"unclosed quote runs to the line end", "\"abc", ',', {"abc"}, true},
      {"unclosed quote swallows separators", "\"a,b", ',', {"a,b"}, true},
      {"text behind the closing quote is appended", "\"ab\"cd,x", ',', {"abcd", "x"}, true},
      {"quote at the very end closes", "x,\"ab\"", ',', {"x", "ab"}, true},
      {"blank before the quote: not quoted", " \"a,b\"", ',', {"\"a", "b\""}, false},
      {"quote inside a plain field is ordinary", "a\"b,c", ',', {"a\"b", "c"}, false},
      {"doubled quote as last characters", "\"b\"\"", ',', {"b\""}, true},
      {"empty quoted field", "\"\",x", ',', {"", "x"}, true},
      {"fields trimmed, inner blanks kept", "  a b  ,  c ", ',', {"a b", "c"}, false},
      {"blank separator: runs are not merged", "a  b", ' ', {"a", "", "b"}, false},
      {"only separators", ",,", ',', {"", ""}, false},
      {"empty line: no field", "", ',', {}, false},
      {"line of blanks: one empty field", "   ", ',', {""}, false},
      {"CR inside a line stays", "a\rb,c", ',', {"a\rb", "c"}, false},
  };
  return cases;
}

TEST(SplitFields, QuotesSeparatorsAndBlanks) {
  for (const auto& c : SplitCases()) EXPECT_EQ(Split(c.line, c.sep), c.fields) << c.name;
}

// The selection's split of lines without a quote that opens a field gives the same
// fields, as views into the line; any other line it leaves to SplitFields.
TEST(SplitFields, PlainLinesAsViews) {
  // views starts non-empty to show that each call replaces it; a refused line leaves it empty.
  std::vector<std::string_view> views = {"alt"};
  for (const auto& c : SplitCases()) {
    EXPECT_EQ(SplitPlainFields(c.line, views, c.sep), !c.quoted) << c.name;
    if (c.quoted) {
      EXPECT_TRUE(views.empty()) << c.name;
      continue;
    }
    EXPECT_EQ(std::vector<std::string>(views.begin(), views.end()), c.fields) << c.name;
  }
  // The views point into the line.
  const std::string longLine = std::string(300, 'x') + ",  b";
  // The 300 'x' are cut to 255 in the view as in the copy, and "  b" is trimmed to "b".
  ASSERT_TRUE(SplitPlainFields(longLine, views, ','));
  EXPECT_EQ(std::vector<std::string>(views.begin(), views.end()), Split(longLine, ','));
}

// Generated lines of every length around the sixteen characters the split and the
// cleaning check look at together: the split against a plain reading of the rules,
// and a line the check passes as clean has fields that cleaning leaves as they are.
TEST(SplitFields, GeneratedPlainLinesAgainstTheRules) {
  // Splits at every separator, cuts each field to 255 characters, then trims only blanks. The loop
  // ends when p reaches the line end, so a trailing separator adds no field: "a,,b," has p at 0,
  // 2, 3 and 5 and gives three fields.
  auto reference = [](std::string_view line, char sep) {
    std::vector<std::string> fields;
    std::size_t p = 0;
    while (p < line.size()) {
      std::size_t q = line.find(sep, p);
      if (q == std::string_view::npos) q = line.size();
      std::string_view f = line.substr(p, std::min<std::size_t>(q - p, 255));
      while (!f.empty() && f.front() == ' ') f.remove_prefix(1);
      while (!f.empty() && f.back() == ' ') f.remove_suffix(1);
      fields.emplace_back(f);
      p = q + 1;
    }
    return fields;
  };
  // The rarer characters: separators, caret, pipe, tab, control bytes, high bytes and NUL, which
  // cleaning may change.
  const std::string alphabet = std::string("ab 7,;\t^|\x01\xB3\xE4\xBC.") + std::string(1, '\0');
  std::uint32_t seed = 12345;
  // A fixed-seed linear congruential generator, so every run checks the same lines. It returns the
  // upper 16 bits of the new seed.
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  };
  std::vector<std::string_view> views;
  std::string scratch;
  int clean = 0;
  for (char sep : {',', ';', '\t'}) {
    for (int round = 0; round < 600; ++round) {
      const std::size_t length = next() % 90;
      std::string line;
      // Mostly plain characters, so many lines pass the check.
      for (std::size_t i = 0; i < length; ++i)
        line += next() % 4 != 0 ? "xy 5,;\t"[next() % 7] : alphabet[next() % alphabet.size()];
      // One line in eight gets a 260-character field and a trailing separator, which exercises
      // both the 255 cut and the dropped last separator.
      if (next() % 8 == 0) line += std::string(260, 'z') + sep;
      SCOPED_TRACE(::testing::PrintToString(line));
      // None of the generated characters is a quote, so SplitPlainFields must accept every line.
      ASSERT_TRUE(SplitPlainFields(line, views, sep));
      EXPECT_EQ(std::vector<std::string>(views.begin(), views.end()), reference(line, sep));
      bool changes = false;
      // A line needs cleaning when any character other than the separator is '^' or is changed by
      // CleanChar. CleaningChangesLine must give exactly this.
      for (char c : line) changes = changes || (c != sep && (c == '^' || CleanChar(c) != c));
      EXPECT_EQ(CleaningChangesLine(line, sep), changes);
      if (changes) continue;
      ++clean;
      const int last = static_cast<int>(views.size()) - 1;
      // On a line the check calls clean, CleanField must return each field unchanged.
      for (int i = 0; i <= last; ++i) EXPECT_EQ(CleanField(views, i, last, scratch), views[static_cast<std::size_t>(i)]);
    }
  }
  // This guards against a generator that yields too few clean lines for the check above to mean
  // anything.
  EXPECT_GT(clean, 100) << "too few clean lines to check";
}

TEST(SplitFields, FieldsAreCutTo255Characters) {
  const std::string longText(300, 'x');
  auto fields = Split(longText + ",b", ',');
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[0], std::string(255, 'x'));
  EXPECT_EQ(fields[1], "b");

  // The cut applies to the quoted part as well; trimming comes after the cut.
  fields = Split("\"" + std::string(254, 'y') + "  z\",b", ',');
  EXPECT_EQ(fields[0], std::string(254, 'y'));
}

// --- FieldAt -----------------------------------------------------------------

TEST(FieldAt, CleansAndGuardsTheIndex) {
  const std::vector<std::string> fields = {"a^b", "x\ty", " | ", "plain", "c" + std::string(1, '\xB3')};
  // A caret becomes a blank and a tab becomes '.'. " | " becomes "." once it is trimmed. "^ 5 ^"
  // gives "5" because its carets become blanks that are then trimmed.
  EXPECT_EQ(FieldAt(fields, 0, 4), "a b");
  EXPECT_EQ(FieldAt(fields, 1, 4), "x.y");
  EXPECT_EQ(FieldAt(fields, 2, 4), ".");
  EXPECT_EQ(FieldAt(fields, 4, 4), "c.");
  EXPECT_EQ(FieldAt(fields, -1, 4), "");
  EXPECT_EQ(FieldAt(fields, 5, 4), "");
  // "last" decides, not the size of the list.
  EXPECT_EQ(FieldAt(fields, 3, 2), "");
  EXPECT_EQ(FieldAt({"^ 5 ^"}, 0, 0), "5");

  // The same from views of the fields; CleanField points into the field where
  // cleaning changes nothing and into its scratch string where it does.
  const std::vector<std::string> more = {"a^b", "x\ty", " | ", "plain", "c" + std::string(1, '\xB3'),
                                         "  trimmed  ", "^lead", "", std::string(300, 'w')};
  const std::vector<std::string_view> views(more.begin(), more.end());
  const int count = static_cast<int>(more.size());
  std::string out = "alt", scratch = "alt";
  // Each of the two values of last is tried with i from -1 to count, so both out-of-range sides
  // are covered.
  for (int last : {count - 1, 2})
    for (int i = -1; i <= count; ++i) {
      const std::string expected = FieldAt(more, i, last);
      FieldInto(out, views, i, last);
      EXPECT_EQ(out, expected) << i << " " << last;
      const std::string_view clean = CleanField(views, i, last, scratch);
      EXPECT_EQ(clean, expected) << i << " " << last;
      if (!clean.empty()) {
        const std::string_view field = views[static_cast<std::size_t>(i)];
        const bool inField = clean.data() >= field.data() && clean.data() < field.data() + field.size();
        // A non-empty result points either into the field or into scratch, never both and never
        // elsewhere.
        EXPECT_NE(inField, clean.data() == scratch.data()) << i;
      }
    }
  std::string unused;
  EXPECT_EQ(CleanField(views, 3, count - 1, unused).data(), views[3].data());  // "plain": no copy
  // "a^b" needs cleaning, so the result lives in the scratch string passed in.
  EXPECT_EQ(CleanField(views, 0, count - 1, unused).data(), unused.data());    // "a^b": cleaned copy
}

// --- column designations -----------------------------------------------------

TEST(ColumnDesignation, LettersAndNumbers) {
  const std::vector<std::pair<int, std::string>> letters = {
      {1, "A"}, {3, "C"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {53, "BA"}, {702, "ZZ"}};
  for (const auto& [n, s] : letters) EXPECT_EQ(ColumnLetters(n), s) << n;

  const std::vector<std::pair<std::string, int>> numbers = {
      {" A", 1}, {" C", 3}, {" Z", 26}, {"AA", 27}, {"AB", 28}, {"BA", 53}, {"ZZ", 702},
      {"C", 1}, {"", 1}, {"ABC", 1}};
  for (const auto& [s, n] : numbers) EXPECT_EQ(ColumnNumber(s), n) << "'" << s << "'";
}

TEST(ColumnDesignation, EveryColumnSurvivesTheFilterForm) {
  // The filter stores a column as the letters right-aligned in two characters.
  for (int n = 1; n <= kMaxExportColumn; ++n) ASSERT_EQ(ColumnNumber(PadText(ColumnLetters(n), 2, 1)), n) << n;
}

// --- ConvertDayNumbers -------------------------------------------------------

TEST(ConvertDayNumbers, OnlyForTheDayNumberFormat) {
  struct Case {
    const char* name;
    std::vector<std::string> fields;
    int format, dateCol, timeCol;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"date and time in one column", {"P", "45292.75"}, 9, 1, 1, {"P", "1.1.2024 18:00"}},
      {"decimal comma", {"P", "45292,5"}, 9, 1, 1, {"P", "1.1.2024 12:00"}},
      {"whole day in one column", {"P", "45356"}, 9, 1, 1, {"P", "5.3.2024 00:00"}},
      {"separate columns", {"45292.75", "0.34375"}, 9, 0, 1, {"1.1.2024", "08:15"}},
      {"date only, no time column", {"45292.75", "x"}, 9, 0, -1, {"1.1.2024", "x"}},
      {"not a number stays", {"Datum", "Zeit"}, 9, 0, 1, {"Datum", "Zeit"}},
      {"out of range", {"36525", "P"}, 9, 0, -1, {"******", "P"}},
      {"other format untouched", {"45292.75", "0.5"}, 0, 0, 1, {"45292.75", "0.5"}},
      {"columns beyond the line", {"P"}, 9, 3, 4, {"P"}},
  };
  for (const auto& c : cases) {
    auto f = c.fields;
    // last is size - 1, so every field is looked at.
    ConvertDayNumbers(f, static_cast<int>(f.size()) - 1, c.format, c.dateCol, c.timeCol);
    EXPECT_EQ(f, c.expected) << c.name;
  }

  // "last" limits the columns looked at.
  std::vector<std::string> f = {"P", "45292"};
  // last is 0, so column 1 is beyond it and is not converted.
  ConvertDayNumbers(f, 0, 9, 1, -1);
  EXPECT_EQ(f[1], "45292");
}

// --- ReadExportFile ----------------------------------------------------------

class ReadExport : public ::testing::Test {
protected:
  TempDir dir;
  FakeMessages messages;
  ExportTable grid;
  std::string file = dir.File("export.csv");
};

TEST_F(ReadExport, ShowsCellsRowNumbersAndHeader) {
  // The file has a quoted header, a quoted ';', an empty line, a tab and a closing Ctrl-Z.
  WriteBytes(file, CrLfLines({"Probe;\"Datum\";Wert", "P1;01.03.2024;\"1;5\"", "", "P2;x\ty"}) + "\x1A");
  ASSERT_TRUE(ReadExportFile(grid, file, ';', 0, 1, -1));
  EXPECT_TRUE(messages.dialogs.empty());

  EXPECT_EQ(grid.RowCount(), 5);  // header + four lines
  // One row-number column plus 702 lettered columns.
  EXPECT_EQ(grid.ColCount(), 703);
  // The column letters are shown after eight blanks, and the row numbers are right-aligned in four
  // characters including the dot.
  EXPECT_EQ(grid.Cell(1, 0), "        A");
  EXPECT_EQ(grid.Cell(27, 0), "        AA");
  EXPECT_EQ(grid.Cell(702, 0), "        ZZ");
  EXPECT_EQ(grid.Cell(0, 1), "  1.");
  EXPECT_EQ(grid.Cell(0, 4), "  4.");
  EXPECT_EQ(grid.Cell(2, 1), "Datum");
  EXPECT_EQ(grid.Cell(3, 2), "1;5");
  // The empty line still takes a row of its own, with empty cells.
  EXPECT_EQ(grid.Cell(1, 3), "");
  EXPECT_EQ(grid.Cell(2, 4), "x.y");
  EXPECT_EQ(grid.Cell(4, 1), "");
}

TEST_F(ReadExport, LfLinesAndLastLineWithoutEnd) {
  WriteBytes(file, "a,b\nc,d");
  ASSERT_TRUE(ReadExportFile(grid, file, ',', 0, 1, -1));
  EXPECT_EQ(grid.RowCount(), 3);
  EXPECT_EQ(grid.Cell(2, 2), "d");
}

TEST_F(ReadExport, SecondReadReplacesTheFirst) {
  WriteBytes(file, CrLfLines({"a,b,c", "d,e,f", "g,h,i"}));
  ASSERT_TRUE(ReadExportFile(grid, file, ',', 0, 1, -1));
  WriteBytes(file, CrLfLines({"x,y"}));
  ASSERT_TRUE(ReadExportFile(grid, file, ',', 0, 1, -1));
  // The second read clears the rows and cells of the first but keeps the header letters.
  EXPECT_EQ(grid.RowCount(), 2);
  EXPECT_EQ(grid.Cell(1, 1), "x");
  EXPECT_EQ(grid.Cell(3, 1), "");
  EXPECT_EQ(grid.Cell(1, 2), "");
  EXPECT_EQ(grid.Cell(1, 0), "        A");
}

TEST_F(ReadExport, At299LinesTheMarkerRowFollows) {
  for (int total : {298, 299, 450}) {
    std::vector<std::string> lines;
    for (int i = 1; i <= total; ++i) lines.push_back(i == 5 ? "w,i,d,e" : "n" + std::to_string(i) + ",v");
    WriteBytes(file, CrLfLines(lines));
    ASSERT_TRUE(ReadExportFile(grid, file, ',', 0, 1, -1)) << total;
    if (total == 298) {
      EXPECT_EQ(grid.RowCount(), 299);
      EXPECT_EQ(grid.Cell(0, 298), "298.");
      EXPECT_EQ(grid.Cell(1, 299), "");
      continue;
    }
    EXPECT_EQ(grid.RowCount(), 301) << total;
    EXPECT_EQ(grid.Cell(1, 299), "n299");
    EXPECT_EQ(grid.Cell(0, 299), "299.");
    EXPECT_EQ(grid.Cell(0, 300), "300.");
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(grid.Cell(c, 300), "............") << c;
    EXPECT_EQ(grid.Cell(5, 300), "");
  }
}

TEST_F(ReadExport, EmptyOrMissingFile) {
  WriteBytes(file, "");
  EXPECT_FALSE(ReadExportFile(grid, file, ',', 0, 1, -1));
  ASSERT_EQ(messages.dialogs.size(), 1u);
  // An empty file and a file holding only Ctrl-Z are both reported as empty with an error dialog.
  EXPECT_EQ(messages.LastText(), "Datei ist leer!");
  EXPECT_EQ(messages.dialogs[0].kind, dkError);

  messages.Clear();
  WriteBytes(file, "\x1A");  // only the end-of-file mark
  EXPECT_FALSE(ReadExportFile(grid, file, ',', 0, 1, -1));
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Datei ist leer!"});

  // The failed open is told once, by the file object, and not called empty after it.
  messages.Clear();
  EXPECT_FALSE(ReadExportFile(grid, dir.File("fehlt.csv"), ',', 0, 1, -1));
  ASSERT_EQ(messages.dialogs.size(), 1u);
  EXPECT_NE(messages.LastText().find("Datei kann nicht geöffnet werden!"), std::string::npos);
  // After the failed open the grid is left without the earlier cells.
  EXPECT_EQ(grid.Cell(1, 1), "");
}

TEST_F(ReadExport, WrongSeparatorGivesTooFewColumns) {
  WriteBytes(file, CrLfLines({"a;b;c", "d;e;f"}));
  // With ',' each ';' line is one field, so the read fails but the grid still holds the lines.
  EXPECT_FALSE(ReadExportFile(grid, file, ',', 0, 1, -1));
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{kTooFewColumns});
  // The grid still shows what was read.
  EXPECT_EQ(grid.RowCount(), 3);
  EXPECT_EQ(grid.Cell(1, 2), "d;e;f");
  EXPECT_EQ(grid.Cell(0, 2), "  2.");

  // One line with two fields is enough.
  messages.Clear();
  WriteBytes(file, CrLfLines({"titel", "a,b", "c"}));
  EXPECT_TRUE(ReadExportFile(grid, file, ',', 0, 1, -1));
  EXPECT_TRUE(messages.dialogs.empty());
}

TEST_F(ReadExport, DayNumbersShownAsDates) {
  WriteBytes(file, CrLfLines({"Probe,Zeitpunkt,Wert", "P1,45292.75,3.5"}));
  // Format 9 with date and time both in column 1. "Zeitpunkt" is no number and stays as it is.
  ASSERT_TRUE(ReadExportFile(grid, file, ',', 9, 1, 1));
  EXPECT_EQ(grid.Cell(2, 1), "Zeitpunkt");
  EXPECT_EQ(grid.Cell(2, 2), "1.1.2024 18:00");
  EXPECT_EQ(grid.Cell(3, 2), "3.5");
}

TEST_F(ReadExport, AtMost702Columns) {
  std::string line;
  for (int i = 1; i <= 710; ++i) line += "f" + std::to_string(i) + ",";
  WriteBytes(file, CrLfLines({line}));
  ASSERT_TRUE(ReadExportFile(grid, file, ',', 0, 1, -1));
  // 710 fields are read, but only columns up to 702 are filled.
  EXPECT_EQ(grid.Cell(702, 1), "f702");
  EXPECT_EQ(grid.Cell(703, 1), "");
}

TEST_F(ReadExport, LongLineIsCutAt8000Characters) {
  // Characters 7998..8000 are ",b,"; the "c" behind them is beyond the limit.
  const std::string line = std::string(7997, 'x') + ",b,c";
  // The line is 8001 characters. Cutting at 8000 drops the "c" and leaves a trailing separator,
  // which adds no field, so column 3 stays empty while the first field is cut to 255.
  WriteBytes(file, CrLfLines({line, "n,m"}));
  ASSERT_TRUE(ReadExportFile(grid, file, ',', 0, 1, -1));
  EXPECT_EQ(grid.Cell(1, 1), std::string(255, 'x'));
  EXPECT_EQ(grid.Cell(2, 1), "b");
  EXPECT_EQ(grid.Cell(3, 1), "");
  EXPECT_EQ(grid.Cell(1, 2), "n");
  EXPECT_EQ(grid.RowCount(), 3);
}

TEST(ExportTableGrid, CellAccessOutOfRange) {
  ExportTable t;
  // A new table has only the header row. SetCell outside the existing rows or outside columns 0 to
  // 702 is ignored, ClearRows empties the cells but keeps the header, and SetRowCount(0) still
  // leaves one row.
  EXPECT_EQ(t.RowCount(), 1);
  t.SetCell(1, 1, "x");  // beyond the rows: ignored
  EXPECT_EQ(t.Cell(1, 1), "");
  t.SetRowCount(3);
  t.SetCell(703, 1, "x");
  t.SetCell(-1, 1, "x");
  t.SetCell(702, 2, "z");
  EXPECT_EQ(t.Cell(702, 2), "z");
  EXPECT_EQ(t.Cell(703, 2), "");
  t.ClearRows();
  EXPECT_EQ(t.Cell(702, 2), "");
  EXPECT_EQ(t.Cell(702, 0), "        ZZ");
  t.SetRowCount(0);
  EXPECT_EQ(t.RowCount(), 1);
}

} // namespace
} // namespace quintrel
