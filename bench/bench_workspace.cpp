/*
 * Writes benchmark workspaces to disk and builds the shell commands that run over them.
 * WorkspacePaths fixes one directory layout. MakeSkeleton creates that layout with its path files,
 * base data and a filter that routes each parameter to its chart. MakeWorkspace then adds
 * generated charts and an export file. Every generator uses a fixed seed or a seed from the entry
 * number, so the same directory and line count give the same bytes on each call.
 */
#include "bench_workspace.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "support/chart_fixture.h"

namespace bench {

namespace {

constexpr int kOldPerDay = 4;
// Passed to each chart as a parameter and used as the spacing of its limits lines.
constexpr int kPeriod = 15;

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// k = 7 gives "PAR07".
std::string Param(int k) { return "PAR" + TwoDigits(k); }

// Canonical "DD.MM.YY" of a day counted from 01.05.2022.
std::string OldDay(int index) {
  using namespace std::chrono;
  // Index 0 gives "01.05.22"; index 31 crosses May's 31 days and gives "01.06.22".
  const year_month_day d{sys_days{2022y / May / 1} + days{index}};
  return TwoDigits(static_cast<int>(static_cast<unsigned>(d.day()))) + "." +
         TwoDigits(static_cast<int>(static_cast<unsigned>(d.month()))) + "." +
         TwoDigits(static_cast<int>(d.year()) % 100);
}

// The export file: the generator of the row-selection benchmark (one line in twenty
// is a calibration line that the selection term skips), times rising by 7 minutes
// from 01.01.2024 on, in months of 28 days and years of 12 such months.
void WriteExportFile(const fs::path& file, int lines) {
  std::ostringstream out;
  out << "Bezeichnung;Datum;Zeit;Parameter;Wert;Bemerkung\r\n";
  std::mt19937 rng(42);
  std::uniform_int_distribution<int> value(0, 99999);
  // Unlike the row-selection generator, months wrap after 12 and the year advances every 336 days:
  // i = 299 999 gives 2 099 993 minutes, day 1458, and the date "03.05.2028".
  for (int i = 1; i < lines; ++i) {
    if (i % 20 == 0) {
      out << "Kalibrierung;01.01.2024;00:00;PAR01;1;\r\n";
      continue;
    }
    const long minutes = static_cast<long>(i) * 7;
    const int day = static_cast<int>(minutes / 1440);
    const int month = day / 28 % 12 + 1;
    const int year = 2024 + day / (28 * 12);
    out << "Probe " << i << ';' << TwoDigits(day % 28 + 1) << '.' << TwoDigits(month) << '.' << year << ';'
        << TwoDigits(static_cast<int>(minutes / 60 % 24)) << ':' << TwoDigits(static_cast<int>(minutes % 60))
        << ';' << Param(i % kEntries + 1) << ';' << value(rng) / 100 << ',' << TwoDigits(value(rng) % 100)
        << ";Lauf " << i / 100 << "\r\n";
  }
  // The text is built in memory and written in one piece; WriteText ends the process if that
  // fails.
  WriteText(file, out.str());
}

// A chart as the chart product leaves it after years of use: data four a day and a
// limits line for every full period.
void WriteChartFile(const fs::path& file, int k) {
  quintrel::test::ChartLayout layout;
  layout.title = "Kontrollkarte " + Param(k);
  layout.params = {"1", "1", std::to_string(kPeriod), "10", "2"};
  // Seeding with k makes every chart different from the others but identical across calls.
  std::mt19937 rng(static_cast<unsigned>(k));
  std::normal_distribution<double> value(25.0, 0.4);
  layout.data.reserve(kOldValues);
  for (int i = 0; i < kOldValues; ++i) {
    char v[32];
    std::snprintf(v, sizeof v, "%.1f", value(rng));
    std::string text = v;
    std::replace(text.begin(), text.end(), '.', ',');
    // Four times a day, at 08, 10, 12 or 14 hours with minutes 5 × (i % 7): i = 5 gives "02.05.22
    // 10:25".
    const std::string time = TwoDigits(8 + 2 * (i % kOldPerDay)) + ":" + TwoDigits(5 * (i % 7));
    layout.data.push_back(quintrel::test::DataLine(text, OldDay(i / kOldPerDay) + "  " + time,
                                                   "Berger / LAUF" + std::to_string(i / 100) + ".DAT",
                                                   i % 9 == 0 ? "Messung wiederholt" : ""));
  }
  // The m-th limits line starts at 1 + 15m, so the chart gets one line per full period of 15 old
  // values; only the start number and period vary between the lines.
  for (int start = 1 + kPeriod; start <= kOldValues + 1; start += kPeriod) {
    char line[160];
    std::snprintf(line, sizeof line, "%4d 25.06^0.324698^27.566^26.0341^25.7094^24.4106^24.0859^22.554^%d", start,
                  kPeriod);
    layout.limits.push_back(line);
  }
  quintrel::test::WriteChart(file.string(), layout);
}

} // namespace

// Single quotes let paths with spaces pass through sh as one word.
std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

void WriteText(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  // Exit code 2 stops the benchmark instead of letting it time a half-written workspace.
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", file.c_str());
    std::exit(2);
  }
}

