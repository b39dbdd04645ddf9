// Export files as other programs write them: encodings, line ends and the
// year-first dates of the digit formats, through the grid reader and the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cp1252.h"
#include "core/date_time.h"
#include "core/sha256.h"
#include "export/export_encoding.h"
#include "export/export_reader.h"
#include "export/export_table.h"
#include "export/row_selection.h"
#include "export_test_files.h"
#include "support/utf16_text.h"
#include "support/fake_messages.h"

namespace quintrel {
namespace {

using test::FakeMessages;
using test::ReadCrLfLines;
using test::SemicolonRun;
using test::TempDir;
using test::WriteBytes;

using test::Utf16;
// Utf16 with false gives the bytes these cases detect as Utf16LE; with true it gives the ones
// detected as Utf16BE.
std::string Utf16LE(std::string_view utf8) { return Utf16(utf8, false); }
std::string Utf16BE(std::string_view utf8) { return Utf16(utf8, true); }

// The UTF-8 byte order mark. Every case that puts it in front expects Utf8Bom, and the mark itself
// never appears in the decoded text.
const std::string kBom = "\xEF\xBB\xBF";

// --- detection and conversion -----------------------------------------------

TEST(ExportEncoding, DetectsAndConvertsToWindows1252) {
  // One row of the table: the raw bytes, the encoding DetectExportEncoding must report and the
  // Windows-1252 text DecodeExportText must return. The name only labels a failure.
  struct Case {
    const char* name;
    std::string bytes;
    ExportEncoding encoding;
    std::string text;
  };
  // Without a mark, UTF-8 is used only when every byte fits it; otherwise all bytes stay as they
  // are. With a mark, each bad byte becomes "?" on its own: "\xE4" "b\xC3\xA4\xC3" gives "?", "b",
  // "\xE4" and "?" for the cut end. Characters beyond the code page become "?", as in "Ω1" giving
  // "?1".
  const std::vector<Case> cases = {
      {"plain ASCII", "a;b\r\n", ExportEncoding::Ansi, "a;b\r\n"},
      {"Windows-1252 stays byte for byte", "M\xE4rz;\x80;\x9F", ExportEncoding::Ansi, "M\xE4rz;\x80;\x9F"},
      {"UTF-8 without mark", "M\xC3\xA4rz \xE2\x82\xAC", ExportEncoding::Utf8, "M\xE4rz \x80"},
      {"UTF-8 with mark", kBom + "M\xC3\xA4rz", ExportEncoding::Utf8Bom, "M\xE4rz"},
      {"mark alone, ASCII behind it", kBom + "a;b", ExportEncoding::Utf8Bom, "a;b"},
      {"characters Windows-1252 lacks", kBom + "\xCE\xA9;\xF0\x9F\x98\x80;x", ExportEncoding::Utf8Bom, "?;?;x"},
      {"broken sequences behind a mark lose nothing else", kBom + "\xE4" + "b\xC3\xA4\xC3", ExportEncoding::Utf8Bom, "?b\xE4?"},
      // One byte that is no UTF-8 keeps the whole file Windows-1252, also the
      // valid-looking sequence before it.
      {"valid sequence, then a Windows-1252 byte", "\xC3\xA4 \xE4", ExportEncoding::Ansi, "\xC3\xA4 \xE4"},
      {"overlong form is no UTF-8", "\xC0\xAF", ExportEncoding::Ansi, "\xC0\xAF"},
      {"encoded surrogate is no UTF-8", "\xED\xA0\x80", ExportEncoding::Ansi, "\xED\xA0\x80"},
      {"sequence cut at the end", "\xC3\xA4\xC3", ExportEncoding::Ansi, "\xC3\xA4\xC3"},
      {"UTF-16 LE", Utf16LE("Säule;€\r\n"), ExportEncoding::Utf16LE, "S\xE4ule;\x80\r\n"},
      {"UTF-16 BE", Utf16BE("Säule;€\r\n"), ExportEncoding::Utf16BE, "S\xE4ule;\x80\r\n"},
      {"UTF-16 LE surrogate pair and lone surrogate",
       std::string("\xFF\xFE" "a\0\x3D\xD8\x00\xDE" "b\0\x00\xDC" "c\0", 14), ExportEncoding::Utf16LE, "a?b?c"},
      {"UTF-16 BE odd last byte", std::string("\xFE\xFF\0a\0", 5), ExportEncoding::Utf16BE, "a?"},
      {"UTF-16 character beyond the code page", Utf16LE("Ω1"), ExportEncoding::Utf16LE, "?1"},
      {"UTF-16 mark alone", "\xFF\xFE", ExportEncoding::Utf16LE, ""},
      {"empty", "", ExportEncoding::Ansi, ""},
  };
  // Both functions get the same bytes, so detection and conversion must agree in each case.
  for (const auto& c : cases) {
    EXPECT_EQ(DetectExportEncoding(c.bytes), c.encoding) << c.name;
    EXPECT_EQ(DecodeExportText(c.bytes), c.text) << c.name;
  }
}

// --- line ends ---------------------------------------------------------------

std::vector<std::string> ReadAll(const std::string& file) {
  // AtEof is checked before every read, so a file without lines gives an empty list rather than
  // one empty string.
  TExportRFile reader;
  reader.Open(file, kShareShared);
  std::vector<std::string> lines;
  while (!reader.AtEof) lines.push_back(reader.ReadLongLn());
  reader.Close();
  return lines;
}

// CR LF, LF and a lone CR each end one line, but LF followed by CR is two ends, which is why the
// "LF CR" case has an empty line between. A Ctrl-Z byte is dropped only as the last byte of the
// file; inside a line it is kept as text.
TEST(ExportReader, EveryLineEndKindAndTheEndOfFileMark) {
  TempDir dir;
  const std::string file = dir.File("export.csv");
  // The one-byte Ctrl-Z, used as the end-of-file mark in the cases.
  const std::string z(1, '\x1A');
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"LF", "a\nb\n", {"a", "b"}},
      {"lone CR", "a\rb\r", {"a", "b"}},
      {"mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"empty lines of each kind", "a\r\n\r\n\n\rb", {"a", "", "", "", "b"}},
      {"LF CR is two line ends", "a\n\rb", {"a", "", "b"}},
      {"no end on the last line", "a\rb", {"a", "b"}},
      {"Ctrl-Z at the end", "a\rb\r" + z, {"a", "b"}},
      {"Ctrl-Z inside stays", "a" + z + "b\r", {"a" + z + "b"}},
      {"UTF-16 with lone CR and Ctrl-Z", Utf16LE("ä\rb\r\x1A"), {"\xE4", "b"}},
      {"UTF-8 mark with LF", kBom + "ä\nb", {"\xE4", "b"}},
  };
  for (const auto& c : cases) {
    // WriteBytes truncates, so no bytes of a longer earlier case stay behind in the reused file.
    WriteBytes(file, c.bytes);
    EXPECT_EQ(ReadAll(file), c.lines) << c.name;
  }
}

// The line is cut at 8000 characters and the rest up to its lone CR is skipped. From 9000 'x' the
// first line holds 8000 and the other 1000 are dropped, and "y" still comes out as the second
// line.
TEST(ExportReader, LongLinesAreCutAlsoWithLoneCr) {
  TempDir dir;
  const std::string file = dir.File("export.csv");
  // 8000 characters of a longer line, then the next line: the whole file is not
  // one line any more when it ends its lines with CR.
  WriteBytes(file, std::string(9000, 'x') + "\ry\r");
  const auto lines = ReadAll(file);
  // ASSERT stops here so lines[1] is never indexed when fewer lines came back.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(8000, 'x'));
  EXPECT_EQ(lines[1], "y");
}

TEST(ExportReader, EmptyAndMissingFiles) {
  TempDir dir;
  FakeMessages messages;
  const std::string file = dir.File("export.csv");
  // Four files without content: zero bytes, only the UTF-8 mark, only the UTF-16 LE mark, only
  // Ctrl-Z. Each must open without failure, be at its end at once and show no dialog. The size
  // printed with a failure tells which one broke.
  for (const std::string& bytes : {std::string(), kBom, std::string("\xFF\xFE"), std::string("\x1A")}) {
    WriteBytes(file, bytes);
    TExportRFile reader;
    reader.Open(file, kShareShared);
    EXPECT_TRUE(reader.AtEof) << bytes.size();
    EXPECT_FALSE(reader.Failed);
    EXPECT_EQ(reader.ReadLongLn(), "");
    reader.Close();
  }
  // The messages are collected across the whole loop, so this shows that none of the four opens
  // reported anything.
  EXPECT_TRUE(messages.dialogs.empty());

  TExportRFile reader;
  // A missing file leaves the reader at its end and Failed, and exactly one dialog reports it.
  reader.Open(dir.File("fehlt.csv"), kShareShared);
  EXPECT_TRUE(reader.AtEof);
  EXPECT_TRUE(reader.Failed);
  ASSERT_EQ(messages.dialogs.size(), 1u);
  EXPECT_NE(messages.LastText().find("Datei kann nicht geöffnet werden!"), std::string::npos);
}

// The hash covers the raw bytes as they are on disk, including a trailing Ctrl-Z, the mark and the
// UTF-16 bytes, not the decoded lines. "large" is 2000 lines of 29 bytes plus the digits of
// 0..1999 (6890 bytes), so 64890 bytes in all.
TEST(ExportReader, Sha256IsOfTheBytesAsReadWhateverTheEncodingSizeOrEnd) {
  TempDir dir;
  const std::string file = dir.File("export.csv");
  std::string large;
  for (int i = 0; i < 2000; ++i) large += "PROBE " + std::to_string(i) + ";05.03.2024;08:15;7,5\r\n";
  const std::string z(1, '\x1A');
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Small files are hashed at once, large ones beside the reading.
  const std::vector<Case> cases = {
      {"small", "a;b\r\n"},
      {"small, Ctrl-Z at the end", "a;b\r\n" + z},
      {"large", large},
      {"large, Ctrl-Z at the end", large + z},
      {"large UTF-8, decoded", kBom + "M\xC3\xA4rz\r\n" + large},
      {"large UTF-16, decoded", Utf16LE("März\r\n" + large.substr(0, 20000))},
  };
  for (const auto& c : cases) {
    WriteBytes(file, c.bytes);
    TExportRFile reader;
    // KeepSha256 is called before Open. The last check below shows that a reader without it
    // reports "".
    reader.KeepSha256();
    reader.Open(file, kShareShared);
    while (!reader.AtEof) reader.ReadLongLnView();
    EXPECT_EQ(reader.Sha256(), Sha256Hex(c.bytes)) << c.name;
    reader.Close();
    // The hash stays available after Close.
    EXPECT_EQ(reader.Sha256(), Sha256Hex(c.bytes)) << c.name << ": kept after Close";
  }
  // Not asked for: none.
  TExportRFile plain;
  plain.Open(file, kShareShared);
  // Without KeepSha256 the result is "" even though the file is open.
  EXPECT_EQ(plain.Sha256(), "");
}

// --- the grid ----------------------------------------------------------------

TEST(ExportGrid, ShowsEveryEncodingAsWindows1252) {
  TempDir dir;
  FakeMessages messages;
  const std::string file = dir.File("export.csv");
  // Three lines with three different ends: CR LF, LF and a lone CR. With the header row 0 that
  // gives four rows.
  const std::string text = "Probe;Bemerkung\r\nP1;Säule gespült €\nP2;Hochbehälter\r";
  const std::vector<std::pair<const char*, std::string>> files = {
      {"Windows-1252", Ansi(text)},
      {"UTF-8", text},
      {"UTF-8 with mark", kBom + text},
      {"UTF-16 LE", Utf16LE(text)},
      {"UTF-16 BE", Utf16BE(text)},
  };
  for (const auto& [name, bytes] : files) {
    WriteBytes(file, bytes);
    ExportTable grid;
    // The arguments after ';' are the format, date column and time column. With format 0 day
    // numbers are left alone, as ConvertDayNumbers shows, and -1 means no time column.
    ASSERT_TRUE(ReadExportFile(grid, file, ';', 0, 1, -1)) << name;
    EXPECT_EQ(grid.RowCount(), 4) << name;
    // Cell takes the column first, then the row. Column 0 holds the row numbers and row 0 the
    // column letters.
    EXPECT_EQ(grid.Cell(1, 1), "Probe") << name;  // no mark in front of the first cell
    EXPECT_EQ(grid.Cell(2, 2), "S\xE4ule gesp\xFClt \x80") << name;
    EXPECT_EQ(grid.Cell(2, 3), "Hochbeh\xE4lter") << name;
  }
  EXPECT_TRUE(messages.dialogs.empty());
}

TEST(ExportGrid, LoneCrFileIsSplitIntoLines) {
  TempDir dir;
  FakeMessages messages;
  const std::string file = dir.File("export.csv");
  std::string bytes;
  for (int i = 1; i <= 400; ++i) bytes += "P" + std::to_string(i) + ";05.03.2024;1,5\r";
  WriteBytes(file, bytes);
  ExportTable grid;
  ASSERT_TRUE(ReadExportFile(grid, file, ';', 0, 1, -1));
  EXPECT_EQ(grid.RowCount(), ExportTable::kMaxRows);
  EXPECT_EQ(grid.Cell(1, 1), "P1");
  // "1,5" stays one field because ';' separates, and the decimal comma is kept as text.
  EXPECT_EQ(grid.Cell(3, 1), "1,5");
  EXPECT_EQ(grid.Cell(1, 299), "P299");
  EXPECT_EQ(grid.Cell(1, 300), "............");
}

// --- the run -----------------------------------------------------------------

class EncodedRun : public ::testing::Test {
protected:
  TempDir dir;
  FakeMessages messages;
  RunParams params;
  TransferTable table;
  std::string source;

