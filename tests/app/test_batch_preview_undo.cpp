// quintrel-batch transfer --preview and quintrel-batch undo on a fresh copy of the
// demo workspace: the preview changes nothing and says what the run then does; the
// history keeps the charts from before the first of two runs; the undo gives them
// back byte for byte, leaves a chart changed since alone, and works once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "core/cp1252.h"

#include "support/chart_fixture.h"
#include "support/batch_tool.h"
#include "support/child_process.h"
#include "support/demo_workspace.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;
using quintrel::test::ReadRaw;
using quintrel::test::Args;
using quintrel::test::Count;
using quintrel::test::RunTool;
using quintrel::test::ScratchDir;
using quintrel::test::operator+;
using Result = quintrel::test::ToolResult;

namespace {

const char* const kCharts[] = {"nitrat.mwk", "sulfat.mwk", "nitrat_blind.bwk", "nitrat_wfr.wfk", "sulfat_sw.spk"};

class BatchPreviewUndo : public ::testing::Test {
protected:
  void SetUp() override {
    bin = QUINTREL_BATCH_EXE;
    ASSERT_TRUE(fs::exists(bin)) << bin << " is not built";
    home = scratch.File("demo");
    quintrel::test::PrepareDemoWorkspace(QUINTREL_DEMO_DIR, home, bin);
  }

  Result Run(const Args& args, const std::string& input = "") { return RunTool(bin, args, input, scratch); }
  Args TransferArgs() const {
    return {"transfer", "--filter", home + "/filter/wasser.xfl", "--export", home + "/export/labor_2024-03.csv",
            "--home", home};
  }
  Result Transfer(const Args& more = {}) { return Run(TransferArgs() + more, "LABOR\n"); }
  Result Undo(const Args& more = {}) { return Run(Args{"undo", "--home", home} + more); }

  std::string Chart(const std::string& name) const { return home + "/karten/" + name; }
  std::vector<std::string> Data(const std::string& name) const {
    return quintrel::test::SectionLines(quintrel::test::ReadEncodedLines(Chart(name)), "[DATA]");
  }
  // The four "^" fields of a data line, in UTF-8 as the terminal shows them.
  static std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> f;
    std::size_t start = 0;
    for (int i = 0; i < 3; ++i) {
      const std::size_t caret = line.find('^', start);
      f.push_back(line.substr(start, caret - start));
      start = caret == std::string::npos ? line.size() : caret + 1;
    }
    f.push_back(line.substr(start));
    for (std::string& x : f) x = quintrel::Utf8(x);
    return f;
  }
  std::map<std::string, std::string> Charts() const {
    std::map<std::string, std::string> m;
    for (const char* c : kCharts) m[c] = ReadRaw(Chart(c));
    return m;
  }
  // Every file of the workspace with its bytes.
  std::map<std::string, std::string> Everything() const {
    std::map<std::string, std::string> m;
    for (const auto& e : fs::recursive_directory_iterator(home))
      m[e.path().string()] = e.is_regular_file() ? ReadRaw(e.path().string()) : "<dir>";
    return m;
  }

  ScratchDir scratch;
  std::string bin, home;
};

TEST_F(BatchPreviewUndo, PreviewChangesNothingAndSaysWhatTheRunDoes) {
  const auto before = Everything();
  const Result preview = Transfer({"--preview"});
  EXPECT_EQ(preview.rc, 0) << preview.err;
  EXPECT_EQ(preview.err, "");
  EXPECT_EQ(Everything(), before) << "the preview changed the workspace";
  EXPECT_EQ(Count(preview.out, "Vorschau der Übernahme"), 1);
  EXPECT_EQ(Count(preview.out, "7 von 7 Werten\n"), 2);
  EXPECT_EQ(Count(preview.out, "5 von 5 Werten\n"), 3);
  EXPECT_EQ(Count(preview.out, "übernommen"), 5) << "only the headings of the values, no log";

  // The values the preview names per chart: "  DD.MM.YY  HH:MM   value[   remark]".
  std::map<std::string, std::multiset<std::string>> predicted;
  {
    std::istringstream lines(preview.out);
    std::string line, chart;
    bool taking = false;
    while (std::getline(lines, line)) {
      const std::size_t arrow = line.find("---> ");
      if (arrow != std::string::npos) chart = line.substr(arrow + 5);
      if (line.find("würden übernommen:") != std::string::npos) taking = true;
      else if (line.find("schon vorhanden") != std::string::npos || arrow != std::string::npos) taking = false;
      else if (taking && line.rfind(std::string(34, ' '), 0) == 0) predicted[chart].insert(line.substr(34));
    }
  }
  ASSERT_EQ(predicted.size(), 5u);
  std::map<std::string, std::vector<std::string>> dataBefore;
  for (const char* c : kCharts) dataBefore[Chart(c)] = Data(c);

  const Result run = Transfer();
  ASSERT_EQ(run.rc, 0) << run.err;
  // Every chart took exactly the values the preview named, nothing else.
  for (const char* c : kCharts) {
    std::multiset<std::string> added;
    std::multiset<std::string> before(dataBefore[Chart(c)].begin(), dataBefore[Chart(c)].end());
    for (const std::string& l : Data(c)) {
      auto it = before.find(l);
      if (it != before.end()) {
        before.erase(it);
        continue;
      }
      const std::vector<std::string> f = Fields(l);
      added.insert(f[1] + "   " + f[0] + (f[3].empty() ? "" : "   " + f[3]));
    }
    EXPECT_TRUE(before.empty()) << c;
    EXPECT_EQ(added, predicted[Chart(c)]) << c;
  }
  EXPECT_EQ(Count(run.out, "7 von 7 Werten übernommen"), 2);
  EXPECT_EQ(Count(run.out, "5 von 5 Werten übernommen"), 3);
  // Every value the preview named is in its chart now.
  const auto data = quintrel::test::SectionLines(quintrel::test::ReadEncodedLines(Chart("nitrat.mwk")), "[DATA]");
  auto has = [&](const std::string& value, const std::string& when) {
    for (const std::string& l : data)
      if (l.rfind(value + "^" + when + "^", 0) == 0) return true;
    return false;
  };
  EXPECT_NE(preview.out.find("05.03.24  13:30   24,5   Säule gespült"), std::string::npos);
  EXPECT_TRUE(has("24,5", "05.03.24  13:30"));
  EXPECT_TRUE(has("25,2", "08.03.24  08:05"));

  // Once more: every value is there already.
  const Result again = Transfer({"--preview"});
  EXPECT_EQ(Count(again.out, "0 von 7 Werten\n"), 2);
  EXPECT_EQ(Count(again.out, "schon vorhanden, würden nicht übernommen:"), 5);
  EXPECT_EQ(Count(Transfer().out, "Keine Werte übernommen"), 5);

  // A refused run is refused by the preview as well.
  const Result badPassword =
      Run(TransferArgs() + Args{"--preview"}, "FALSCH\n");
  EXPECT_EQ(badPassword.rc, 1);
}

