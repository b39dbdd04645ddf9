// Times a large transfer against copying the same files.
//
// Workspace: an export file of 30 000 lines (one parameter per line, 50 parameters),
// a filter with 50 entries (value column E, condition D:PARnn), and 50 encoded
// mean-value charts, one per entry, each holding 2400 values (four a day over 600
// days before the export starts) and the limits lines of every full period of 15.
// The export adds about 570 values to each chart, so each ends near 2970 entries,
// just under the 3000-entry warning.
//
// Printed:
//   - SelectRows and RunTransfer in this process (fresh workspace per run), and a
//     second run over the same export (every value already present);
//   - copying the 50 charts and the export file (each read and written whole);
//   - the ratio transfer/copy;
//   - with /usr/bin/time -v: a whole `quintrel-batch transfer` process on a fresh
//     workspace against `cp -r` of the workspace (wall time and peak memory).
//
//   usage: bench_transfer [--keep]   (--keep leaves the workspaces in /tmp)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "chart/transfer.h"
#include "core/cp1252.h"
#include "core/messages.h"
#include "core/section_list.h"
#include "core/text_util.h"
#include "export/export_table.h"
#include "export/row_selection.h"
#include "filter/editor_model.h"
#include "filter/filter_def.h"
#include "platform/platform.h"
#include "support/chart_fixture.h"

#include "bench_messages.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kLines = 30000;
constexpr int kEntries = 50;
constexpr int kOldValues = 2400;
constexpr int kOldPerDay = 4;
constexpr int kPeriod = 15;
constexpr int kRuns = 3;
constexpr const char* kPassword = "LABOR";

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Processor time of this process: the wall time of a shared machine also holds
// other people's work and the disk's syncs.
double CpuMsSince(std::clock_t start) { return 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC; }

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

std::string Param(int k) { return "PAR" + TwoDigits(k); }

// Canonical "DD.MM.YY" of a day counted from 01.05.2022.
std::string OldDay(int index) {
  using namespace std::chrono;
  const year_month_day d{sys_days{2022y / May / 1} + days{index}};
  return TwoDigits(static_cast<unsigned>(d.day())) + "." + TwoDigits(static_cast<unsigned>(d.month())) + "." +
         TwoDigits(static_cast<int>(d.year()) % 100);
}

void WriteText(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", file.c_str());
    std::exit(2);
  }
}

// The export file: the generator of the row-selection benchmark (one line in twenty
// is a calibration line that the selection term skips), times rising by 7 minutes
// from 01.01.2024 on.
void WriteExportFile(const fs::path& file) {
  std::ostringstream out;
  out << "Bezeichnung;Datum;Zeit;Parameter;Wert;Bemerkung\r\n";
  std::mt19937 rng(42);
  std::uniform_int_distribution<int> value(0, 99999);
  for (int i = 1; i < kLines; ++i) {
    if (i % 20 == 0) {
      out << "Kalibrierung;01.01.2024;00:00;PAR01;1;\r\n";
      continue;
    }
    const int minutes = i * 7;
    const int day = minutes / 1440;
    const int month = day / 28 + 1;
    out << "Probe " << i << ';' << TwoDigits(day % 28 + 1) << '.' << TwoDigits(month) << ".2024;"
        << TwoDigits(minutes / 60 % 24) << ':' << TwoDigits(minutes % 60) << ';' << Param(i % kEntries + 1)
        << ';' << value(rng) / 100 << ',' << TwoDigits(value(rng) % 100) << ";Lauf " << i / 100 << "\r\n";
  }
  WriteText(file, out.str());
}

// A chart as the chart product leaves it after years of use: data four a day and a
// limits line for every full period.
void WriteChartFile(const fs::path& file, int k) {
  quintrel::test::ChartLayout layout;
  layout.title = "Kontrollkarte " + Param(k);
  layout.params = {"1", "1", std::to_string(kPeriod), "10", "2"};
  std::mt19937 rng(k);
  std::normal_distribution<double> value(25.0, 0.4);
  layout.data.reserve(kOldValues);
  for (int i = 0; i < kOldValues; ++i) {
    char v[32];
    std::snprintf(v, sizeof v, "%.1f", value(rng));
    std::string text = v;
    std::replace(text.begin(), text.end(), '.', ',');
    const std::string time = TwoDigits(8 + 2 * (i % kOldPerDay)) + ":" + TwoDigits(5 * (i % 7));
    layout.data.push_back(quintrel::test::DataLine(text, OldDay(i / kOldPerDay) + "  " + time,
                                                   "Berger / LAUF" + std::to_string(i / 100) + ".DAT",
                                                   i % 9 == 0 ? "Messung wiederholt" : ""));
  }
  for (int start = 1 + kPeriod; start <= kOldValues + 1; start += kPeriod) {
    char line[160];
    std::snprintf(line, sizeof line, "%4d 25.06^0.324698^27.566^26.0341^25.7094^24.4106^24.0859^22.554^%d", start,
                  kPeriod);
    layout.limits.push_back(line);
  }
  quintrel::test::WriteChart(file.string(), layout);
}

