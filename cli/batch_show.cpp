// "show": what a QC officer needs to know about one chart, on the terminal, and
// its picture as PDF or PNG when asked.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "batch_commands.h"
#include "batch_console.h"
#include "chart/chart_view_data.h"
#include "chart/qc_rules.h"
#include "core/cp1252.h"

namespace quintrel::batch {

int ShowCommand(const ShowArgs& args) {
  ConsoleMessages messages(false);
  ChartViewData chart;
  std::string error;
  if (!ReadChartForView(Ansi(args.chartFile), chart, error)) {
    ErrorMsg(error);
    return kExitRefused;
  }
  const int count = static_cast<int>(chart.points.size());
  const int last = count;
  const int first = std::max(1, last - kShowRecentEntries + 1);

  std::string out;
  auto line = [&](const std::string& ansi) { out += TerminalText(ansi) + "\n"; };
  line("Kontrollkarte: " + chart.fileName);
  line("Titel:         " + chart.head.title);
  line("Art:           " + chart.head.kind + " (Typ " + std::to_string(chart.head.chartType) + ")");
  std::string param = chart.head.parameter;
  if (!chart.head.unit.empty()) param += " [" + chart.head.unit + "]";
  line("Parameter:     " + param);
  if (!chart.head.method.empty()) line("Verfahren:     " + chart.head.method);
  if (!chart.head.laboratory.empty()) line("Labor:         " + chart.head.laboratory);
  line(Ansi("Werte:         ") + std::to_string(count));
  if (count == 0) {
    line("Keine Werte.");
  } else {
    line(Ansi("Einträge ") + std::to_string(first) + " bis " + std::to_string(last) + ":");
    line("Grenzen:");
    for (const std::string& l : LimitsInForce(chart, first, last)) line("  " + l);
    const std::vector<QcFinding> findings = CheckQcRules(chart, QcOptions{}, first);
    line("Befunde:       " + (findings.empty() ? std::string("keine") : std::to_string(findings.size())));
    for (const QcFinding& f : findings) line("  Eintrag " + std::to_string(f.entry) + ": " + f.text);
  }
  Print(stdout, out);

  if (!args.pdfFile.empty() || !args.pngFile.empty()) {
    if (!WriteChartPictures(first, last, args)) return kExitRefused;
  }
  return kExitOK;
}

} // namespace quintrel::batch
