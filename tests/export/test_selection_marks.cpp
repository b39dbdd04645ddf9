// Marks of the export grid's lines: what the run's selection makes of each line,
// judged on past a refused line so that every faulty line shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cp1252.h"
#include "export/export_table.h"
#include "export/selection_marks.h"
#include "export_test_files.h"
#include "support/fake_messages.h"

namespace quintrel {
namespace {

using test::FakeMessages;
using test::SemicolonRun;
using test::TempDir;
using test::WriteBytes;

// Entry 1 takes D of "NO3" lines, entry 2 takes E of every line the term takes.
TransferTable TwoEntries() {
  TransferTable table;
  TransferRow nitrate;
  nitrate.valueColumn = 3;
  nitrate.conditionColumn = 5;
  nitrate.conditionContent = "NO3";
  TransferRow all;
  all.valueColumn = 4;
  table.entries = {nitrate, all};
  return table;
}

TEST(SelectionMarks, EachLineAsTheRunJudgesIt) {
  FakeMessages messages;
  TempDir dir;
  const std::string file = dir.File("e.csv");
  WriteBytes(file,
             "Bezeichnung;Datum;Zeit;Wert;Wert2;Art\r\n"    // 1 passed over
             "PROBE 1;01.03.2024;08:00;1,5;2,5;NO3\r\n"     // 2 both entries
             "PROBE 2;01.03.2024;09:00;1,6;2,6;SO4\r\n"     // 3 entry 2 only
             "PROBE 3;01.03.2024;10:00;abc;2,7;NO3\r\n"     // 4 no number
             "PROBE 4;31.02.2024;11:00;1,8;2,8;NO3\r\n"     // 5 no date
             "PROBE 5;01.03.2024;07:00;1,9;2,9;NO3\r\n"     // 6 before line 4's time
             "PROBE 6;01.03.2024;12:00;2,0;3,0;NO3\r\n"     // 7 judged on: taken
             "KALIB;01.03.2024;13:00;9;9;NO3\r\n");         // 8 passed over
  ExportTable grid;
  ASSERT_TRUE(ReadExportFile(grid, file, ';', dfDotDMY, 1, 2));
  RunParams params = SemicolonRun(file, dir.File("h.tfl"), "PROBE*", -1);
  const SelectionMarks marks = MarkSelection(params, TwoEntries(), grid, {"Nitrat", "Alle"});

  struct Expect {
    int line;
    LineMark mark;
    std::vector<std::pair<int, int>> taken;
    std::string message;  // UTF-8, "" none
  };
  const std::vector<Expect> expected = {
      {1, LineMark::PassedOver, {}, ""},
      {2, LineMark::Taken, {{3, 1}, {4, 2}}, ""},
      {3, LineMark::Taken, {{4, 2}}, ""},
      {4, LineMark::Refused, {}, "Export-Datei enthält unzulässigen numerischen\rEintrag in Spalte/Zeile  D / 4"},
      {5, LineMark::Refused, {}, "Export-Datei enthält unzulässige\rDatum-/Zeit-Angabe in Zeile 5"},
      {6, LineMark::Refused, {}, "Zeitfolgefehler in der\rExport-Datei in Zeile 6"},
      {7, LineMark::Taken, {{3, 1}, {4, 2}}, ""},
      {8, LineMark::PassedOver, {}, ""},
      {9, LineMark::None, {}, ""},
  };
  for (const Expect& e : expected) {
    SCOPED_TRACE(e.line);
    const LineMarks& m = marks.Line(e.line);
    EXPECT_EQ(m.mark, e.mark);
    EXPECT_EQ(m.taken, e.taken);
    EXPECT_EQ(Utf8(m.message), e.message);
  }
  EXPECT_EQ(marks.RefusedLines(), (std::vector<int>{4, 5, 6}));
  // The cell a refusal is about: the value, or the date and time.
  EXPECT_EQ(marks.MarkOf(3, 4), CellMark::RefusedCell);
  EXPECT_EQ(marks.MarkOf(4, 4), CellMark::Refused);
  EXPECT_EQ(marks.MarkOf(1, 6), CellMark::RefusedCell);
  EXPECT_EQ(marks.MarkOf(2, 6), CellMark::RefusedCell);
  EXPECT_EQ(marks.MarkOf(3, 3), CellMark::Taken);
  EXPECT_EQ(marks.MarkOf(4, 3), CellMark::TakenValue);

  // Tips: the first refused line is where the run stops.
  EXPECT_EQ(Utf8(marks.LineTip(4)), "Die Übernahme bricht hier ab:\nExport-Datei enthält unzulässigen "
                                     "numerischen\nEintrag in Spalte/Zeile  D / 4");
  EXPECT_EQ(Utf8(marks.LineTip(5)).rfind("Die Übernahme bricht auch hier ab:", 0), 0u);
  EXPECT_EQ(Utf8(marks.CellTip(3, 2)), "Wird übernommen, Eintrag 1, 2\nWert für Eintrag 1: Nitrat");
  EXPECT_EQ(Utf8(marks.ColumnTip(5)), "Bedingung von Eintrag 1");
  EXPECT_EQ(Utf8(marks.ColumnTip(0)), "Spalte des Auswahlbegriffs");
  EXPECT_TRUE(messages.dialogs.empty());
}

TEST(SelectionMarks, TermWithoutEntryAndSourceField) {
  TempDir dir;
  const std::string file = dir.File("e.csv");
  WriteBytes(file,
             "Quelle;C:\\MESS\\LAUF1.DAT\r\n"
             "PROBE;01.03.2024;08:00;1,5;2,5;SO4\r\n");
  ExportTable grid;
  ASSERT_TRUE(ReadExportFile(grid, file, ';', dfDotDMY, 1, 2));
  RunParams params = SemicolonRun(file, dir.File("h.tfl"), "PROBE", 5);
  params.sourceColumn = 1;
  params.sourceLine = 1;
  TransferTable table = TwoEntries();
  table.entries.pop_back();
  const SelectionMarks marks = MarkSelection(params, table, grid, {});
  EXPECT_EQ(marks.Line(2).mark, LineMark::NoEntry);
  EXPECT_EQ(marks.Roles(1), crDate | crSource);
  EXPECT_EQ(marks.Roles(5), crRemark | crCondition);
  EXPECT_EQ(Utf8(marks.CellTip(1, 1)),
            "Auswahlbegriff trifft nicht zu: die Zeile wird übergangen\nFeld mit dem Namen der Ursprungsdatei");
  EXPECT_EQ(Utf8(marks.ColumnTip(1)), "Datum\nUrsprungsdatei (Zeile 1)");
}

} // namespace
} // namespace quintrel
