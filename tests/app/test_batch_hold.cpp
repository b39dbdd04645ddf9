// quintrel-batch transfer --hold-out-of-control on a fresh copy of the demo
// workspace: the newer instrument's typing error (2500 for 25,0) is held back and
// named, the run exits 3, the preview says the same beforehand, and a later run
// without the option takes exactly that value.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "support/batch_tool.h"
#include "support/chart_fixture.h"
#include "support/demo_batch_test.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;
using quintrel::test::Args;
using quintrel::test::Count;
using quintrel::test::operator+;
using quintrel::test::ReadRaw;
using quintrel::test::RunTool;
using Result = quintrel::test::ToolResult;

namespace {

// The line the tool prints for a held value; the tests append "\n" when counting it, so it must
// end its line exactly as written, dash and umlauts included.
const std::string kHeld =
    "zurückgehalten: Wert 2500 vom 11.03.24 13:30: über der oberen Kontrollgrenze (Nordtest CL) – außer Kontrolle";

class BatchHold : public quintrel::test::DemoBatchTest {
protected:
  // Every run in this fixture reads the instrument filter with its 11.03.24 export; extra options
  // such as --preview are appended after the demo arguments.
  Result Transfer(const Args& more = {}) { return TransferDemo("geraet.xfl", "geraet_2024-03-11.csv", more); }
  // The values of a chart's data lines, in entry order.
  std::vector<std::string> Values(const std::string& chart) const {
    // Each entry is the text before the first '^' of a [DATA] line; a line without '^' is kept
    // whole, since find gives npos and substr(0, npos) takes everything.
    std::vector<std::string> values;
    for (const std::string& line :
         quintrel::test::SectionLines(quintrel::test::ReadEncodedLines(home + "/karten/" + chart), "[DATA]"))
      values.push_back(line.substr(0, line.find('^')));
    return values;
  }
  // Two snapshots compare equal only if no file under home was added, removed or changed;
  // directories count as "<dir>" so a new empty directory shows too.
  std::map<std::string, std::string> Everything() const {
    std::map<std::string, std::string> m;
    for (const auto& e : fs::recursive_directory_iterator(home))
      m[e.path().string()] = e.is_regular_file() ? ReadRaw(e.path().string()) : "<dir>";
    return m;
  }
};

TEST_F(BatchHold, HoldsTheValueOutOfControlExitsThreeAndALaterRunTakesIt) {
  // The baseline count of nitrate values, against which the two runs below are measured.
  const std::vector<std::string> nitrate = Values("nitrat.mwk");

  // The preview: each value with its findings, the hold announced, nothing changed.
  const auto before = Everything();
  const Result preview = Transfer({"--preview", "--hold-out-of-control"});
  // Exit code 3 marks a held value even in the preview, which writes nothing.
  EXPECT_EQ(preview.rc, 3) << preview.err;
  EXPECT_EQ(Everything(), before);
  EXPECT_EQ(Count(preview.out, kHeld + "\n"), 1) << preview.out;
  // Of the export's 3 nitrate values, 2 would be taken and 1 held.
  EXPECT_EQ(Count(preview.out, "2 von 3 Werten\n"), 1) << preview.out;

  const Result held = Transfer({"--hold-out-of-control"});
  EXPECT_EQ(held.rc, 3) << held.err;
  EXPECT_EQ(held.err, "");
  // The held value is named on the line right after the nitrate count, indented by 36 spaces.
  EXPECT_EQ(Count(held.out, "2 von 3 Werten übernommen\n" + std::string(36, ' ') + kHeld + "\n"), 1) << held.out;
  EXPECT_EQ(Count(held.out, "3 von 3 Werten übernommen"), 1) << "sulfate has nothing to hold";
  std::vector<std::string> after = Values("nitrat.mwk");
  EXPECT_EQ(after.size(), nitrate.size() + 2);
  EXPECT_EQ(std::count(after.begin(), after.end(), "2500"), 0);

  // Without the option, only the held value is new: the other two nitrate values are already in
  // the chart, hence "1 von 3".
  const Result later = Transfer();
  EXPECT_EQ(later.rc, 0) << later.err;
  EXPECT_EQ(Count(later.out, "1 von 3 Werten übernommen"), 1) << later.out;
  EXPECT_EQ(Count(later.out, "zurückgehalten"), 0);
  after = Values("nitrat.mwk");
  EXPECT_EQ(after.size(), nitrate.size() + 3);
  // Taken last, 2500 ends up as the final data line, three lines past the baseline.
  EXPECT_EQ(after.back(), "2500");
}

TEST_F(BatchHold, TheUsageNamesTheOption) {
  const Result help = RunTool(bin, {"--help"}, "", scratch);
  EXPECT_EQ(help.rc, 0);
  EXPECT_EQ(Count(help.out, "[--hold-out-of-control]"), 1);
  EXPECT_EQ(Count(help.out, "  --hold-out-of-control  "), 1);
}

TEST_F(BatchHold, ThePreviewNamesEveryFindingBelowItsValue) {
  const Result preview = Transfer({"--preview"});
  EXPECT_EQ(preview.rc, 0) << preview.err;
  // The value row is indented by 34 spaces and its finding by 38, directly below it.
  const std::string value = std::string(32, ' ') + "  11.03.24  13:30   2500   Säule gespült\n";
  const std::string finding =
      std::string(38, ' ') + "Wert 2500 vom 11.03.24 13:30: über der oberen Kontrollgrenze (Nordtest CL) – außer Kontrolle\n";
  EXPECT_EQ(Count(preview.out, value + finding), 1) << preview.out;
  EXPECT_EQ(Count(preview.out, "zurückgehalten"), 0);
}

} // namespace
