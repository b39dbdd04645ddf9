// Row operations of the transfer-list grid: the row-number column and the header
// row must never move, and entries must stay contiguous.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filter/editor_model.h"
#include "filter/grid_ops.h"

using namespace quintrel;

namespace {

// A 4 x 51 grid like FSG with numbers in column 0 and entries "A1".."An".
StringGrid ListWith(int entries) {
  StringGrid g(kFsgCols, kFsgRows);
  g.SetCell(1, 0, "Spalte");
  for (int r = 1; r < kFsgRows; ++r) g.SetCell(0, r, std::to_string(r) + ".");
  for (int r = 1; r <= entries; ++r) {
    g.SetCell(1, r, "V" + std::to_string(r));
    g.SetCell(2, r, "B" + std::to_string(r));
    g.SetCell(3, r, "K" + std::to_string(r));
  }
  return g;
}

// Values of column 1 in rows 1..n.
std::vector<std::string> Values(const StringGrid& g, int n) {
  std::vector<std::string> v;
  for (int r = 1; r <= n; ++r) v.push_back(g.Cell(1, r));
  return v;
}

void ExpectNumbersIntact(const StringGrid& g) {
  EXPECT_EQ(g.Cell(1, 0), "Spalte");
  for (int r = 1; r < g.rowCount; ++r) EXPECT_EQ(g.Cell(0, r), std::to_string(r) + ".") << r;
}

} // namespace

TEST(GridOps, LastUsedRowIgnoresBlanksAndTheNumberColumn) {
  StringGrid g = ListWith(0);
  EXPECT_EQ(LastUsedRow(g, 0), 0);  // only numbers: fixed rows - 1
  g.SetCell(3, 7, "   ");
  EXPECT_EQ(LastUsedRow(g, 0), 0);
  g.SetCell(3, 7, " x ");
  EXPECT_EQ(LastUsedRow(g, 0), 7);

  StringGrid three = ListWith(3);
  EXPECT_EQ(LastUsedRow(three, 0), 3);
  StringGrid full = ListWith(50);
  EXPECT_EQ(LastUsedRow(full, 0), 50);
  // A mode other than 0 scans the number column too.
  EXPECT_EQ(LastUsedRow(ListWith(0), 1), 50);
}

TEST(GridOps, MovingStopsAtBothEndsAndSwapsWholeEntries) {
  StringGrid g = ListWith(4);
  g.row = 1;
  EXPECT_FALSE(MoveRowUp(g, 0));
  EXPECT_EQ(g.row, 1);

  g.row = 2;
  EXPECT_TRUE(MoveRowDown(g, 0));
  EXPECT_EQ(g.row, 3);
  EXPECT_EQ(Values(g, 4), (std::vector<std::string>{"V1", "V3", "V2", "V4"}));
  EXPECT_EQ(g.Cell(2, 3), "B2");
  EXPECT_EQ(g.Cell(3, 3), "K2");

  EXPECT_TRUE(MoveRowUp(g, 0));
  EXPECT_EQ(g.row, 2);
  EXPECT_EQ(Values(g, 4), (std::vector<std::string>{"V1", "V2", "V3", "V4"}));

  g.row = kFsgRows - 1;
  EXPECT_FALSE(MoveRowDown(g, 0));
  ExpectNumbersIntact(g);
}

TEST(GridOps, DeleteRowMovesTheRestUpAndEmptiesTheLastRow) {
  StringGrid g = ListWith(4);
  g.row = 2;
  DeleteRow(g, 0);
  EXPECT_EQ(Values(g, 4), (std::vector<std::string>{"V1", "V3", "V4", ""}));
  EXPECT_EQ(g.Cell(3, 3), "K4");
  EXPECT_EQ(g.Cell(2, 4), "");
  ExpectNumbersIntact(g);

  StringGrid full = ListWith(50);
  full.row = 50;
  DeleteRow(full, 0);
  EXPECT_EQ(LastUsedRow(full, 0), 49);
  ExpectNumbersIntact(full);
}

TEST(GridOps, ClearGridKeepsHeaderAndNumbers) {
  StringGrid g = ListWith(50);
  ClearGrid(g, 0);
  EXPECT_EQ(LastUsedRow(g, 0), 0);
  ExpectNumbersIntact(g);
}