TEST_F(BatchPreviewUndo, UndoGivesTheChartsFromBeforeTheRunBackOnce) {
  const auto original = Charts();
  ASSERT_EQ(Transfer().rc, 0);
  const auto afterRun = Charts();
  // The second run takes nothing; its backups equal the charts, but the history
  // still holds them from before the first run, and the undo reaches that run.
  ASSERT_EQ(Transfer().rc, 0);
  for (const char* c : kCharts) {
    std::string gen;
    for (const auto& e : fs::directory_iterator(home + "/karten/.quintrel-verlauf/" + c)) gen = ReadRaw(e.path().string());
    EXPECT_EQ(gen, original.at(c)) << c;
  }

  const Result asked = Undo();
  EXPECT_EQ(asked.rc, 1) << "without --yes only shown";
  EXPECT_EQ(Count(asked.out, "wird auf den Stand vor der Übernahme zurückgesetzt"), 5);
  EXPECT_EQ(Charts(), afterRun);

  const Result undone = Undo({"--yes"});
  EXPECT_EQ(undone.rc, 0) << undone.err;
  EXPECT_EQ(Count(undone.out, "Stand vor der Übernahme wiederhergestellt"), 5);
  EXPECT_EQ(Charts(), original);
  for (const auto& e : fs::recursive_directory_iterator(home))
    EXPECT_EQ(e.path().filename().string().find("\xC2\xA7"), std::string::npos) << "lock left: " << e.path();

  const Result twice = Undo({"--yes"});
  EXPECT_EQ(twice.rc, 1);
  EXPECT_NE(twice.err.find("bereits"), std::string::npos) << twice.err;
  EXPECT_EQ(Charts(), original);
}

TEST_F(BatchPreviewUndo, ChartChangedSinceIsLeftAloneAndADamagedJournalIsNotUsed) {
  const auto original = Charts();
  ASSERT_EQ(Transfer().rc, 0);
  const std::string changed = ReadRaw(Chart("sulfat.mwk")) + "verändert\r\n";
  quintrel::test::WriteRaw(Chart("sulfat.mwk"), changed);

  const Result undone = Undo({"--yes"});
  EXPECT_EQ(undone.rc, 0) << undone.err;
  EXPECT_NE(undone.out.find("Karte wurde seit der Übernahme geändert. Nicht zurückgesetzt!"), std::string::npos);
  EXPECT_EQ(ReadRaw(Chart("sulfat.mwk")), changed);
  EXPECT_EQ(ReadRaw(Chart("nitrat.mwk")), original.at("nitrat.mwk"));

  // The next run, its journal file damaged: reported, nothing undone.
  ASSERT_EQ(Transfer().rc, 0);
  const auto afterRun = Charts();
  std::string newest;
  for (const auto& e : fs::directory_iterator(home + "/journal"))
    if (e.path().extension() == ".jnl" && e.path().string() > newest) newest = e.path().string();
  std::string journal = ReadRaw(newest);
  journal[journal.find("Karte=") + 7] ^= 1;
  quintrel::test::WriteRaw(newest, journal);
  const Result refused = Undo({"--yes"});
  EXPECT_EQ(refused.rc, 1);
  EXPECT_NE(refused.err.find("beschädigt"), std::string::npos) << refused.err;
  EXPECT_EQ(Charts(), afterRun);

  // Nothing recorded at all.
  fs::remove_all(home + "/journal");
  EXPECT_EQ(Undo({"--yes"}).rc, 1);
}

} // namespace
