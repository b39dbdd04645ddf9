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
#include "chart/qc_settings.h"
#include "chart/qc_statistics.h"
#include "core/cp1252.h"
#include "core/messages.h"
#include "core/paths.h"
#include "platform/platform.h"

namespace quintrel::batch {

namespace {

// The base name of the files beside the program, whatever the tool is called.
constexpr const char* kBaseName = "quintrel";

// How the chart is judged: its own choice in the settings beside the program (or
// in the home directory), else their default; --rules sets the rule set for this call.
bool ChartQcOptions(const ShowArgs& args, const std::string& chartFile, QcOptions& options) {
  // Settings are read from the program's directory unless --home names another, which is resolved
  // against the current directory and must exist.
  std::string home = ExtractDir(platform::ProgramPath());
  if (!args.homeDir.empty()) {
    home = JoinPath(platform::CurrentDir(), Ansi(args.homeDir));
    if (!DirExists(home)) {
      ErrorMsg(Ansi("Programmverzeichnis ") + home + Ansi(" ist nicht vorhanden!"));
      return false;
    }
  }
  QcSettings settings(QcSettingsFileName(home, kBaseName));
  settings.Load();
  // The choice is looked up by the chart's absolute path in PathCase form, so a chart named
  // relatively finds the entry of its absolute path.
  options = settings.OptionsFor(PathCase(JoinPath(platform::CurrentDir(), chartFile)));
  // --rules replaces only the rule set; the other options stay as the settings give them.
  if (!args.rules.empty()) ParseQcRuleSet(args.rules, options.ruleSet);
  return true;
}

// Joins the non-zero counts with ", "; counts of 2, 0 and 1 give "2 außer Kontrolle, 1 Warnung",
// and all zero gives an empty text.
std::string CountText(const QcCounts& c) {
  std::vector<std::string> parts;
  if (c.outOfControl > 0) parts.push_back(std::to_string(c.outOfControl) + Ansi(" außer Kontrolle"));
  if (c.statistical > 0) parts.push_back(std::to_string(c.statistical) + Ansi(" außer statistischer Kontrolle"));
  if (c.warning > 0) parts.push_back(std::to_string(c.warning) + (c.warning == 1 ? " Warnung" : " Warnungen"));
  std::string t;
  for (const std::string& p : parts) t += (t.empty() ? "" : ", ") + p;
  return t;
}

} // namespace

int ShowCommand(const ShowArgs& args) {
  ConsoleMessages messages(false);
  ChartViewData chart;
  std::string error;
  if (!ReadChartForView(Ansi(args.chartFile), chart, error)) {
    ErrorMsg(error);
    return kExitRefused;
  }
  QcOptions qc;
  // A missing --home directory is a usage error, found after the chart was already read.
  if (!ChartQcOptions(args, Ansi(args.chartFile), qc)) return kExitUsage;
  const int count = static_cast<int>(chart.points.size());
  const int last = count;
  // Entries are numbered from 1, and the window is the last kShowRecentEntries of them: with N for
  // that constant and 100 values, first is 101-N; with fewer than N values, first is 1.
  const int first = std::max(1, last - kShowRecentEntries + 1);

  // The text is gathered in out and printed once; each line passes through TerminalText.
  std::string out;
  bool outOfControl = false;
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
  line("QC-Regeln:     " + QcRuleSetCaption(chart, qc));
  if (count == 0) {
    line("Keine Werte.");
  } else {
    line(Ansi("Einträge ") + std::to_string(first) + " bis " + std::to_string(last) + ":");
    line("Grenzen:");
    for (const std::string& l : LimitsInForce(chart, first, last)) line("  " + l);
    line("Statistik:");
    for (const PeriodStats& st : PeriodStatistics(chart, first, last)) line("  " + PeriodStatsText(chart, st));
    // Rules are checked from the window's first entry on, with the same options the caption above
    // names.
    const std::vector<QcFinding> findings = CheckQcRules(chart, qc, first);
    const QcCounts counts = CountFindings(findings);
    // Only values out of control count for --check, not statistical findings or warnings.
    outOfControl = counts.outOfControl > 0;
    line("Befunde:       " + (findings.empty() ? std::string("keine")
                                                 : std::to_string(findings.size()) + " (" + CountText(counts) + ")"));
    for (const QcFinding& f : findings) line("  Eintrag " + std::to_string(f.entry) + ": " + f.text);
  }
  Print(stdout, out);

  // Pictures come after the text and use the same window and options, so they show the same
  // findings.
  if (!args.pdfFile.empty() || !args.pngFile.empty()) {
    if (!WriteChartPictures(first, last, args, qc)) return kExitRefused;
  }
  // An empty chart never sets outOfControl, so --check then exits with kExitOK.
  return args.check && outOfControl ? kExitOutOfControl : kExitOK;
}

} // namespace quintrel::batch
