// Times SelectRows on a generated export file of 30 000 lines with a transfer list
// of 50 entries (one per parameter, by condition), and the reading of an export file
// that fills the whole export grid (299 lines of 702 columns). Prints the time of
// each run and the machine's load.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/cp1252.h"
#include "core/messages.h"
#include "export/export_table.h"
#include "export/row_selection.h"
#include "export/selection_marks.h"

#include "bench_messages.h"

namespace {

// The loop below starts at 1 and stops before kLines, so with the header the file has exactly
// kLines lines.
constexpr int kLines = 30000;
constexpr int kEntries = 50;
constexpr int kRuns = 3;

// Pads only single digits: 7 gives "07", 123 stays "123".
std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

void WriteExportFile(const std::string& name) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << "Bezeichnung;Datum;Zeit;Parameter;Wert;Bemerkung\r\n";
  // A fixed seed writes the same values on every run, so timings of different builds see the same
  // input.
  std::mt19937 rng(42);
  std::uniform_int_distribution<int> value(0, 99999);
  for (int i = 1; i < kLines; ++i) {
    // Multiples of 20 (1499 of the 29 999 data lines) get a different term in column 0 and a fixed
    // content.
    if (i % 20 == 0) {  // lines of other samples are skipped
      out << "Kalibrierung;01.01.2024;00:00;PAR01;1;\r\n";
      continue;
    }
    // For i = 1000: 7000 minutes, day 4, month 1, so "05.01.2024" at 20:40, parameter PAR01, and a
    // value built from two draws as integer part and two decimals after a comma.
    const int minutes = i * 7;  // rising through about 100 days
    const int day = minutes / 1440;
    const int month = day / 28 + 1;
    out << "Probe " << i << ';' << TwoDigits(day % 28 + 1) << '.' << TwoDigits(month) << ".2024;"
        << TwoDigits(minutes / 60 % 24) << ':' << TwoDigits(minutes % 60) << ";PAR"
        << TwoDigits(i % kEntries + 1) << ';' << value(rng) / 100 << ',' << TwoDigits(value(rng) % 100)
        << ";Lauf " << i / 100 << "\r\n";
  }
}

// A header and 299 lines of 702 fields each: every cell of the grid is filled.
void WriteWideExportFile(const std::string& name) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  for (int line = 0; line <= quintrel::ExportTable::kShownLines; ++line) {
    for (int c = 1; c <= quintrel::kMaxExportColumn; ++c) {
      if (c > 1) out << ';';
      if (line == 0) {
        out << "Spalte " << c;
      } else if (c == 2) {
        out << TwoDigits(line % 28 + 1) << ".03.2024";
      } else {
        out << line * 1000 + c << ',' << c % 100;
      }
    }
    out << "\r\n";
  }
}

// Takes the first three whitespace-separated fields of /proc/loadavg, the 1, 5 and 15 minute load
// averages; without that file the result is just two spaces.
std::string Load() {
  std::ifstream in("/proc/loadavg");
  std::string a, b, c;
  in >> a >> b >> c;
  return a + " " + b + " " + c;
}

} // namespace