struct Workspace {
  fs::path root, filter, exportFile;
  std::vector<fs::path> charts;
};

// A complete workspace in dir (created): the files beside the program, the base
// data, the charts, the filter naming them by absolute path, and the export file.
Workspace MakeWorkspace(const fs::path& dir) {
  fs::create_directories(dir / "orv");
  fs::create_directories(dir / "karten");
  fs::create_directories(dir / "filter");
  fs::create_directories(dir / "export");
  Workspace ws;
  ws.root = dir;
  ws.filter = dir / "filter" / "bench.xfl";
  ws.exportFile = dir / "export" / "export.csv";

  WriteText(dir / "quintrel.fil", (dir / "orv" / "orvbasis.dat").string() + "\r\n");
  WriteText(dir / "quintrel.pth", (dir / "export").string() + "\r\n");
  WriteText(dir / "quintrel.flt", (dir / "filter").string() + "\r\n");
  WriteText(dir / "quintrel.pch", (dir / "karten").string() + "\r\n");
  quintrel::test::WriteEncodedLines((dir / "orv" / "orvbasis.dat").string(),
                                    {"ORV Basisdaten", "[FIRMA]", "Benchlabor", "[PERSONEN]",
                                     std::string("0") + kPassword + "     Dr. Anna Berger"});

  // Separator ";", term column A, date B, time C, remark F, format TT.MM.JJJJ, all
  // values per day from number 1, no source-file name.
  std::string filter = "Transfer-Benchmark\r\n0;  0  1  3  60 0 000000\r\nPROBE*\r\n";
  for (int k = 1; k <= kEntries; ++k) {
    const fs::path chart = dir / "karten" / ("par" + TwoDigits(k) + ".mwk");
    WriteChartFile(chart, k);
    ws.charts.push_back(chart);
    filter += " E D:" + Param(k) + "^" + chart.string() + "\r\n";
  }
  WriteText(ws.filter, filter);
  WriteExportFile(ws.exportFile);
  return ws;
}

std::uintmax_t TreeBytes(const fs::path& dir) {
  std::uintmax_t n = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) n += e.file_size();
  return n;
}

struct InProcess {
  double select = 0, transfer = 0, transferCpu = 0;
  int taken = 0, entriesNone = 0, written = 0;
  bool ok = false;
};

