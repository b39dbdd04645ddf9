// Several quintrel-batch transfers at once on overlapping filters, export files
// and charts, while another process holds one filter open. A run is refused as a
// whole, before any chart, while its filter is open elsewhere or another run reads
// the base data or the export file (both are read exclusively); otherwise its log
// names every chart as transferred or not accessible; every chart holds exactly the
// values of the runs that report it transferred, each once, in time order; and
// once every run is repeated one by one, the charts equal those of runs made one
// by one from the start.
//
// QUINTREL_STRESS_ROUNDS (default 2) and QUINTREL_STRESS_PROCS (default 12) make
// it longer; the processes of a round take the filter and export combinations in
// a shuffled order, repeating them when there are more processes than the 18.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>

#include "batch_workspace.h"
#include "core/date_time.h"
#include "core/locks.h"
#include "core/text_util.h"
#include "support/scratch_dir.h"

namespace quintrel::test {
namespace {

using Contents = std::map<std::string, std::vector<std::string>>;

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::max(1, std::atoi(v)) : fallback;
}

// Every filter with every export file.
std::vector<BatchJob> AllJobs() {
  std::vector<BatchJob> jobs;
  for (int f = 0; f < BatchWorkspace::kFilters; ++f)
    for (int x = 0; x < BatchWorkspace::kExports; ++x) jobs.push_back({f, x});
  return jobs;
}

std::vector<std::string> DataOf(const std::vector<std::string>& chart) { return SectionLines(chart, "[DATA]"); }

bool Exited(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

// Values a job adds to each chart when it runs alone on a fresh workspace.
std::vector<std::map<std::string, std::set<std::string>>> ValuesOfEachJob(const std::vector<BatchJob>& jobs) {
  std::vector<std::map<std::string, std::set<std::string>>> out;
  for (const BatchJob& job : jobs) {
    // The second copy of a filter does what the first does.
    if (job.filter >= BatchWorkspace::kFilterKinds) {
      out.push_back(out[static_cast<std::size_t>(
          (job.filter - BatchWorkspace::kFilterKinds) * BatchWorkspace::kExports + job.exportFile)]);
      continue;
    }
    ScratchDir dir;
    BatchWorkspace w(dir.Dir());
    const Contents before = w.ChartContents();
    EXPECT_TRUE(Exited(w.Run(job, "alone"), 0)) << ReadRaw(w.LogPath("alone", "err"));
    const Contents after = w.ChartContents();
    std::map<std::string, std::set<std::string>> added;
    for (const std::string& c : BatchWorkspace::Charts()) {
      const auto old = DataOf(before.at(c));
      for (const std::string& line : DataOf(after.at(c)))
        if (std::find(old.begin(), old.end(), line) == old.end()) added[c].insert(line);
    }
    out.push_back(added);
  }
  return out;
}

// A process that holds a filter open, as the desktop program does: its lock
// exists until the process is told to let go.
class FilterHolder {
public:
  explicit FilterHolder(const std::string& filter) {
    int ready[2], release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(release[1]);
      const bool locked = !IsLocked(filter) && SetLock(filter);
      char c = locked ? '1' : '0';
      (void)!write(ready[1], &c, 1);
      (void)!read(release[0], &c, 1);  // returns when the parent closes its end
      ReleaseLock(filter);
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char c = 0;
    locked_ = read(ready[0], &c, 1) == 1 && c == '1';
    close(ready[0]);
  }
  ~FilterHolder() { LetGo(); }
  bool Locked() const { return locked_; }
  void LetGo() {
    if (release_ < 0) return;
    close(release_);
    release_ = -1;
    int status = 0;
    waitpid(pid_, &status, 0);
  }

private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool locked_ = false;
};

TEST(StressConcurrency, ConcurrentRunsTakeEachValueOnceAndEndLikeRunsOneByOne) {
  const int rounds = EnvInt("QUINTREL_STRESS_ROUNDS", 2);
  const int procs = EnvInt("QUINTREL_STRESS_PROCS", 12);
  const std::vector<BatchJob> jobs = AllJobs();
  ASSERT_TRUE(std::filesystem::exists(BatchProgram())) << BatchProgram();

  const auto valuesOf = ValuesOfEachJob(jobs);
  ASSERT_FALSE(HasFailure());
  // Runs one by one: every kind of filter with every export file.
  const auto oneByOne = [&](const BatchWorkspace& w, const std::string& tag) {
    for (int f = 0; f < BatchWorkspace::kFilterKinds; ++f)
      for (int x = 0; x < BatchWorkspace::kExports; ++x)
        EXPECT_TRUE(Exited(w.Run({f, x}, tag + std::to_string(f) + std::to_string(x)), 0));
  };
  Contents reference;
  {
    ScratchDir dir;
    BatchWorkspace w(dir.Dir());
    oneByOne(w, "ref");
    reference = w.ChartContents();
  }

  std::mt19937 rng(20240304);
  int runs = 0, refusedFilter = 0, refusedLogOn = 0, refusedExport = 0, chartsTaken = 0, chartsNoAccess = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ScratchDir dir;
    BatchWorkspace w(dir.Dir());
    const Contents original = w.ChartContents();

    std::vector<int> order(jobs.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::shuffle(order.begin(), order.end(), rng);
    std::vector<int> mine;
    for (int i = 0; i < procs; ++i) mine.push_back(order[static_cast<std::size_t>(i) % order.size()]);
    const int held = round % BatchWorkspace::kFilters;

    FilterHolder holder(Ansi(w.FilterPath(held)));
    ASSERT_TRUE(holder.Locked());
    std::vector<pid_t> pids;
    for (int i = 0; i < procs; ++i) pids.push_back(w.Start(jobs[static_cast<std::size_t>(mine[i])], "p" + std::to_string(i)));
    std::vector<int> status(pids.size());
    for (std::size_t i = 0; i < pids.size(); ++i) waitpid(pids[i], &status[i], 0);
    holder.LetGo();
    runs += procs;

    // What each run's log says, and which values the charts must hold for it.
    std::map<std::string, std::set<std::string>> expected;
    for (const std::string& c : BatchWorkspace::Charts())
      for (const std::string& line : DataOf(original.at(c))) expected[c].insert(line);
    for (int i = 0; i < procs; ++i) {
      const std::string tag = "p" + std::to_string(i);
      const BatchJob& job = jobs[static_cast<std::size_t>(mine[i])];
      SCOPED_TRACE(tag + ": filter " + std::to_string(job.filter + 1) + ", export " + std::to_string(job.exportFile));
      const auto log = w.LogLines(tag);
      const std::string err = ReadRaw(w.LogPath(tag, "err"));
      const bool filterBusy = err.find("gerade von einem anderen Benutzer bearbeitet wird!") != std::string::npos;
      const bool baseDataBusy = err.find("orvbasis.dat: Datei kann nicht") != std::string::npos;
      const bool exportBusy = err.find("labor.csv: Datei kann nicht") != std::string::npos;
      if (job.filter == held) {
        EXPECT_FALSE(Exited(status[i], 0));
      }
      // 3: the run went through, but a chart was held by another run.
      const bool ranThrough = Exited(status[i], 0) || Exited(status[i], 3);
      if (!ranThrough) {
        // Refused before any chart was touched: the filter is open elsewhere, or
        // the base data or the export file were being read (exclusively) by
        // another run.
        EXPECT_TRUE(Exited(status[i], 1)) << status[i];
        EXPECT_TRUE(filterBusy || baseDataBusy || exportBusy) << err;
        EXPECT_TRUE(ChartOutcomes(log).empty());
        ++(filterBusy ? refusedFilter : baseDataBusy ? refusedLogOn : refusedExport);
        continue;
      }
      std::vector<std::string> named;
      const auto outcomes = ChartOutcomes(log, &named);
      EXPECT_EQ(outcomes.size(), named.size());
      int noAccess = 0;
      for (const auto& [chart, outcome] : outcomes) noAccess += outcome == "no access" ? 1 : 0;
      EXPECT_EQ(Exited(status[i], 3), noAccess > 0) << status[i];
      for (const auto& [chart, outcome] : outcomes) {
        EXPECT_TRUE(outcome == "taken" || outcome == "no access") << chart << ": " << outcome;
        if (outcome == "taken") {
          ++chartsTaken;
          const auto it = valuesOf[static_cast<std::size_t>(mine[i])].find(chart);
          if (it != valuesOf[static_cast<std::size_t>(mine[i])].end())
            expected[chart].insert(it->second.begin(), it->second.end());
        } else {
          ++chartsNoAccess;
        }
      }
    }
    // No update lost, none doubled, time order kept.
    const Contents after = w.ChartContents();
    for (const std::string& c : BatchWorkspace::Charts()) {
      SCOPED_TRACE(c);
      const auto data = DataOf(after.at(c));
      EXPECT_EQ(std::set<std::string>(data.begin(), data.end()), expected[c]);
      EXPECT_EQ(data.size(), expected[c].size()) << "a value twice";
      for (std::size_t k = 1; k < data.size(); ++k)
        EXPECT_GE(CompareDateTime(SplitText(data[k - 1], '^', 4)[1], SplitText(data[k], '^', 4)[1]), 0) << k;
    }
    // Nothing left behind: locks, temporary files, hand-over files.
    for (const auto& e : std::filesystem::recursive_directory_iterator(w.Dir())) {
      const std::string n = e.path().filename().string();
      EXPECT_EQ(n.find("\xC2\xA7"), std::string::npos) << "lock left: " << e.path();
      EXPECT_FALSE(n.ends_with(".tmp") || n.ends_with(".tfl")) << e.path();
    }

    // Every run once more, one after the other: the charts end as if nothing had
    // ever run at the same time.
    oneByOne(w, "again");
    EXPECT_EQ(w.ChartContents(), reference);
    if (HasFailure()) break;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cout << "[ figures  ] rounds " << rounds << ", processes per round " << procs << " (+1 holding a filter)"
            << ", runs " << runs << ", refused: filter open elsewhere " << refusedFilter << ", base data busy at log-on " << refusedLogOn
            << ", export file busy " << refusedExport << ", charts transferred "
            << chartsTaken << ", charts not accessible " << chartsNoAccess << ", " << seconds << " s\n";
}

} // namespace
} // namespace quintrel::test