std::string ReadText(const fs::path& file) {
  // Binary mode keeps CRLF endings byte for byte; a missing file reads as an empty string.
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::uintmax_t TreeBytes(const fs::path& dir) {
  std::uintmax_t n = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) n += e.file_size();
  return n;
}

// Only computes paths and creates nothing; chart k lies at karten/parKK.mwk, so k = 1 gives
// par01.mwk.
Workspace WorkspacePaths(const fs::path& dir) {
  Workspace ws;
  ws.root = dir;
  ws.filter = dir / "filter" / "bench.xfl";
  ws.exportFile = dir / "export" / "export.csv";
  for (int k = 1; k <= kEntries; ++k) ws.charts.push_back(dir / "karten" / ("par" + TwoDigits(k) + ".mwk"));
  return ws;
}

Workspace MakeSkeleton(const fs::path& dir) {
  for (const char* sub : {"orv", "karten", "filter", "export"}) fs::create_directories(dir / sub);
  const Workspace ws = WorkspacePaths(dir);

  // Each pointer file holds one absolute path ending in CRLF, which ties the written files to this
  // directory.
  WriteText(dir / "quintrel.fil", (dir / "orv" / "orvbasis.dat").string() + "\r\n");
  WriteText(dir / "quintrel.pth", (dir / "export").string() + "\r\n");
  WriteText(dir / "quintrel.flt", (dir / "filter").string() + "\r\n");
  WriteText(dir / "quintrel.pch", (dir / "karten").string() + "\r\n");
  quintrel::test::WriteEncodedLines((dir / "orv" / "orvbasis.dat").string(),
                                    {"ORV Basisdaten", "[FIRMA]", "Benchlabor", "[PERSONEN]",
                                     std::string("0") + kPassword + "     " + kUser});

  // Separator ";", term column A, date B, time C, remark F, format TT.MM.JJJJ, all
  // values per day from number 1, no source-file name.
  std::string filter = "Transfer-Benchmark\r\n0;  0  1  3  60 0 000000\r\nPROBE*\r\n";
  // Entry k names Param(k) and the chart charts[k - 1], so parameter and chart file share the same
  // two-digit number.
  for (int k = 1; k <= kEntries; ++k) filter += " E D:" + Param(k) + "^" + ws.charts[k - 1].string() + "\r\n";
  WriteText(ws.filter, filter);
  return ws;
}

Workspace MakeWorkspace(const fs::path& dir, int exportLines) {
  // The skeleton alone serves as the target of the copies in CopyCommand; charts and export are
  // added only here.
  const Workspace ws = MakeSkeleton(dir);
  for (int k = 1; k <= kEntries; ++k) WriteChartFile(ws.charts[k - 1], k);
  WriteExportFile(ws.exportFile, exportLines);
  return ws;
}

std::string BatchCommand(const std::string& batchExe, const Workspace& ws, const fs::path& logFile) {
  // The password goes to the tool's standard input; only standard output is redirected into the
  // log.
  return std::string("echo ") + kPassword + " | " + Quoted(batchExe) + " transfer --filter " + Quoted(ws.filter) +
         " --export " + Quoted(ws.exportFile) + " --home " + Quoted(ws.root) + " > " + Quoted(logFile);
}

std::string CopyCommand(const Workspace& from, const Workspace& to) {
  // The export is copied only if the chart copy succeeded; the target's karten and export
  // directories must already exist, as MakeSkeleton creates them.
  return "cp " + Quoted(from.root / "karten") + "/*.mwk " + Quoted(to.root / "karten") + " && cp " +
         Quoted(from.exportFile) + " " + Quoted(to.exportFile);
}

} // namespace bench
