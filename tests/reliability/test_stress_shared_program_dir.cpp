// Many quintrel-batch transfers started at the same moment that share nothing but
// the program directory (as on a lab's network installation where every user
// starts the program from one folder): each run has its own filter, export file
// and charts. Each chart must end with exactly its own export's values, each once;
// the program directory keeps no hand-over file and no record afterwards.
//
// Every run's export carries its own mark in the remark column, so a value of one
// run that reached another run's chart is seen. The runs wait (--wait) for the
// base data that all of them read exclusively at log-on.
//
// QUINTREL_SHARED_ROUNDS (default 2) and QUINTREL_SHARED_PROCS (default 24) make it longer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "batch_workspace.h"
#include "support/scratch_dir.h"

namespace quintrel::test {
namespace {

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::max(1, std::atoi(v)) : fallback;
}

bool Exited(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

std::string Mark(int run) {
  std::string n = std::to_string(run);
  return "M" + std::string(3 - n.size(), '0') + n;
}

// Appends " <mark>" to the remark (the last field) of every measured line of the
// workspace's export files.
void MarkExports(const BatchWorkspace& w, const std::string& mark) {
  for (int x = 0; x < BatchWorkspace::kExports; ++x) {
    const std::string path = w.ExportPath(x);
    const std::string bytes = ReadRaw(path);
    std::string out;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
      std::size_t end = bytes.find("\r\n", pos);
      if (end == std::string::npos) end = bytes.size();
      std::string line = bytes.substr(pos, end - pos);
      const bool measured = line.size() > 2 && line[0] >= '0' && line[0] <= '9' && line.find(".2024;") != std::string::npos;
      out += line + (measured ? " " + mark : "") + "\r\n";
      pos = end + 2;
    }
    WriteRaw(path, out);
  }
}

std::vector<std::string> Replaced(std::vector<std::string> lines, const std::string& from, const std::string& to) {
  for (std::string& l : lines)
    for (std::size_t p = l.find(from); p != std::string::npos; p = l.find(from, p + to.size())) l.replace(p, from.size(), to);
  return lines;
}

TEST(StressSharedProgramDir, EachChartGetsExactlyItsOwnExportsValues) {
  const int rounds = EnvInt("QUINTREL_SHARED_ROUNDS", 2);
  const int procs = EnvInt("QUINTREL_SHARED_PROCS", 24);
  ASSERT_TRUE(std::filesystem::exists(BatchProgram())) << BatchProgram();
  const std::string refMark = Mark(999);

  // A run alone, per export file.
  std::vector<std::map<std::string, std::vector<std::string>>> reference;
  for (int x = 0; x < BatchWorkspace::kExports; ++x) {
    ScratchDir dir;
    BatchWorkspace w(dir.Dir());
    MarkExports(w, refMark);
    ASSERT_TRUE(Exited(w.Run({0, x}, "alone"), 0)) << ReadRaw(w.LogPath("alone", "err"));
    reference.push_back(w.ChartContents());
    int marked = 0;
    for (const auto& [chart, lines] : reference.back())
      for (const std::string& l : lines) marked += l.find(refMark) != std::string::npos;
    ASSERT_GT(marked, 10) << "the mark must reach the charts";
  }

  int runs = 0, charts = 0, values = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ScratchDir root;
    const BatchWorkspace home(root.Dir() + "/programm");
    std::vector<std::unique_ptr<BatchWorkspace>> ws;
    for (int i = 0; i < procs; ++i) {
      ws.push_back(std::make_unique<BatchWorkspace>(root.Dir() + "/lauf" + std::to_string(i)));
      ws.back()->SetHome(home.Dir());
      ws.back()->SetExtraArgs({"--wait", "300"});
      MarkExports(*ws.back(), Mark(i));
    }
    std::vector<pid_t> pids;
    for (int i = 0; i < procs; ++i) pids.push_back(ws[i]->Start({0, i % BatchWorkspace::kExports}, "lauf"));
    std::vector<int> status(pids.size());
    for (std::size_t i = 0; i < pids.size(); ++i) waitpid(pids[i], &status[i], 0);
    runs += procs;

    for (int i = 0; i < procs; ++i) {
      SCOPED_TRACE("run " + std::to_string(i));
      EXPECT_TRUE(Exited(status[i], 0)) << ReadRaw(ws[i]->LogPath("lauf", "err"));
      const auto expected = reference[static_cast<std::size_t>(i % BatchWorkspace::kExports)];
      for (const auto& [chart, lines] : ws[i]->ChartContents()) {
        ++charts;
        const auto want = Replaced(expected.at(chart), refMark, Mark(i));
        EXPECT_EQ(lines, want) << chart;
        for (const std::string& l : lines) values += l.find(Mark(i)) != std::string::npos;
      }
    }
    // The shared program directory keeps nothing of the runs.
    for (const auto& e : std::filesystem::recursive_directory_iterator(home.Dir())) {
      const std::string n = e.path().filename().string();
      EXPECT_FALSE(n.ends_with(".tfl") || n.ends_with(".lauf")) << e.path();
    }
    if (HasFailure()) break;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cout << "[ figures  ] rounds " << rounds << ", runs per round " << procs << " sharing one program directory"
            << ", runs " << runs << ", charts checked " << charts << ", values checked " << values << ", "
            << seconds << " s\n";
}

} // namespace
} // namespace quintrel::test