int main() {
  // Lives until main returns, so any dialog raised by the code under test is printed and answered
  // with cancel instead of waiting.
  PrintedMessages messages;
  namespace fs = std::filesystem;
  // A random suffix keeps concurrent benchmark processes out of each other's files.
  const fs::path dir = fs::temp_directory_path() / ("quintrel_bench_" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);

  quintrel::RunParams params;
  params.exportFile = (dir / "export.csv").string();
  params.handOverFile = (dir / "bench0001.tfl").string();
  params.separator = ';';
  // The column indices count the header's fields from 0: term, date, time, and remark in field 5.
  params.termColumn = 0;
  params.selectionTerm = "PROBE*";
  params.dateColumn = 1;
  params.timeColumn = 2;
  params.remarkColumn = 5;
  WriteExportFile(params.exportFile);

  quintrel::TransferTable table;
  // Entries PAR01 to PAR50 cover every i % 50 + 1, so each sample line matches exactly one entry
  // through the Parameter field.
  for (int k = 1; k <= kEntries; ++k) {
    quintrel::TransferRow row;
    row.valueColumn = 4;
    row.conditionColumn = 3;
    row.conditionContent = "PAR" + TwoDigits(k);
    table.entries.push_back(row);
  }

  int failures = 0;
  for (int run = 1; run <= kRuns; ++run) {
    std::string source;
    const auto start = std::chrono::steady_clock::now();
    const bool ok = quintrel::SelectRows(params, table, source);
    const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // The file size is read after each run; when no hand-over file exists it prints as 0.
    std::uintmax_t size = fs::exists(params.handOverFile) ? fs::file_size(params.handOverFile) : 0;
    std::printf("SelectRows run %d: %s, %d lines x %d entries in %.1f ms (hand-over file %ju bytes)\n", run,
                ok ? "ok" : "FAILED", kLines, kEntries, ms, size);
    if (!ok) ++failures;
  }

  const std::string wide = (dir / "breit.csv").string();
  WriteWideExportFile(wide);
  for (int run = 1; run <= kRuns; ++run) {
    quintrel::ExportTable grid;
    const auto start = std::chrono::steady_clock::now();
    const bool ok = quintrel::ReadExportFile(grid, wide, ';', 0, 1, -1);
    const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Besides the return value, the cell addressed by both grid limits must be non-empty, so a
    // read that stopped short prints FAILED.
    std::printf("ReadExportFile run %d: %s, grid of %d lines x %d columns in %.1f ms\n", run,
                ok && !grid.Cell(quintrel::kMaxExportColumn, quintrel::ExportTable::kShownLines).empty() ? "ok"
                                                                                                       : "FAILED",
                quintrel::ExportTable::kShownLines, quintrel::kMaxExportColumn, ms);
    if (!ok) ++failures;
  }
  // The marks of that grid as the main window works them out after every change of
  // the filter: every line taken by the term, 50 entries with a value column each.
  {
    quintrel::ExportTable grid;
    // Read outside the timed loop, so the runs below time MarkSelection alone; the result of the
    // read is not checked here.
    quintrel::ReadExportFile(grid, wide, ';', 0, 1, -1);
    quintrel::RunParams wideParams;
    wideParams.separator = ';';
    wideParams.termColumn = 0;
    wideParams.selectionTerm = "*";
    wideParams.dateColumn = 1;
    wideParams.timeColumn = -1;
    quintrel::TransferTable wideTable;
    for (int k = 1; k <= kEntries; ++k) {
      quintrel::TransferRow row;
      // Value columns 2 to 51, one per entry, each paired with one chart name in the vector below.
      row.valueColumn = static_cast<int16_t>(k + 1);
      wideTable.entries.push_back(row);
    }
    const std::vector<std::string> charts(kEntries, "Regelkarte");
    for (int run = 1; run <= kRuns; ++run) {
      const auto start = std::chrono::steady_clock::now();
      const quintrel::SelectionMarks marks = quintrel::MarkSelection(wideParams, wideTable, grid, charts);
      const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      // The last shown line must carry some mark, which requires the term and date handling to
      // reach the grid's final line.
      const bool ok = marks.Line(quintrel::ExportTable::kShownLines).mark != quintrel::LineMark::None;
      std::printf("MarkSelection run %d: %s, marks of the grid of %d lines x %d columns in %.1f ms\n", run,
                  ok ? "ok" : "FAILED", quintrel::ExportTable::kShownLines, quintrel::kMaxExportColumn, ms);
      if (!ok) ++failures;
    }
  }
  std::printf("load: %s\n", Load().c_str());

  std::error_code ec;
  // The error_code overload keeps a failed cleanup from throwing, so the exit code reflects only
  // the counted failures.
  fs::remove_all(dir, ec);
  return failures == 0 ? 0 : 1;
}
