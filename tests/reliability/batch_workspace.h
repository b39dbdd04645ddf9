#pragma once
// A working copy of the demo water laboratory for runs of quintrel-batch as
// separate processes: the program's files, the base data, five encoded charts,
// three filters naming overlapping charts, and three export files (the same
// file name in three folders, so that values two of them share are the same
// values from the same source). Texts in Windows-1252 with CR LF, as the lab's
// programs write them.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/cp1252.h"
#include "support/chart_fixture.h"

#ifndef QUINTREL_SOURCE_DIR
#error "QUINTREL_SOURCE_DIR must name the source tree"
#endif

namespace quintrel::test {

inline std::vector<std::string> DemoLines(const std::string& name) {
  std::ifstream in(std::string(QUINTREL_SOURCE_DIR) + "/demo/src/" + name, std::ios::binary);
  if (!in) throw std::runtime_error("demo file missing: " + name);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

inline void WriteAnsiLines(const std::string& path, const std::vector<std::string>& utf8Lines) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const std::string& l : utf8Lines) out << Ansi(l) << "\r\n";
  if (!out) throw std::runtime_error("cannot write " + path);
}

inline std::string BatchProgram() {
#ifdef QUINTREL_BATCH_PROGRAM
  return QUINTREL_BATCH_PROGRAM;
#else
  const char* bin = std::getenv("QUINTREL_BIN_DIR");
  return std::string(bin ? bin : ".") + "/quintrel-batch";
#endif
}

struct BatchJob {
  int filter = 0;  // 0..5
  int exportFile = 0;  // 0..2
};

class BatchWorkspace {
public:
  // Six filter files: each of three kinds twice, as two users keep their own copy
  // of the same filter.
  static constexpr int kFilterKinds = 3;
  static constexpr int kFilters = 2 * kFilterKinds;
  static constexpr int kExports = 3;

  explicit BatchWorkspace(const std::string& dir) : dir_(dir) {
    namespace fs = std::filesystem;
    for (const char* sub : {"orv", "karten", "filter", "export/a", "export/b", "export/c", "logs"})
      fs::create_directories(dir_ + "/" + sub);
    WriteAnsiLines(dir_ + "/quintrel.fil", {dir_ + "/orv/orvbasis.dat"});
    WriteAnsiLines(dir_ + "/quintrel.pth", {dir_ + "/export"});
    WriteAnsiLines(dir_ + "/quintrel.flt", {dir_ + "/filter"});
    WriteAnsiLines(dir_ + "/quintrel.pch", {dir_ + "/karten"});
    WriteEncoded(dir_ + "/orv/orvbasis.dat", DemoLines("orvbasis.dat.txt"));
    for (const std::string& c : Charts()) WriteEncoded(ChartPath(c), DemoLines(c + ".txt"));

    // Filters: all five entries; the two control-standard charts; the other three
    // and the nitrate chart again.
    const std::vector<std::string> source = DemoLines("wasser.xfl.txt");
    const std::vector<std::vector<int>> entries = {{0, 1, 2, 3, 4}, {0, 1}, {2, 3, 4, 0}};
    for (int f = 0; f < kFilters; ++f) {
      std::vector<std::string> lines(source.begin(), source.begin() + 3);
      for (int e : entries[f % kFilterKinds]) lines.push_back(Place(source[3 + static_cast<std::size_t>(e)]));
      WriteAnsiLines(FilterPath(f), lines);
    }
    // Exports: days 4-6, days 6-7, all days (4-8).
    const std::vector<std::string> rows = DemoLines("labor_2024-03.csv.txt");
    const std::vector<std::set<std::string>> days = {
        {"04.03.2024", "05.03.2024", "06.03.2024"}, {"06.03.2024", "07.03.2024"}, {}};
    for (int x = 0; x < kExports; ++x) {
      std::vector<std::string> out;
      for (const std::string& row : rows) {
        const std::size_t a = row.find(';');
        const std::size_t b = a == std::string::npos ? a : row.find(';', a + 1);
        const std::size_t c = b == std::string::npos ? b : row.find(';', b + 1);
        const std::string date = c == std::string::npos ? "" : row.substr(b + 1, c - b - 1);
        const bool dataRow = date.size() == 10 && date[2] == '.';
        if (!dataRow || days[x].empty() || days[x].count(date)) out.push_back(row);
      }
      WriteAnsiLines(ExportPath(x), out);
    }
  }

