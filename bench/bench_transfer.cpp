// Times a large transfer against copying the same files.
//
// Workspace: see bench_workspace.h (30 000 export lines, 50 entries, charts of 2400
// values).
//
// Printed:
//   - SelectRows and RunTransfer in this process (fresh workspace per run), and a
//     second run over the same export (every value already present);
//   - whole processes, in paired runs on fresh copies: a copy of the export and the
//     50 charts followed by `quintrel-batch transfer`, the same copy followed by an
//     fsync of every copied file (`sync FILE...`, the floor of a crash-safe
//     rewrite), and the plain copy; the medians of the ratios of each pair, the
//     second transfer over the same export, and the peak memory of the transfer;
//   - the same transfer over an export of 300 000 lines, against the 30 000-line case.
//
//   usage: bench_transfer [--keep] [--runs N] [--no-scale]
//          bench_transfer --mechanisms [--runs N]   the pipeline's read-ahead and
//                     groups, each switched off against the program's setting, in
//                     process with the journal, paired in both orders
//          bench_transfer --check [REFERENCE]            compares the workspace's charts,
//          bench_transfer --write-reference [REFERENCE]  backups and logs of two runs
//          bench_transfer --make-workspace DIR   only writes the 30 000-line workspace
//                     into DIR (for bench/compare_builds.sh)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_check.h"
#include "bench_workspace.h"
#include "app/transfer_journal.h"
#include "chart/transfer.h"
#include "core/cp1252.h"
#include "core/messages.h"
#include "core/section_list.h"
#include "core/text_util.h"
#include "export/row_selection.h"
#include "filter/editor_model.h"
#include "filter/filter_def.h"
#include "platform/platform.h"

#include "bench_messages.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace bench;

