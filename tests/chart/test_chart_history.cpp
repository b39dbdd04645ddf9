// The history of a chart: the content from before every rewrite that changes it,
// kept beside the chart; the newest 30 per chart; nothing else removed.
#include "transfer_harness.h"

#include "chart/chart_history.h"
#include "core/paths.h"
#include "core/file_backup.h"
#include "core/locks.h"
#include "core/file_bytes.h"
#include "support/scratch_dir.h"
#include "platform/platform.h"

using namespace quintrel;
using namespace quintrel::test;

namespace {

class ChartHistoryTest : public TransferHarness {
protected:
  std::string MakeChart(const std::string& name) {
    ChartLayout layout;
    layout.data = DailyData(3);
    const std::string p = Path(name);
    WriteChart(p, layout);
    return p;
  }
  std::vector<std::string> GenerationBytes(const std::string& chart) {
    std::vector<std::string> out;
    for (const std::string& g : Generations(chart)) out.push_back(ReadRaw(g));
    return out;
  }
};

TEST_F(ChartHistoryTest, TwoRunsOverTheSameExportKeepTheChartFromBeforeTheFirst) {
  const std::string chart = MakeChart("nitrat.mwk");
  const std::string original = ReadRaw(chart);
  Entry(1, " D", "", chart);
  HandOver({Ho("10.01.24  08:00", 1, "4.5"), Ho("11.01.24  08:00", 1, "4.7")});

  Transfer();
  const std::string afterFirst = ReadRaw(chart);
  ASSERT_NE(afterFirst, original);
  EXPECT_EQ(GenerationBytes(chart), std::vector<std::string>{original});

  // The second run takes nothing and leaves the chart alone: the backup still holds
  // the chart from before the first run, and the history gains nothing.
  platform::FileId before, after;
  ASSERT_TRUE(platform::FileIdentity(chart, before));
  EXPECT_EQ(Transfer().back(), Indented(Ansi("Keine Werte übernommen")));
  ASSERT_TRUE(platform::FileIdentity(chart, after));
  EXPECT_TRUE(before == after) << "the chart was replaced";
  EXPECT_EQ(ReadRaw(chart), afterFirst);
  EXPECT_EQ(ReadRaw(BackupName(chart)), original);
  EXPECT_EQ(GenerationBytes(chart), std::vector<std::string>{original});
  EXPECT_FALSE(FileExists(LockFileName(chart)));

  // A run that changes the chart again adds the first run's result.
  HandOver({Ho("12.01.24  08:00", 1, "4.9")});
  Transfer();
  EXPECT_EQ(GenerationBytes(chart), (std::vector<std::string>{original, afterFirst}));

  // Hidden beside the chart, named by the chart; the chart directory holds nothing else new.
  const std::string folder = JoinPath(JoinPath(dir.string(), ".quintrel-verlauf"), "nitrat.mwk");
  EXPECT_EQ(HistoryDir(chart), folder);
  for (const std::string& g : Generations(chart)) {
    EXPECT_EQ(ExtractDir(g), folder);
    EXPECT_EQ(g.substr(g.size() - 4), ".mwk");
  }
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    EXPECT_TRUE(n == "nitrat.mwk" || n == "nitrat._mw" || n == "uebergabe.tfl" || n == ".quintrel-verlauf") << n;
  }
}

TEST_F(ChartHistoryTest, KeepsTheNewestThirtyAndRemovesNothingElse) {
  const std::string chart = Path("k.mwk");
  std::vector<std::string> kept;
  for (int i = 0; i < kHistoryKeep + 3; ++i) {
    const std::string g = KeepGeneration(chart, "Stand " + std::to_string(i));
    ASSERT_FALSE(g.empty());
    kept.push_back(g);
  }
  // A stranger's file and a temporary file in the folder are not generations.
  WriteRaw(HistoryDir(chart) + "/notiz.txt", "x");
  WriteRaw(HistoryDir(chart) + "/~k.mwk.ABC.tmp", "y");
  KeepGeneration(chart, "Stand " + std::to_string(kHistoryKeep + 3));

  const std::vector<std::string> bytes = GenerationBytes(chart);
  ASSERT_EQ(bytes.size(), static_cast<std::size_t>(kHistoryKeep));
  EXPECT_EQ(bytes.front(), "Stand 4");
  EXPECT_EQ(bytes.back(), "Stand " + std::to_string(kHistoryKeep + 3));
  EXPECT_TRUE(FileExists(HistoryDir(chart) + "/notiz.txt"));
  EXPECT_TRUE(FileExists(HistoryDir(chart) + "/~k.mwk.ABC.tmp"));
  // Generations made within one millisecond keep their order.
  for (std::size_t i = 1; i < kept.size(); ++i) EXPECT_NE(kept[i - 1], kept[i]);
}