  static const std::vector<std::string>& Charts() {
    static const std::vector<std::string> names = {"nitrat.mwk", "sulfat.mwk", "nitrat_blind.bwk",
                                                   "nitrat_wfr.wfk", "sulfat_sw.spk"};
    return names;
  }
  const std::string& Dir() const { return dir_; }
  std::string ChartPath(const std::string& chart) const { return dir_ + "/karten/" + chart; }
  std::string FilterPath(int f) const { return dir_ + "/filter/wasser" + std::to_string(f + 1) + ".xfl"; }
  std::string ExportPath(int x) const { return dir_ + "/export/" + std::string(1, char('a' + x)) + "/labor.csv"; }

  // Starts quintrel-batch transfer for the job; the password comes from a file on
  // stdin, the log goes to logs/<tag>.out and the messages to logs/<tag>.err.
  // extraEnv: "NAME=value" entries added to the environment.
  pid_t Start(const BatchJob& job, const std::string& tag, const std::vector<std::string>& extraEnv = {}) const {
    const std::string password = dir_ + "/logs/password";
    if (!std::filesystem::exists(password)) std::ofstream(password) << "LABOR\n";
    const std::string program = BatchProgram();
    std::vector<std::string> args = {program, "transfer", "--filter", FilterPath(job.filter), "--export",
                                     ExportPath(job.exportFile), "--home", home_.empty() ? dir_ : home_};
    args.insert(args.end(), extraArgs_.begin(), extraArgs_.end());
    const std::string out = LogPath(tag, "out"), err = LogPath(tag, "err");
    pid_t pid = fork();
    if (pid == 0) {
      int in = open(password.c_str(), O_RDONLY);
      int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in < 0 || o < 0 || e < 0) _exit(127);
      dup2(in, 0);
      dup2(o, 1);
      dup2(e, 2);
      for (const std::string& v : extraEnv) putenv(const_cast<char*>(v.c_str()));
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
    return pid;
  }

  // Runs the job to its end; the wait status.
  int Run(const BatchJob& job, const std::string& tag, const std::vector<std::string>& extraEnv = {}) const {
    pid_t pid = Start(job, tag, extraEnv);
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  }

  // Another program directory than the workspace's own (--home), and further
  // arguments for every run.
  void SetHome(const std::string& home) { home_ = home; }
  void SetExtraArgs(const std::vector<std::string>& args) { extraArgs_ = args; }

  std::string LogPath(const std::string& tag, const char* kind) const {
    return dir_ + "/logs/" + tag + "." + kind;
  }
  // The log a run printed (the tool prints UTF-8), as lines.
  std::vector<std::string> LogLines(const std::string& tag) const {
    std::ifstream in(LogPath(tag, "out"), std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }

  // Decoded lines of every chart, by name.
  std::map<std::string, std::vector<std::string>> ChartContents() const {
    std::map<std::string, std::vector<std::string>> out;
    for (const std::string& c : Charts()) out[c] = ReadEncodedLines(ChartPath(c));
    return out;
  }

private:
  std::string Place(const std::string& line) const {
    std::string s = line;
    const std::string mark = "@DEMO@";
    for (std::size_t p = s.find(mark); p != std::string::npos; p = s.find(mark, p + dir_.size()))
      s.replace(p, mark.size(), dir_);
    return s;
  }
  static void WriteEncoded(const std::string& path, const std::vector<std::string>& utf8Lines) {
    std::vector<std::string> ansi;
    for (const std::string& l : utf8Lines) ansi.push_back(Ansi(l));
    WriteEncodedLines(path, ansi);
  }

  std::string dir_;
  std::string home_;
  std::vector<std::string> extraArgs_;
};

// What a run's log says about each chart: "taken" (written back, with or
// without new values), "no access", or the other line.
inline std::map<std::string, std::string> ChartOutcomes(const std::vector<std::string>& log,
                                                        std::vector<std::string>* order = nullptr) {
  std::map<std::string, std::string> out;
  std::string chart;
  for (const std::string& line : log) {
    const std::size_t arrow = line.find("---> ");
    if (arrow != std::string::npos) {
      chart = line.substr(line.rfind('/') + 1);
      if (order) order->push_back(chart);
      continue;
    }
    if (chart.empty() || line.find_first_not_of(' ') == std::string::npos || line[0] == '_') continue;
    if (line.rfind(std::string(36, ' '), 0) == 0) continue;  // a QC note, not an outcome
    const std::string text = line.substr(line.find_first_not_of(' '));
    std::string& o = out[chart];
    if (text.find("Werten übernommen") != std::string::npos || text == "Keine Werte übernommen")
      o = o == "no access" ? "mixed" : "taken";
    else if (text.rfind("Kein Zugriff auf Kontrollkarte", 0) == 0)
      o = o == "taken" ? "mixed" : "no access";
    else
      o = text;
  }
  return out;
}

} // namespace quintrel::test