namespace {

constexpr int kLines = 30000;
constexpr int kLargeLines = 300000;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Processor time of this process: the wall time of a shared machine also holds
// other people's work and the disk's syncs.
double CpuMsSince(std::clock_t start) { return 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC; }

std::string Load() {
  std::string text = ReadText("/proc/loadavg");
  const std::size_t end = text.find(' ', text.find(' ', text.find(' ') + 1) + 1);
  return end == std::string::npos ? "?" : text.substr(0, end);
}

struct InProcess {
  double select = 0, transfer = 0, transferCpu = 0;
  int taken = 0, entriesNone = 0, written = 0;
  bool ok = false;
};

// SelectRows and RunTransfer as the command-line tool calls them, over the
// workspace's filter and export file.
InProcess RunInProcess(const Workspace& ws, const quintrel::TransferPipeline& pipeline = {},
                       quintrel::TransferSink* sink = nullptr) {
  InProcess r;
  quintrel::FilterDef filter;
  quintrel::EditorModel form;
  if (!quintrel::ReadFilterLines(ws.filter.string(), filter.Lines)) return r;
  filter.FileName = ws.filter.string();
  quintrel::FilterToForm(filter, form);
  const quintrel::TransferTable table = quintrel::LoadTransferList(form.FSG);

  quintrel::RunParams params;
  params.exportFile = ws.exportFile.string();
  params.handOverFile = (ws.root / "bench.tfl").string();
  params.separator = form.separator;
  params.termColumn = static_cast<int16_t>(form.CBxSBG.index);
  params.selectionTerm = quintrel::TrimText(form.ESBG, quintrel::kTrimBoth);
  params.dateColumn = static_cast<int16_t>(form.dateColumn);
  params.timeColumn = static_cast<int16_t>(form.timeField);
  params.remarkColumn = static_cast<int16_t>(form.CBxBem.index - 1);
  params.dateFormat = form.dateFormat;
  params.valuesPerDay = form.CBxnpd.index < 0 ? 0 : form.CBxnpd.index;
  params.fromNumber = (form.CBxabNr.index < 0 ? 0 : form.CBxabNr.index) + 1;

  std::string source;
  auto start = Clock::now();
  const bool selected = quintrel::SelectRows(params, table, source);
  r.select = MsSince(start);
  if (!selected) return r;

  quintrel::TransferInput input;
  input.grid = &form.FSG;
  input.exportFile = params.exportFile;
  input.sourceFile = source;
  input.handOverFile = params.handOverFile;
  input.userName = kUser;
  input.fromNumber = params.fromNumber;
  input.valuesPerDay = params.valuesPerDay;
  start = Clock::now();
  const std::clock_t cpuStart = std::clock();
  input.sink = sink;
  const quintrel::TransferLog log = quintrel::RunTransfer(input, nullptr, pipeline);
  r.transfer = MsSince(start);
  r.transferCpu = CpuMsSince(cpuStart);

  const std::string none = quintrel::LogNoneTaken();
  const std::string takenTail = quintrel::Ansi(" Werten übernommen");
  for (const std::string& line : log.Lines()) {
    const std::string text = quintrel::TrimText(line, quintrel::kTrimBoth);
    if (text == none) ++r.entriesNone;
    if (text.size() > takenTail.size() && text.ends_with(takenTail)) {
      ++r.written;
      r.taken += std::atoi(text.c_str());
    }
  }
  r.ok = r.written + r.entriesNone == kEntries;
  return r;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string List(const std::vector<double>& v, const char* format = "%.1f") {
  std::string s;
  for (double x : v) {
    char b[32];
    std::snprintf(b, sizeof b, format, x);
    s += (s.empty() ? "" : ", ") + std::string(b);
  }
  return s;
}

// Wall time of a shell command in ms; negative when it failed.
double TimeCommand(const std::string& command) {
  const auto start = Clock::now();
  const int rc = std::system(command.c_str());
  const double ms = MsSince(start);
  if (rc != 0) std::fprintf(stderr, "failed (%d): %s\n", rc, command.c_str());
  return rc == 0 ? ms : -1;
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t p = 0; (p = text.find(what, p)) != std::string::npos; p += what.size()) ++n;
  return n;
}

// One pair of whole-process runs over fresh copies of pristine.
struct Pair {
  double copyTransfer = 0, copySync = 0, copy = 0;
  double transfer = 0, again = 0;  // the transfer process alone, first and second run
  long rssKb = 0;
  bool ok = false;
};

Pair RunPair(const std::string& exe, const Workspace& pristine, const fs::path& dir, int index, bool keep) {
  Pair p;
  const Workspace a = MakeSkeleton(dir / "transfer");
  const Workspace b = MakeSkeleton(dir / "sync");
  const Workspace c = MakeSkeleton(dir / "copy");
  const fs::path rss = dir / "rss.txt";
  const fs::path log1 = dir / "log1.txt", log2 = dir / "log2.txt";
  bool ok = true;
  auto timed = [&](const std::string& command) {
    const double ms = TimeCommand(command);
    if (ms < 0) ok = false;
    return ms;
  };
  // Timed through one shell, as the sync below is; the peak memory is taken by a run
  // of its own, so the measuring program's start is not counted as the transfer's.
  auto runTransfer = [&] {
    const double copy = timed(CopyCommand(pristine, a));
    p.transfer = timed(BatchCommand(exe, a, log1));
    p.copyTransfer = copy + p.transfer;
  };
  auto runSync = [&] {
    const double copy = timed(CopyCommand(pristine, b));
    p.copySync = copy + timed("sync " + Quoted(b.root / "karten") + "/*.mwk " + Quoted(b.exportFile));
  };
  auto runCopy = [&] { p.copy = timed(CopyCommand(pristine, c)); };
  // The order alternates, so neither side always meets the other's write-back.
  if (index % 2 == 0) {
    runTransfer();
    runSync();
    runCopy();
  } else {
    runCopy();
    runSync();
    runTransfer();
  }
  // Exit code 3 says an entry was refused: the full charts of the scaled case; the
  // log is counted below.
  p.again = timed(BatchCommand(exe, a, log2) + " 2> /dev/null; r=$?; [ $r -eq 0 ] || [ $r -eq 3 ]");
  // The same first run once more, on the plain copy's files, for its peak memory.
  timed(CopyCommand(pristine, c));
  timed("/usr/bin/time -f %M -o " + Quoted(rss) + " sh -c \"" + BatchCommand(exe, c, dir / "log3.txt") + "\"");
  p.rssKb = std::atol(ReadText(rss).c_str());
  const std::string first = ReadText(log1), second = ReadText(log2);
  // Charts that grew past 3300 entries refuse the second run; that is its answer too.
  const int refused = Count(second, "Folgekarte unbedingt erforderlich!");
  p.ok = ok && Count(first, "Werten übernommen") == kEntries &&
         Count(second, "Keine Werte übernommen") + refused == kEntries;
  if (!p.ok) std::printf("pair %d FAILED\n%s\n%s\n", index, first.c_str(), second.c_str());
  if (!keep) fs::remove_all(dir);
  return p;
}

struct Series {
  std::vector<double> copyTransfer, copySync, copy, transfer, again, vsSync, vsCopy;
  long rssKb = 0;
  int failures = 0;
};

Series RunPairs(const std::string& exe, const Workspace& pristine, const fs::path& dir, int runs, bool keep) {
  Series s;
  for (int i = 0; i < runs; ++i) {
    const Pair p = RunPair(exe, pristine, dir / ("pair" + std::to_string(i)), i, keep);
    if (!p.ok) {
      ++s.failures;
      continue;
    }
    s.copyTransfer.push_back(p.copyTransfer);
    s.copySync.push_back(p.copySync);
    s.copy.push_back(p.copy);
    s.transfer.push_back(p.transfer);
    s.again.push_back(p.again);
    s.vsSync.push_back(p.copyTransfer / p.copySync);
    s.vsCopy.push_back(p.copyTransfer / p.copy);
    s.rssKb = std::max(s.rssKb, p.rssKb);
  }
  return s;
}

void PrintSeries(const Series& s) {
  std::printf("  copy + transfer       median %8.1f ms   (%s)\n", Median(s.copyTransfer), List(s.copyTransfer).c_str());
  std::printf("  copy + fsync          median %8.1f ms   (%s)\n", Median(s.copySync), List(s.copySync).c_str());
  std::printf("  copy                  median %8.1f ms   (%s)\n", Median(s.copy), List(s.copy).c_str());
  std::printf("  transfer process      median %8.1f ms, second run over the same export median %.1f ms\n",
              Median(s.transfer), Median(s.again));
  std::printf("  ratio (copy + transfer) / (copy + fsync)   median %5.2f   (%s)\n", Median(s.vsSync),
              List(s.vsSync, "%.2f").c_str());
  std::printf("  ratio (copy + transfer) / copy             median %5.2f   (%s)\n", Median(s.vsCopy),
              List(s.vsCopy, "%.2f").c_str());
  std::printf("  peak memory of the transfer process: %ld kB\n", s.rssKb);
}

int Option(int argc, char** argv, const std::string& name, int fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (argv[i] == name) return std::atoi(argv[i + 1]);
  return fallback;
}

bool Flag(int argc, char** argv, const std::string& name) {
  for (int i = 1; i < argc; ++i)
    if (argv[i] == name) return true;
  return false;
}

// The argument after name unless it is another option; else fallback.
std::string Argument(int argc, char** argv, const std::string& name, const std::string& fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (argv[i] == name && argv[i + 1][0] != '-') return argv[i + 1];
  return fallback;
}

} // namespace

