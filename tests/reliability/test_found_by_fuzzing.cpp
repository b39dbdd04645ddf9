// Faults the fuzz targets found, kept as plain cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/section_list.h"
#include "support/scratch_dir.h"
#include "filter/filter_def.h"
#include "support/fake_messages.h"

namespace quintrel::test {
namespace {

// Each title is saved and loaded in both codings (0 and 1); it must not be taken for a section
// header, so exactly the two added sections come back.
TEST(FoundByFuzzing, TitleThatReadsLikeAHeaderStaysTheTitle) {
  ScratchDir dir;
  for (int coded : {0, 1}) {
    // With its brackets, the last title is 253 + 2 = 255 characters long.
    for (const std::string& title : std::vector<std::string>{"[DATA]", "[LIMITS]", "[" + std::string(253, 'A') + "]"}) {
      SCOPED_TRACE(title.substr(0, 12));
      TSList chart;
      chart.Title = title;
      int data = 0, count = 0;
      chart.AddSection("[HEAD]", data, count);
      chart.AddLine(data, "ORV");
      chart.AddSection("[DATA]", data, count);
      chart.AddLine(data, "1.0^01.01.24  08:00^Meier / a.csv^");
      const std::string once = dir.File("once.mwk"), twice = dir.File("twice.mwk");
      ASSERT_TRUE(chart.SaveToFile(once, coded, 1, false));
      TSList back;
      ASSERT_TRUE(back.LoadFromFile(once, coded, 1));
      EXPECT_EQ(back.SectCount, 2);
      // Only the first 100 characters of the title are compared.
      EXPECT_EQ(back.Title.substr(0, 100), title.substr(0, 100));
      back.FindSection("[DATA]", data, count);
      EXPECT_EQ(back.GetLine(data, 0), "1.0^01.01.24  08:00^Meier / a.csv^");
      ASSERT_TRUE(back.SaveToFile(twice, coded, 1, false));
      // Equal raw bytes from both saves show that a load followed by a save changes nothing.
      EXPECT_EQ(ReadRaw(once), ReadRaw(twice));
    }
  }
}

// The entry line must survive writing and reading unchanged, and still decode to the full chart
// path after the '^'.
TEST(FoundByFuzzing, LongEntryLineKeepsItsChartFileWhenTheFilterIsSaved) {
  ScratchDir dir;
  FakeMessages messages;
  const std::string chart = dir.File(std::string(120, 'k') + ".mwk");
  const std::vector<std::string> lines = {"Filter", "0,  0  1  3  00 0 000000", "QS",
                                          " D C:" + std::string(200, 'W') + "^" + chart};
  // The line is at least 5 + 200 + 1 + 124 = 330 bytes, whatever the scratch directory's path.
  ASSERT_GT(lines[3].size(), 255u);
  const std::string name = dir.File("lang.xfl");
  ASSERT_TRUE(WriteFilterLines(name, lines));
  std::vector<std::string> back;
  ASSERT_TRUE(ReadFilterLines(name, back));
  EXPECT_EQ(back, lines);
  EXPECT_EQ(DecodeEntryLine(back[3]).chartFile, chart);
}

} // namespace
} // namespace quintrel::test