  void SetUp() override {
    // The term "P*" is matched in column A, the date is in B, the time in C and the remark in
    // column index 4 (E). The single transfer entry takes its value from index 3 (D).
    params = SemicolonRun(dir.File("export.csv"), dir.File("ab12cd34.tfl"), "P*", 4);
    TransferRow value;
    value.valueColumn = 3;
    table.entries = {value};
  }
  bool Run(const std::string& bytes) {
    WriteBytes(params.exportFile, bytes);
    // Clearing first means Texts holds only the dialogs of this run.
    messages.Clear();
    return SelectRows(params, table, source);
  }
  std::vector<std::string> HandOver() const { return ReadCrLfLines(params.handOverFile); }
};

TEST_F(EncodedRun, HandsOverWindows1252FromEveryEncodingAndLineEnd) {
  // The source-file field holds a non-ASCII name too: it reaches the charts.
  params.sourceColumn = 1;
  params.sourceLine = 1;
  const std::string text =
      "Rohdaten;D:\\Läufe\\lauf12.csv\r\n"
      "Name;Datum;Zeit;Wert;Bemerkung\n"
      "P1;05.03.2024;08:15;12,5;Säule gespült\r"
      "P2;05.03.2024;08:30;13;Mörtel €\r\n";
  // Only the P rows are handed over. The date becomes "TT.MM.JJ" with a two-digit year, then two
  // blanks and the time: 05.03.2024 08:15 gives "05.03.24  08:15".
  const std::vector<std::string> expected = {
      "05.03.24  08:15^1^12,5^S\xE4ule gesp\xFClt",
      "05.03.24  08:30^1^13^M\xF6rtel \x80",
  };
  const std::vector<std::pair<const char*, std::string>> files = {
      {"Windows-1252", Ansi(text)},
      {"UTF-8", text},
      {"UTF-8 with mark", kBom + text},
      {"UTF-16 LE", Utf16LE(text)},
      {"UTF-16 BE", Utf16BE(text) + std::string("\0\x1A", 2)},
  };
  for (const auto& [name, bytes] : files) {
    ASSERT_TRUE(Run(bytes)) << name << ::testing::PrintToString(messages.Texts());
    EXPECT_EQ(HandOver(), expected) << name;
    EXPECT_EQ(source, "D:\\L\xE4ufe\\lauf12.csv") << name;
  }
}

TEST_F(EncodedRun, LineNumbersOfMessagesCountLoneCrLines) {
  EXPECT_FALSE(Run("Name;Datum\rP1;05.03.2024;08:15;1\rP2;31.02.2024;08:15;1\r"));
  EXPECT_EQ(messages.Texts(),
            std::vector<std::string>{"Export-Datei enthält unzulässige\rDatum-/Zeit-Angabe in Zeile 3"});
  EXPECT_FALSE(Run(Utf16LE("P1;05.03.2024;08:15;n.b.\n")));
  EXPECT_EQ(messages.Texts(),
            std::vector<std::string>{"Export-Datei enthält unzulässigen numerischen\rEintrag in Spalte/Zeile  D / 1"});
}

TEST_F(EncodedRun, YearFirstAndSeparatedDigitDates) {
  struct Case {
    const char* name;
    int format;
    int timeColumn;  // 1 = with the date in one field
    std::string date, time;
    std::string expected;  // "" = refused with the date message
  };
  // Offsets and Z are dropped without shifting the time: 23:15+02:00 stays 23:15. PM adds 12 hours
  // and 12 AM becomes 00. When the time column is separate it wins over a time after T in the date
  // field.
  const std::vector<Case> cases = {
      {"ISO date", dfPackedYMD, 2, "2024-03-05", "08:15", "05.03.24  08:15"},
      {"slashes, one-digit parts", dfPackedYMD, 2, "2024/3/5", "8:15", "05.03.24  08:15"},
      {"two-digit year first", dfPackedYMD, 2, "24/03/05", "08:15", "05.03.24  08:15"},
      {"dots", dfPackedYMD, 2, "2024.03.05", "", "05.03.24"},
      {"packed as before", dfPackedYMD, 2, "20240305", "08:15", "05.03.24  08:15"},
      {"day first with separators", dfPackedDMY, 2, "5.3.2024", "08:15", "05.03.24  08:15"},
      {"month first with separators", dfPackedMDY, 2, "03-05-24", "08:15", "05.03.24  08:15"},
      {"ISO date and time in one field", dfPackedYMD, 1, "2024-03-05T08:15:00", "", "05.03.24  08:15"},
      {"fraction, Z", dfPackedYMD, 1, "2024-03-05T08:15:59.999Z", "", "05.03.24  08:15"},
      {"offset: the time stays as written", dfPackedYMD, 1, "2024-03-05T23:15:00+02:00", "", "05.03.24  23:15"},
      {"negative offset without seconds", dfPackedYMD, 1, "2024-03-05T08:15-0500", "", "05.03.24  08:15"},
      {"blank instead of T", dfPackedYMD, 1, "2024-03-05 08:15:00", "", "05.03.24  08:15"},
      {"12-hour time behind the date", dfPackedYMD, 1, "2024-03-05 8:15 PM", "", "05.03.24  20:15"},
      {"12-hour time in its own column", dfPackedYMD, 2, "2024-03-05", "12:05 AM", "05.03.24  00:05"},
      {"T in the date column, time column used", dfPackedYMD, 2, "2024-03-05T23:59", "08:15", "05.03.24  08:15"},
      // Refused: not a date in the chosen format.
      {"year first under day first", dfPackedDMY, 2, "2024-03-05", "08:15", ""},
      {"mixed separators", dfPackedYMD, 2, "2024-03/05", "08:15", ""},
      {"four parts", dfPackedYMD, 2, "2024-03-05-01", "08:15", ""},
      {"three-digit month", dfPackedYMD, 2, "2024-003-05", "08:15", ""},
      {"one-digit year", dfPackedYMD, 2, "4-03-05", "08:15", ""},
      {"empty part", dfPackedYMD, 2, "2024--05", "08:15", ""},
      {"no calendar date", dfPackedYMD, 2, "2023-02-29", "08:15", ""},
      {"T with a dotted format", dfDotDMY, 1, "05.03.2024T08:15", "", ""},
      {"T without a time", dfPackedYMD, 1, "2024-03-05T", "", ""},
      {"bad ISO time", dfPackedYMD, 1, "2024-03-05T25:00:00Z", "", ""},
  };
  for (const auto& c : cases) {
    params.dateFormat = c.format;
    params.timeColumn = c.timeColumn;
    // Each case is one UTF-16 LE line: P1, the date, the time, value 1,5 and an empty remark. With
    // timeColumn 1 the time is read from the date field and the third field is not used.
    const bool ok = Run(Utf16LE("P1;" + c.date + ";" + c.time + ";1,5;\r\n"));
    if (c.expected.empty()) {
      EXPECT_FALSE(ok) << c.name;
      EXPECT_EQ(messages.Texts(),
                std::vector<std::string>{"Export-Datei enthält unzulässige\rDatum-/Zeit-Angabe in Zeile 1"})
          << c.name;
      continue;
    }
    ASSERT_TRUE(ok) << c.name << ::testing::PrintToString(messages.Texts());
    // The handed-over line is the converted date and time, then "^1^1,5^" with the empty remark.
    EXPECT_EQ(HandOver(), std::vector<std::string>{c.expected + "^1^1,5^"}) << c.name;
  }
}

} // namespace
} // namespace quintrel