// Each mechanism of the pipeline switched off against the program's setting: pairs
// on fresh workspaces, in both orders (the first run of a pair is favoured on a
// shared machine), the journal written as by the command-line tool. The ratio
// setting / program's setting of each pair; its median.
int RunMechanisms(const fs::path& base, int pairs) {
  struct Variant {
    const char* name;
    quintrel::TransferPipeline pipeline;
  };
  const Variant program{"program (7 ahead, 4 together)", {7, 4}};
  const Variant variants[] = {{"no read-ahead, each alone (0, 1)", {0, 1}},
                              {"read-ahead without groups (7, 1)", {7, 1}},
                              {"groups of two (7, 2)", {7, 2}},
                              {"groups, no spare read-ahead (3, 4)", {3, 4}}};
  auto timed = [&](const quintrel::TransferPipeline& pipeline, int n) {
    const Workspace ws = MakeWorkspace(base / ("mech" + std::to_string(n)), kLines);
    quintrel::JournalSink journal(ws.root.string(), kUser, ws.filter.string(), ws.exportFile.string());
    const InProcess r = RunInProcess(ws, pipeline, &journal);
    fs::remove_all(ws.root);
    return r.ok ? r.transfer : -1.0;
  };
  int n = 0, failures = 0;
  std::printf("load before: %s\n", Load().c_str());
  for (const Variant& v : variants) {
    std::vector<double> ratios[2];
    for (int i = 0; i < pairs; ++i) {
      for (int order = 0; order < 2; ++order) {
        double program_ms = 0, variant_ms = 0;
        if (order == 0) {
          program_ms = timed(program.pipeline, ++n);
          variant_ms = timed(v.pipeline, ++n);
        } else {
          variant_ms = timed(v.pipeline, ++n);
          program_ms = timed(program.pipeline, ++n);
        }
        if (program_ms <= 0 || variant_ms <= 0) ++failures;
        ratios[order].push_back(variant_ms / program_ms);
      }
    }
    std::vector<double> all = ratios[0];
    all.insert(all.end(), ratios[1].begin(), ratios[1].end());
    std::printf("%-36s / program: median %.3f (program first %.3f, setting first %.3f; %d pairs each way)\n", v.name,
                Median(all), Median(ratios[0]), Median(ratios[1]), pairs);
  }
  std::printf("load after: %s\n", Load().c_str());
  return failures == 0 ? 0 : 1;
}