// SelectRows and RunTransfer as the command-line tool calls them, over the
// workspace's filter and export file.
InProcess RunInProcess(const Workspace& ws) {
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

  quintrel::TSList charts;
  quintrel::TransferInput input;
  input.grid = &form.FSG;
  input.exportFile = params.exportFile;
  input.sourceFile = source;
  input.handOverFile = params.handOverFile;
  input.userName = "Dr. Anna Berger";
  input.fromNumber = params.fromNumber;
  input.valuesPerDay = params.valuesPerDay;
  input.charts = &charts;
  start = Clock::now();
  const std::clock_t cpuStart = std::clock();
  const quintrel::TransferLog log = quintrel::RunTransfer(input, nullptr);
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

// The 50 charts and the export file, each read whole and written whole elsewhere.
double CopyFiles(const Workspace& ws, const fs::path& target, double* cpuMs) {
  fs::create_directories(target);
  std::vector<fs::path> files = ws.charts;
  files.push_back(ws.exportFile);
  const auto start = Clock::now();
  const std::clock_t cpuStart = std::clock();
  for (const fs::path& f : files) {
    std::ifstream in(f, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream out(target / f.filename(), std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
  }
  if (cpuMs) *cpuMs = CpuMsSince(cpuStart);
  return MsSince(start);
}

struct ProcessFigures {
  bool ok = false;
  int exitCode = -1;
  double wallSeconds = 0;
  long maxRssKb = 0;
};

// Runs command under /usr/bin/time -v and reads its wall time and peak memory.
ProcessFigures TimeCommand(const std::string& command, const fs::path& report) {
  ProcessFigures p;
  const std::string line = "/usr/bin/time -v -o '" + report.string() + "' " + command;
  const int rc = std::system(line.c_str());
  p.exitCode = rc; // the shell's raw status: 0 is success
  std::ifstream in(report);
  std::string text;
  while (std::getline(in, text)) {
    const std::size_t colon = text.rfind(": ");
    if (colon == std::string::npos) continue;
    const std::string value = text.substr(colon + 2);
    if (text.find("Maximum resident set size") != std::string::npos) p.maxRssKb = std::atol(value.c_str());
    if (text.find("Elapsed (wall clock) time") != std::string::npos) {
      // h:mm:ss or m:ss.ss
      double seconds = 0;
      std::stringstream parts(value);
      std::string part;
      while (std::getline(parts, part, ':')) seconds = seconds * 60 + std::atof(part.c_str());
      p.wallSeconds = seconds;
      p.ok = true;
    }
  }
  return p;
}

double Min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

std::string List(const std::vector<double>& v) {
  std::string s;
  for (double x : v) {
    char b[32];
    std::snprintf(b, sizeof b, "%s%.1f", s.empty() ? "" : ", ", x);
    s += b;
  }
  return s;
}

} // namespace

int main(int argc, char** argv) {
  const bool keep = argc > 1 && std::string(argv[1]) == "--keep";
  PrintedMessages messages;
  const fs::path base = fs::temp_directory_path() / ("quintrel_bench_transfer_" + std::to_string(quintrel::platform::ProcessId()));
  fs::remove_all(base);
  int failures = 0;

  const Workspace pristine = MakeWorkspace(base / "pristine");
  std::printf("Workspace: %d export lines, %d entries, %d charts of %d values (+ about %d new each), %.1f MB\n",
              kLines, kEntries, kEntries, kOldValues, kLines * 19 / 20 / kEntries,
              static_cast<double>(TreeBytes(pristine.root)) / 1e6);

  // In this process, each run on a fresh workspace.
  std::vector<double> select, transfer, transferCpu, rerunSelect, rerunTransfer, copy, copyCpu;
  for (int run = 1; run <= kRuns; ++run) {
    const Workspace ws = MakeWorkspace(base / ("run" + std::to_string(run)));
    const InProcess first = RunInProcess(ws);
    std::printf("run %d: SelectRows %.1f ms, RunTransfer %.1f ms (processor %.1f ms), %d values taken into %d "
                "charts%s\n",
                run, first.select, first.transfer, first.transferCpu, first.taken, first.written,
                first.ok ? "" : "  FAILED");
    const InProcess again = RunInProcess(ws);
    const bool againOk = again.ok && again.taken == 0 && again.entriesNone == kEntries;
    std::printf("       again over the same export: SelectRows %.1f ms, RunTransfer %.1f ms, "
                "%d x \"Keine Werte übernommen\"%s\n",
                again.select, again.transfer, again.entriesNone, againOk ? "" : "  FAILED");
    if (!first.ok || first.taken == 0 || !againOk) ++failures;
    select.push_back(first.select);
    transfer.push_back(first.transfer);
    transferCpu.push_back(first.transferCpu);
    rerunSelect.push_back(again.select);
    rerunTransfer.push_back(again.transfer);
    double cpu = 0;
    copy.push_back(CopyFiles(pristine, base / ("copy" + std::to_string(run)), &cpu));
    copyCpu.push_back(cpu);
    if (!keep) fs::remove_all(ws.root);
  }

  const double copyMs = Min(copy);
  std::printf("\nSelectRows             min %8.1f ms   (%s)\n", Min(select), List(select).c_str());
  std::printf("RunTransfer            min %8.1f ms   (%s)\n", Min(transfer), List(transfer).c_str());
  std::printf("  second run: Select   min %8.1f ms, RunTransfer min %.1f ms\n", Min(rerunSelect),
              Min(rerunTransfer));
  std::printf("copy 51 files          min %8.1f ms   (%s)\n", copyMs, List(copy).c_str());
  std::printf("ratio RunTransfer / copy                %6.1f\n", Min(transfer) / copyMs);
  std::printf("ratio (SelectRows + RunTransfer) / copy %6.1f\n", (Min(select) + Min(transfer)) / copyMs);
  std::printf("processor time: RunTransfer min %.1f ms (%s), copy min %.1f ms, ratio %.1f\n", Min(transferCpu),
              List(transferCpu).c_str(), Min(copyCpu), Min(transferCpu) / std::max(0.1, Min(copyCpu)));

#ifdef QUINTREL_BATCH_EXE
  if (fs::exists("/usr/bin/time")) {
    const fs::path report = base / "time.txt";
    std::vector<ProcessFigures> batch, cp;
    for (int run = 1; run <= kRuns; ++run) {
      const Workspace ws = MakeWorkspace(base / ("proc" + std::to_string(run)));
      batch.push_back(TimeCommand("sh -c \"echo " + std::string(kPassword) + " | '" + QUINTREL_BATCH_EXE +
                                      "' transfer --filter '" + ws.filter.string() + "' --export '" +
                                      ws.exportFile.string() + "' --home '" + ws.root.string() +
                                      "' > '" + (base / "log.txt").string() + "'\"",
                                  report));
      cp.push_back(TimeCommand("cp -r '" + pristine.root.string() + "' '" +
                                   (base / ("cp" + std::to_string(run))).string() + "'",
                               report));
      if (!keep) fs::remove_all(ws.root);
    }
    std::printf("\nwhole process (/usr/bin/time -v), %d runs each:\n", kRuns);
    for (int i = 0; i < kRuns; ++i) {
      std::printf("  quintrel-batch transfer: %.2f s, max RSS %ld kB, exit %d   |   cp -r: %.2f s, max RSS %ld kB\n",
                  batch[i].wallSeconds, batch[i].maxRssKb, batch[i].exitCode, cp[i].wallSeconds, cp[i].maxRssKb);
      if (!batch[i].ok || batch[i].exitCode != 0) ++failures;
    }
  }
#endif

  if (!keep) fs::remove_all(base);
  else std::printf("\nworkspaces kept in %s\n", base.c_str());
  return failures == 0 ? 0 : 1;
}
