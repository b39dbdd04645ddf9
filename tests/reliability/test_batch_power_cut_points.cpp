// The demo's transfer through quintrel-batch, cut off by a power loss after each
// of its recorded file changes (every cut, the fixed variants of power_cut_disk.h
// and one seeded mix). On each disk, as the next start finds it: charts, backups
// and history generations complete; "undo --yes" restores the charts from before
// the run or refuses with a message, nothing replaced; and the same transfer
// again clears what the cut-off run left and ends in an undisturbed run's bytes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>

#include "batch_workspace.h"
#include "support/child_process.h"
#include "support/crash_fixture.h"
#include "support/demo_workspace.h"
#include "support/fault_sweep.h"
#include "support/power_cut_checks.h"

namespace quintrel::test {
namespace {

const std::vector<std::string> kCharts = {"nitrat.mwk", "sulfat.mwk", "nitrat_blind.bwk", "nitrat_wfr.wfk",
                                          "sulfat_sw.spk"};

struct Tool {
  int rc = -1;
  std::string out, err;
};

class DemoRuns {
public:
  DemoRuns() {
    PrepareDemoWorkspace(std::string(QUINTREL_SOURCE_DIR) + "/demo", home, BatchProgram());
  }
  Tool Run(const std::vector<std::string>& args, const std::string& input, const std::vector<std::string>& env = {}) {
    const std::string in = scratch.File("stdin"), out = scratch.File("stdout"), err = scratch.File("stderr");
    WriteRaw(in, input);
    ChildProcess p;
    Tool t;
    if (!p.Start(BatchProgram(), args, {in, out, err, env})) return t;
    t.rc = p.Wait();
    t.out = ReadRaw(out);
    t.err = ReadRaw(err);
    return t;
  }
  Tool Transfer(const std::vector<std::string>& env = {}) {
    return Run({"transfer", "--filter", home + "/filter/wasser.xfl", "--export", home + "/export/labor_2024-03.csv",
                "--home", home},
               "LABOR\n", env);
  }
  Tool Undo() { return Run({"undo", "--home", home, "--yes"}, ""); }
  std::vector<std::string> ChartPaths() const {
    std::vector<std::string> out;
    for (const std::string& c : kCharts) out.push_back(home + "/karten/" + c);
    return out;
  }
  std::vector<std::string> Charts() const {
    std::vector<std::string> out;
    for (const std::string& p : ChartPaths()) out.push_back(ReadRaw(p));
    return out;
  }

  ScratchDir scratch;
  std::string home = scratch.File("demo");
};

bool IsLockName(const std::string& path) {
  return std::filesystem::path(path).filename().string().find("\xC2\xA7") != std::string::npos;
}

void AgeLocks(const std::string& home) {
  for (const auto& e : std::filesystem::recursive_directory_iterator(home))
    if (e.is_regular_file() && IsLockName(e.path().string())) AgeFile(e.path().string(), std::chrono::hours(7));
}

TEST(BatchPowerCutPoints, DemoTransferCutAnywhereIsClearedUndoneAndRepeatedRight) {
  UseMemoryTempDir();
  ASSERT_TRUE(std::filesystem::exists(BatchProgram())) << BatchProgram();
  DemoRuns demo;
  const std::vector<std::string> original = demo.Charts();
  const DiskImage before = TakeDiskImage(demo.home);
  const std::string record = demo.scratch.File("changes.bin");
  const Tool recorded = demo.Transfer({"QUINTREL_RECORD_CHANGES=" + record});
  ASSERT_EQ(recorded.rc, 0) << recorded.err;
  const std::vector<std::string> finished = demo.Charts();
  for (std::size_t i = 0; i < kCharts.size(); ++i) ASSERT_NE(original[i], finished[i]) << kCharts[i];
  const std::vector<FileChange> changes = ReadFileChanges(record);
  ASSERT_GT(changes.size(), 30u);
  const auto held = ContentsHeld(demo.home, before, changes, demo.ChartPaths());

  int undone = 0, refused = 0, lockedOut = 0;
  const PowerSweepCount count = SweepPowerCuts(demo.home, before, changes, 1, [&](const PowerCut& cut) {
    ExpectCompleteCharts(demo.ChartPaths(), cut.disk, held);
    if (cut.last) {
      EXPECT_TRUE(demo.Charts() == finished) << "a finished run's charts lost";
    }

    const Tool undo = demo.Undo();
    if (undo.rc == 0) {
      ++undone;
      if (demo.Charts() != original) {
        // Only a chart held by such a lock (see below) may be left, and said so;
        // never one whose earlier state the cut took.
        ++lockedOut;
        EXPECT_NE(undo.out.find("Kein Zugriff auf Kontrollkarte. Nicht zur"), std::string::npos)
            << "undo did not restore every chart\n" << undo.out << undo.err;
        EXPECT_EQ(undo.out.find("fehlt im Verlauf"), std::string::npos) << undo.out;
      }
    } else {
      ++refused;
      EXPECT_EQ(undo.rc, 1) << undo.err;
      EXPECT_FALSE(undo.err.empty()) << "refused without a word";
      EXPECT_TRUE(demo.Charts() == original) << "a chart replaced without its journal record: " << undo.err;
    }

    LayDiskImage(cut.disk, demo.home);
    Tool again = demo.Transfer();
    if (again.rc != 0 && again.err.find("momentan nicht zugegriffen") != std::string::npos) {
      // The run's record (unsynced) or its lock's bytes may be lost while the
      // lock's name stays: the next start cannot tell it from a live one, and it
      // blocks until it is stale (or "unlock" removes it). Nothing else may.
      ++lockedOut;
      AgeLocks(demo.home);
      again = demo.Transfer();
    }
    EXPECT_EQ(again.rc, 0) << again.err;
    EXPECT_TRUE(demo.Charts() == finished) << "the rerun did not end in the undisturbed run's charts\n" << again.err;
  });
  std::cout << "[ figures  ] demo transfer: changes " << changes.size() << ", cut points " << count.cuts
            << ", disks checked " << count.disks << " (" << count.unsynced << " with unsynced changes), undone "
            << undone << ", nothing to undo " << refused << ", lock left that the next start could not clear " << lockedOut << "\n";
  EXPECT_GT(count.unsynced, 0u);
}

} // namespace
} // namespace quintrel::test
