#pragma once
// A set of charts and a transfer list for the crash, power-cut and write-failure
// tests: twelve entries over eleven charts (the first chart named by entries 1 and
// 4), values that cross a limits period. Long enough that a run stopped anywhere
// has charts read ahead and a full group of four replaced together in play
// (entries 1-3 go together, then 4-7, 8-11), and that more charts than the entry
// in hand and the seven read ahead could be locked at once (entry 4 and the eight
// after it).
#include <stdlib.h>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/transfer_journal.h"
#include "chart/transfer.h"
#include "core/cp1252.h"
#include "core/locks.h"
#include "core/section_list.h"
#include "support/scratch_dir.h"
#include "filter/editor_model.h"
#include "platform/platform.h"
#include "support/chart_fixture.h"

namespace quintrel::test {

inline const std::vector<std::string>& CrashChartNames() {
  static const std::vector<std::string> names = {"nitrat.mwk",  "sulfat.mwk", "blind.bwk",  "chlorid.mwk",
                                                 "ammonium.mwk", "eisen.mwk",  "mangan.mwk", "kupfer.mwk",
                                                 "zink.mwk",     "leer.bwk",   "nickel.mwk"};
  return names;
}

// Everything a transfer run needs, laid out in dir.
class CrashFixture {
public:
  static constexpr int kEntries = 12;

  explicit CrashFixture(const std::string& dir) : dir_(dir) {
    for (std::size_t i = 0; i < CrashChartNames().size(); ++i) {
      ChartLayout layout;
      layout.chartType = CrashChartNames()[i].ends_with(".bwk") ? "2" : "1";
      layout.limits = {"   1 10^1^13^13^12^8^7^7^15"};
      layout.data = DailyData(12 + static_cast<int>(i), {"10.1", "9.8", "10.4", "9.9"});
      WriteChart(Chart(i), layout);
    }
    // Entries 1 and 4 both go to the first chart, on the same days.
    SetEntry(1, " D", "", Chart(0));
    SetEntry(2, " E", "", Chart(1));
    SetEntry(3, " F", " B:QS-BW", Chart(2));
    SetEntry(4, " G", "", Chart(0));
    for (int r = 5; r <= kEntries; ++r)
      SetEntry(r, std::string(" ") + char('H' + r - 5), Chart(r - 2).ends_with(".bwk") ? " B:QS-BW" : "", Chart(r - 2));
    std::ofstream ho(HandOver(), std::ios::binary | std::ios::trunc);
    for (int day = 20; day < 30; ++day) {
      const std::string when = DayText(day) + "  09:30";
      ho << when << "^1^" << 10 + day % 3 << ".2^\r\n";
      ho << when << "^2^" << 40 + day % 5 << ".5^Lauf " << day << "\r\n";
      ho << when << "^3^0.0" << day % 4 << "^\r\n";
      ho << DayText(day) << "  11:00^4^" << 11 + day % 2 << ".7^zweite Messung\r\n";
      for (int r = 5; r <= kEntries; ++r) ho << when << "^" << r << "^" << r + day % 3 << ".4^\r\n";
    }
  }

  std::string Chart(std::size_t i) const { return dir_ + "/" + CrashChartNames()[i]; }
  std::string HandOver() const { return dir_ + "/uebergabe.tfl"; }

  TransferInput Input() const {
    TransferInput in;
    in.grid = &grid_;
    in.exportFile = "/labor/export/lauf.csv";
    in.sourceFile = "/labor/export/lauf.csv";
    in.handOverFile = HandOver();
    in.userName = "Berger";
    return in;
  }

  const StringGrid& Grid() const { return grid_; }

private:
  void SetEntry(int r, const std::string& value, const std::string& condition, const std::string& chart) {
    grid_.SetCell(fsgNumber, r, std::to_string(r) + ".");
    grid_.SetCell(fsgValue, r, value);
    grid_.SetCell(fsgCondition, r, condition);
    grid_.SetCell(fsgChart, r, chart);
  }

  std::string dir_;
  StringGrid grid_{kFsgCols, kFsgRows};
};

// Decoded lines of every chart of the fixture; an unreadable chart gives no lines.
inline std::vector<std::vector<std::string>> ChartStates(const CrashFixture& f) {
  std::vector<std::vector<std::string>> out;
  for (std::size_t i = 0; i < CrashChartNames().size(); ++i) out.push_back(ReadEncodedLines(f.Chart(i)));
  return out;
}

#ifndef _WIN32
// The crash sweeps fork; they run on Linux only.
// Runs fn in a child process; returns the wait status.
template <class Fn>
int RunInChild(Fn fn) {
  pid_t pid = fork();
  if (pid == 0) {
    fn();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

inline bool KilledBySigkill(int status) { return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL; }
#endif

// The sweeps rewrite charts some thousand times, and every rewrite syncs the disk;
// in memory they take a second instead of half a minute. The logic under test
// does not depend on the kind of file system.
inline void UseMemoryTempDir() {
#ifndef _WIN32
  if (std::filesystem::is_directory("/dev/shm")) setenv("TMPDIR", "/dev/shm", 1);
#endif
}

// Files in dir whose names end in the given text.
inline std::vector<std::string> FilesEndingIn(const std::string& dir, const std::string& tail) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    if (n.size() >= tail.size() && n.compare(n.size() - tail.size(), tail.size(), tail) == 0) out.push_back(n);
  }
  return out;
}

// The bytes of every chart of the fixture, in the order of CrashChartNames.
inline std::vector<std::string> RawCharts(const CrashFixture& f) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < CrashChartNames().size(); ++i) out.push_back(ReadRaw(f.Chart(i)));
  return out;
}

// The fixture's transfer, recorded in the journal of progDir.
inline void RecordedRun(const CrashFixture& f, const std::string& progDir) {
  std::filesystem::create_directories(progDir);
  JournalSink journal(progDir, " Berger", "/labor/filter/wasser.xfl", "/labor/export/lauf.csv");
  TransferInput in = f.Input();
  in.sink = &journal;
  RunTransfer(in, nullptr);
}

// Locks a run left behind grow stale, as after six hours, so the next run takes
// them over; the number of locks found.
inline int AgeLocks(const CrashFixture& f) {
  int n = 0;
  for (std::size_t i = 0; i < CrashChartNames().size(); ++i) {
    const std::string lock = Utf8(LockFileName(f.Chart(i)));
    if (!std::filesystem::exists(lock)) continue;
    ++n;
    AgeFile(lock, std::chrono::minutes(7 * 60));
  }
  return n;
}

} // namespace quintrel::test