int main(int argc, char** argv) {
  const bool keep = Flag(argc, argv, "--keep");
  const int runs = std::max(1, Option(argc, argv, "--runs", 7));
  PrintedMessages messages;
  const fs::path base =
      fs::temp_directory_path() / ("quintrel_bench_transfer_" + std::to_string(quintrel::platform::ProcessId()));
  fs::remove_all(base);
  int failures = 0;

#ifdef QUINTREL_BATCH_EXE
  const std::string exe = QUINTREL_BATCH_EXE;
  if (Flag(argc, argv, "--check") || Flag(argc, argv, "--write-reference")) {
    const bool write = Flag(argc, argv, "--write-reference");
    const std::string reference =
        Argument(argc, argv, write ? "--write-reference" : "--check", QUINTREL_BENCH_REFERENCE);
    const int rc = RunCheck(exe, base / "check", reference, write);
    if (!keep) fs::remove_all(base);
    return rc;
  }
#endif

  if (Flag(argc, argv, "--make-workspace")) {
    const std::string dir = Argument(argc, argv, "--make-workspace", "");
    if (dir.empty() || fs::exists(dir)) {
      std::fprintf(stderr, "--make-workspace needs a directory that does not exist yet\n");
      return 2;
    }
    const Workspace ws = MakeWorkspace(fs::absolute(dir), kLines);
    std::printf("%s\n%s\n%s\n", ws.root.c_str(), ws.filter.c_str(), ws.exportFile.c_str());
    return 0;
  }

  if (Flag(argc, argv, "--mechanisms")) {
    const int rc = RunMechanisms(base, std::max(1, Option(argc, argv, "--runs", 5)));
    fs::remove_all(base);
    return rc;
  }

  std::printf("load before: %s\n", Load().c_str());
  const Workspace pristine = MakeWorkspace(base / "pristine", kLines);
  std::printf("Workspace: %d export lines, %d entries, %d charts of %d values (+ about %d new each), %.1f MB\n",
              kLines, kEntries, kEntries, kOldValues, kLines * 19 / 20 / kEntries,
              static_cast<double>(TreeBytes(pristine.root)) / 1e6);

  // In this process, each run on a fresh workspace.
  std::vector<double> select, transfer, transferCpu, rerunSelect, rerunTransfer;
  for (int run = 1; run <= 3; ++run) {
    const Workspace ws = MakeWorkspace(base / ("run" + std::to_string(run)), kLines);
    const InProcess first = RunInProcess(ws);
    const InProcess again = RunInProcess(ws);
    const bool againOk = again.ok && again.taken == 0 && again.entriesNone == kEntries;
    std::printf("run %d: SelectRows %.1f ms, RunTransfer %.1f ms (processor %.1f ms), %d values taken into %d "
                "charts%s; again: SelectRows %.1f ms, RunTransfer %.1f ms, %d x \"Keine Werte übernommen\"%s\n",
                run, first.select, first.transfer, first.transferCpu, first.taken, first.written,
                first.ok ? "" : "  FAILED", again.select, again.transfer, again.entriesNone,
                againOk ? "" : "  FAILED");
    if (!first.ok || first.taken == 0 || !againOk) ++failures;
    select.push_back(first.select);
    transfer.push_back(first.transfer);
    transferCpu.push_back(first.transferCpu);
    rerunSelect.push_back(again.select);
    rerunTransfer.push_back(again.transfer);
    if (!keep) fs::remove_all(ws.root);
  }
  std::printf("in process: SelectRows median %.1f ms, RunTransfer median %.1f ms (processor %.1f ms); "
              "second run: SelectRows %.1f ms, RunTransfer %.1f ms\n",
              Median(select), Median(transfer), Median(transferCpu), Median(rerunSelect), Median(rerunTransfer));

#ifdef QUINTREL_BATCH_EXE
  std::printf("\nwhole processes, %d paired runs, %d export lines:\n", runs, kLines);
  const Series large = RunPairs(exe, pristine, base / "pairs", runs, keep);
  failures += large.failures;
  PrintSeries(large);

  if (!Flag(argc, argv, "--no-scale")) {
    const Workspace huge = MakeWorkspace(base / "pristine300k", kLargeLines);
    const int hugeRuns = std::max(1, std::min(runs, 3));
    std::printf("\nwhole processes, %d paired runs, %d export lines:\n", hugeRuns, kLargeLines);
    const Series scaled = RunPairs(exe, huge, base / "pairs300k", hugeRuns, keep);
    failures += scaled.failures;
    PrintSeries(scaled);
    std::printf("  %d / %d lines: copy + transfer %.2f times, transfer process %.2f times\n", kLargeLines, kLines,
                Median(scaled.copyTransfer) / std::max(0.1, Median(large.copyTransfer)),
                Median(scaled.transfer) / std::max(0.1, Median(large.transfer)));
    if (!keep) fs::remove_all(huge.root);
  }
#endif
  std::printf("load after: %s\n", Load().c_str());

  if (!keep) fs::remove_all(base);
  else std::printf("\nworkspaces kept in %s\n", base.c_str());
  return failures == 0 ? 0 : 1;
}