TEST_F(ChartHistoryTest, AnUnwritableHistoryStopsNothingButTheLogSaysSo) {
  const std::string chart = MakeChart("sulfat.mwk");
  // A file where the history folder would go: it cannot be made.
  WriteRaw(Path(".quintrel-verlauf"), "kein Ordner");
  Entry(1, " D", "", chart);
  HandOver({Ho("10.01.24  08:00", 1, "4.5")});
  const std::string before = ReadRaw(chart);

  EXPECT_EQ(Transfer(), (std::vector<std::string>{
                            "  D   ---> " + chart,
                            Indented(LogNoHistory()),
                            Indented(Ansi("1 von 1 Werten übernommen")),
                        }));
  EXPECT_EQ(last.outcome, EntryOutcome::Written);
  EXPECT_NE(ReadRaw(chart), before);
  EXPECT_EQ(ReadRaw(BackupName(chart)), before);
  EXPECT_TRUE(messages.dialogs.empty());

  // Unchanged bytes need no history: no line.
  EXPECT_EQ(Transfer().size(), 2u);
}

// A generation taken from the chart file is a second name of it: the chart's
// rewrite must leave it holding the old bytes, also behind a symbolic link.
TEST_F(ChartHistoryTest, GenerationOfTheChartFileKeepsTheOldBytesAfterTheRewrite) {
  for (const bool behindLink : {false, true}) {
    SCOPED_TRACE(behindLink);
#ifdef _WIN32
    if (behindLink) continue;  // wine makes no symbolic links
#endif
    const std::string name = behindLink ? "link.mwk" : "direkt.mwk";
    std::string chart = MakeChart(name);
    std::string real = chart;
    if (behindLink) {
      std::filesystem::create_directories(Path("archiv"));
      real = Path("archiv/" + name);
      std::filesystem::rename(chart, real);
      std::filesystem::create_symlink(real, chart);
    }
    const std::string original = ReadRaw(chart);
    Entry(1, " D", "", chart);
    HandOver({Ho("10.01.24  08:00", 1, "4.5")});
    Transfer();
    EXPECT_EQ(std::filesystem::is_symlink(chart), behindLink);
    EXPECT_NE(ReadRaw(real), original);
    EXPECT_EQ(GenerationBytes(chart), std::vector<std::string>{original});
    // A later rewrite of the chart changes nothing in the generation either.
    HandOver({Ho("11.01.24  08:00", 1, "4.7")});
    Transfer();
    EXPECT_EQ(GenerationBytes(chart), (std::vector<std::string>{original, ReadRaw(BackupName(chart))}));
  }
}

// Bytes the chart file does not hold (it was changed or is gone) are written as
// they are instead.
TEST_F(ChartHistoryTest, GenerationOfBytesTheFileDoesNotHoldIsWrittenAsThey) {
  struct Case {
    const char* what;
    const char* file;  // nullptr: no chart file
    std::string bytes;
  };
  const Case cases[] = {
      {"other size", "neu und laenger", "alt"},
      {"no file", nullptr, "alt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string chart = Path(std::string(c.what) == "no file" ? "fehlt.mwk" : "anders.mwk");
    if (c.file) WriteRaw(chart, c.file);
    const std::string g = KeepGenerationOfFile(chart, c.bytes);
    ASSERT_FALSE(g.empty());
    EXPECT_EQ(ReadRaw(g), c.bytes);
    if (c.file) {
      WriteRaw(chart, "ueberschrieben");
      EXPECT_EQ(ReadRaw(g), c.bytes);
    }
  }
}

} // namespace
