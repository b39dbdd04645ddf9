// Entry conditions of every kind in one run: each value goes to exactly the entries
// whose condition its line meets, in the order of the transfer list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/row_selection.h"
#include "export_test_files.h"
#include "support/fake_messages.h"

namespace quintrel {
namespace {

using test::CrLfLines;
using test::FakeMessages;
using test::ReadCrLfLines;
using test::TempDir;
using test::WriteBytes;

TransferRow Entry(int conditionColumn, std::string content) {
  TransferRow r;
  r.valueColumn = 4;
  r.conditionColumn = static_cast<int16_t>(conditionColumn);
  r.conditionContent = std::move(content);
  return r;
}

// Columns: A sample, B date, C time, D parameter, E value, F station.
TEST(SelectConditions, ExactPrefixSharedAndEmptyContentsOnTwoColumns) {
  TempDir dir;
  FakeMessages messages;
  RunParams params;
  params.exportFile = dir.File("export.csv");
  params.handOverFile = dir.File("ab12cd34.tfl");
  params.separator = ';';
  params.selectionTerm = "P";
  params.dateColumn = 1;
  params.timeColumn = 2;
  WriteBytes(params.exportFile, CrLfLines({"P;05.03.2024;08:00;NO3;1;S1", "P;05.03.2024;08:10;no2;2;S2",
                                           "P;05.03.2024;08:20;NH4;3;S1"}));
  TransferTable table;
  table.entries = {
      Entry(3, "NO3"),  // 1: exact
      Entry(3, "NO*"),  // 2: prefix
      Entry(5, "S1"),   // 3: exact on another column
      Entry(3, "NO3"),  // 4: the same content as entry 1
      Entry(3, "*"),    // 5: every line
      Entry(3, ""),     // 6: an empty content matches nothing
      Entry(-1, ""),    // 7: no condition
  };
  std::string source;
  ASSERT_TRUE(SelectRows(params, table, source)) << ::testing::PrintToString(messages.Texts());
  EXPECT_EQ(ReadCrLfLines(params.handOverFile),
            (std::vector<std::string>{
                "05.03.24  08:00^1^1^", "05.03.24  08:00^2^1^", "05.03.24  08:00^3^1^", "05.03.24  08:00^4^1^",
                "05.03.24  08:00^5^1^", "05.03.24  08:00^7^1^",
                // the condition column is compared in upper case
                "05.03.24  08:10^2^2^", "05.03.24  08:10^5^2^", "05.03.24  08:10^7^2^",
                "05.03.24  08:20^3^3^", "05.03.24  08:20^5^3^", "05.03.24  08:20^7^3^"}));
}

} // namespace
} // namespace quintrel
