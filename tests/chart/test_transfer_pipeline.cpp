// The pipeline's settings change only how fast a run goes: read nothing ahead and
// replace each chart alone, or read seven ahead and replace four together, the log,
// the charts, their backups and what the sink hears are the same.
#include "transfer_harness.h"

#include <algorithm>
#include <map>

#include "chart/chart_history.h"
#include "chart/transfer_sink.h"
#include "core/file_backup.h"
#include "core/paths.h"
#include "support/fake_log_view.h"

using namespace quintrel;
using namespace quintrel::test;

namespace {

struct Heard : TransferSink {
  void ChartReplacing(const std::string& chart, const std::string&, const std::string&, const std::string&,
                      const std::string&, const std::string&) override {
    calls.push_back("replacing " + ExtractName(chart));
  }
  void ChartReplaced(const std::string& chart, bool written) override {
    calls.push_back((written ? "replaced " : "kept ") + ExtractName(chart));
  }
  void EntryDone(int row, const EntryResult& result, const TransferLog&) override {
    calls.push_back("done " + std::to_string(row) + " " + std::to_string(result.taken));
  }
  std::vector<std::string> calls;
};

struct Outcome {
  std::vector<std::string> log;
  std::vector<std::string> files;  // every chart and backup, name and bytes
  std::vector<std::string> heard;  // replacements in the order each chart saw them
};

class TransferPipelineTest : public TransferHarness, public ::testing::WithParamInterface<TransferPipeline> {
protected:
  // Nine entries over seven charts: a chart named twice, one taking nothing, one
  // refused (not a chart), one missing, one that is read-only.
  Outcome Run(const TransferPipeline& pipeline) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const char* names[] = {"a.mwk", "b.mwk", "c.mwk", "a.mwk", "fremd.mwk", "d.mwk", "fehlt.mwk", "e.mwk", "f.mwk"};
    for (const char* n : {"a.mwk", "b.mwk", "c.mwk", "d.mwk", "e.mwk", "f.mwk"}) {
      ChartLayout layout;
      layout.data = DailyData(3);
      WriteChart(Path(n), layout);
    }
    WriteEncodedLines(Path("fremd.mwk"), {"[HEAD]", "x"});
    std::filesystem::permissions(Path("e.mwk"), std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
    std::vector<std::string> handOver;
    for (int r = 1; r <= 9; ++r) {
      Entry(r, " D", "", Path(names[r - 1]));
      if (r != 6) handOver.push_back(Ho(std::to_string(10 + r) + ".01.24  08:00", r, std::to_string(r) + ".5"));
    }
    HandOver(handOver);
    Heard heard;
    in.sink = &heard;
    test::FakeLogView view;
    Outcome out;
    out.log = OwnLines(RunTransfer(in, &view, pipeline).Lines());
    std::filesystem::permissions(Path("e.mwk"), std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    for (const char* n : {"a.mwk", "b.mwk", "c.mwk", "d.mwk", "e.mwk", "f.mwk"})
      for (const std::string& f : {Path(n), BackupName(Path(n))}) out.files.push_back(f + "\n" + ReadRaw(f));
    out.heard = heard.calls;
    in.sink = nullptr;
    return out;
  }
};

TEST_P(TransferPipelineTest, GivesWhatTheEntriesOneByOneGive) {
  const Outcome one = Run({0, 1});
  const Outcome setting = Run(GetParam());
  EXPECT_EQ(setting.log, one.log);
  EXPECT_EQ(setting.files, one.files);
  // Charts replaced together are all announced before the first is replaced, so
  // only the order of each chart's own calls and of the entries' ends is compared.
  auto perChart = [](const std::vector<std::string>& calls) {
    std::map<std::string, std::vector<std::string>> by;
    for (const std::string& c : calls) by[c.substr(c.find(' ') + 1)].push_back(c);
    return by;
  };
  EXPECT_EQ(perChart(setting.heard), perChart(one.heard));
  // The run itself: every listed value taken where its chart could take it.
  EXPECT_EQ(std::count(one.log.begin(), one.log.end(), Indented(Ansi("1 von 1 Werten übernommen"))), 5);
}

INSTANTIATE_TEST_SUITE_P(Settings, TransferPipelineTest,
                         ::testing::Values(TransferPipeline{0, 1}, TransferPipeline{7, 4}, TransferPipeline{1, 2},
                                           TransferPipeline{7, 1}, TransferPipeline{2, 4}),
                         [](const ::testing::TestParamInfo<TransferPipeline>& info) {
                           return "ahead" + std::to_string(info.param.ahead) + "_group" +
                                  std::to_string(info.param.group);
                         });

} // namespace
