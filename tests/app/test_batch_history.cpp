// quintrel-batch history and restore on a fresh copy of the demo workspace after its
// two runs: the list names each run's user and export file, a restore asks, is
// refused where it must be, and is undone like a run.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "core/cp1252.h"

#include "support/batch_tool.h"
#include "support/demo_batch_test.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;
using quintrel::test::Args;
using quintrel::test::Count;
using quintrel::test::Printed;
using quintrel::test::ReadRaw;
using quintrel::test::operator+;
using Result = quintrel::test::ToolResult;

namespace {

class BatchHistory : public quintrel::test::DemoBatchTest {
protected:
  void SetUp() override {
    DemoBatchTest::SetUp();
    if (HasFatalFailure()) return;
    chart = home + "/karten/nitrat.mwk";
    original = ReadRaw(chart);
    ASSERT_EQ(Transfer("wasser.xfl", "labor_2024-03.csv").rc, 0);
    afterFirst = ReadRaw(chart);
    ASSERT_EQ(Transfer("geraet.xfl", "geraet_2024-03-11.csv").rc, 0);
    afterSecond = ReadRaw(chart);
    ASSERT_NE(afterFirst, afterSecond);
  }

  Result Transfer(const std::string& filter, const std::string& exportFile) { return TransferDemo(filter, exportFile); }
  Result History() { return Run({"history", chart, "--home", home}); }
  Result Restore(const std::string& which, const Args& more = {}) {
    return Run(Args{"restore", chart, which, "--home", home} + more);
  }
  // The file names of the generations, as the list prints them under each row (newest first).
  static std::vector<std::string> Names(const std::string& out) {
    std::vector<std::string> names;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("     2", 0) == 0 && line.find(".mwk") != std::string::npos) names.push_back(line.substr(5));
    return names;
  }

  std::string chart, original, afterFirst, afterSecond;
};

TEST_F(BatchHistory, ListsTheGenerationsWithTheRunsThatReplacedThem) {
  const Result list = History();
  ASSERT_EQ(list.rc, 0) << list.err;
  EXPECT_EQ(list.err, "");
  EXPECT_NE(list.out.find("Verlauf der Kontrollkarte " + Printed(chart)), std::string::npos) << list.out;
  const std::vector<std::string> names = Names(list.out);
  ASSERT_EQ(names.size(), 2u) << list.out;
  EXPECT_GT(names[0], names[1]) << "newest first";
  // Row 1: the content from before the second run, with 23 + 7 values; row 2 the original.
  std::istringstream lines(list.out);
  std::vector<std::string> rows;
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("  1  ", 0) == 0 || line.rfind("  2  ", 0) == 0) rows.push_back(line);
  ASSERT_EQ(rows.size(), 2u) << list.out;
  EXPECT_NE(rows[0].find("geraet_2024-03-11.csv"), std::string::npos) << rows[0];
  EXPECT_NE(rows[1].find("labor_2024-03.csv"), std::string::npos) << rows[1];
  EXPECT_NE(rows[1].find("Dr. Anna Berger"), std::string::npos) << rows[1];

  // A chart never rewritten has no history; a file that is no chart is refused.
  quintrel::test::WriteRaw(home + "/karten/neu.mwk", original);
  const Result none = Run({"history", home + "/karten/neu.mwk", "--home", home});
  EXPECT_EQ(none.rc, 0);
  EXPECT_EQ(Count(none.out, "Keine aufbewahrten Stände"), 1) << none.out;
  EXPECT_EQ(Run({"history", home + "/filter/wasser.xfl", "--home", home}).rc, 1);
  EXPECT_EQ(Run({"history", home + "/karten/fehlt.mwk", "--home", home}).rc, 1);
}

TEST_F(BatchHistory, RestoreAsksRestoresAndIsUndoneLikeARun) {
  const Result asked = Restore("2");
  EXPECT_EQ(asked.rc, 1) << "without --yes only shown";
  EXPECT_EQ(Count(asked.err, "auf den Stand vom"), 1) << asked.err;
  EXPECT_EQ(Count(asked.err, "10 Werte werden entfernt"), 1) << asked.err;
  EXPECT_EQ(ReadRaw(chart), afterSecond);

  const Result restored = Restore("2", {"--yes"});
  ASSERT_EQ(restored.rc, 0) << restored.err;
  EXPECT_EQ(ReadRaw(chart), original);
  EXPECT_EQ(Count(restored.out, "wiederhergestellt: 23 Werte (vorher 33)"), 1) << restored.out;
  EXPECT_EQ(Count(restored.out, ": entfernt\n"), 10) << restored.out;

  // The list now starts with the content the restore replaced, named as a restore.
  const Result list = History();
  EXPECT_EQ(Names(list.out).size(), 3u);
  EXPECT_EQ(Count(list.out, "(Wiederherstellung)"), 1) << list.out;

  const Result undone = Run({"undo", "--home", home, "--yes"});
  ASSERT_EQ(undone.rc, 0) << undone.err;
  EXPECT_EQ(ReadRaw(chart), afterSecond) << "the undo gives back what the restore replaced";
  for (const auto& e : fs::recursive_directory_iterator(home))
    EXPECT_EQ(e.path().filename().string().find("\xC2\xA7"), std::string::npos) << "lock left: " << e.path();

  // By file name: the generation kept before the first run.
  const std::string oldest = Names(History().out).back();
  ASSERT_EQ(Restore(oldest, {"--yes"}).rc, 0);
  EXPECT_EQ(ReadRaw(chart), original);
  // Once more: the chart holds it already.
  const Result again = Restore(Names(History().out).back(), {"--yes"});
  EXPECT_EQ(again.rc, 0);
  EXPECT_EQ(Count(again.out, "hat diesen Stand schon"), 1) << again.out;
}

TEST_F(BatchHistory, ExitCodesOfRefusalsAndWrongCalls) {
  struct Case {
    const char* what;
    Args args;
    int rc;
  } cases[] = {
      {"no such number", {"restore", chart, "9", "--yes"}, 1},
      {"no such name", {"restore", chart, "20000101-000000-000.mwk", "--yes"}, 1},
      {"not a chart", {"restore", home + "/filter/wasser.xfl", "1", "--yes"}, 1},
      {"no generation named", {"restore", chart, "--yes"}, 2},
      {"one too many", {"restore", chart, "1", "2"}, 2},
      {"unknown option", {"history", chart, "--yes"}, 2},
      {"no chart", {"history"}, 2},
      {"home missing", {"history", chart, "--home", home + "/fehlt"}, 2},
  };
  for (const Case& c : cases) {
    const Result r = Run(c.args + (c.args.size() > 1 && c.rc != 2 ? Args{"--home", home} : Args{}));
    EXPECT_EQ(r.rc, c.rc) << c.what << "\n" << r.err;
  }
  // Locked by another user: refused, the lock stays.
  const std::string lock = home + "/karten/nitrat.\xC2\xA7mw";
  quintrel::test::WriteRaw(lock, "Locked\r\n");
  const Result locked = Restore("1", {"--yes"});
  EXPECT_EQ(locked.rc, 1);
  EXPECT_NE(locked.err.find("anderen Benutzer"), std::string::npos) << locked.out << locked.err;
  EXPECT_EQ(locked.err.find("zurücksetzen?"), std::string::npos) << "asked about a locked chart";
  EXPECT_TRUE(quintrel::test::Exists(lock));
  EXPECT_EQ(ReadRaw(chart), afterSecond);
}

} // namespace
