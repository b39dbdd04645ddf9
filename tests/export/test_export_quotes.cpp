// Quotes and separators at the line end, followed from the export file through the
// grid to the hand-over file: what the user sees is what goes into the charts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cp1252.h"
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

// Columns: A sample, B date, C time, D value, E remark.
TEST(ExportQuotes, DoubledQuotesAndSeparatorsAtLineEndInGridAndHandOver) {
  TempDir dir;
  FakeMessages messages;
  const std::string file = dir.File("export.csv");
  WriteBytes(file, CrLfLines({
                       "Name;Datum;Zeit;Wert;Bemerkung",
                       "P1;05.03.2024;08:15;\"12,5\";\"Charge \"\"A\"\"; neu\"",  // quoted remark with ";"
                       "P2;05.03.2024;08:30;13;",                                 // empty remark at the end
                       "P3;05.03.2024;08:45;14;;",                                // two separators at the end
                       "\"P4\";\"05.03.2024\";\"09:00\";\"15\";\"\"\"\"",          // every field quoted
                   }));

  ExportTable grid;
  ASSERT_TRUE(ReadExportFile(grid, file, ';', 0, 1, 2)) << ::testing::PrintToString(messages.Texts());
  struct Cell {
    int col, row;
    std::string text;
  };
  const std::vector<Cell> cells = {
      {4, 2, "12,5"}, {5, 2, "Charge \"A\"; neu"}, {6, 2, ""},
      {5, 3, ""},     {5, 4, ""},                  {6, 4, ""},
      {1, 5, "P4"},   {2, 5, "05.03.2024"},        {4, 5, "15"},  {5, 5, "\""},
  };
  for (const auto& c : cells) EXPECT_EQ(grid.Cell(c.col, c.row), c.text) << c.col << "/" << c.row;

  RunParams params = SemicolonRun(file, dir.File("uebergabe.tfl"), "P*", 4);
  TransferTable table;
  TransferRow entry;
  entry.valueColumn = 3;
  table.entries = {entry};
  std::string source;
  ASSERT_TRUE(SelectRows(params, table, source)) << ::testing::PrintToString(messages.Texts());
  EXPECT_TRUE(messages.dialogs.empty());
  EXPECT_EQ(ReadCrLfLines(params.handOverFile), (std::vector<std::string>{
                                                    "05.03.24  08:15^1^12,5^Charge \"A\"; neu",
                                                    "05.03.24  08:30^1^13^",
                                                    "05.03.24  08:45^1^14^",
                                                    "05.03.24  09:00^1^15^\"",
                                                }));
}

} // namespace
} // namespace quintrel
