// quintrel-batch history and restore: the generations a chart's history keeps, and
// one of them given back to the chart as the chart window's "Verlauf" does it.
#include <algorithm>
#include <cstdio>
#include <string>

#include "app/chart_generations.h"
#include "app/restore_chart.h"
#include "batch_commands.h"
#include "batch_console.h"
#include "core/cp1252.h"
#include "core/file_bytes.h"
#include "core/file_objects.h"
#include "core/paths.h"
#include "core/messages.h"
#include "platform/platform.h"

namespace quintrel::batch {

namespace {

void PrintLines(const std::vector<std::string>& lines) {
  // Converts each Windows-1252 line to UTF-8 and ends it with a line feed.
  for (const std::string& l : lines) Print(stdout, TerminalText(l) + "\n");
}

std::string PadRight(std::string s, std::size_t width) {
  // Strings already at or past the width are returned unchanged, never cut.
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

std::string PadLeft(const std::string& s, std::size_t width) {
  // Right-aligns s within width; "42" at width 10 gets eight leading blanks.
  return s.size() < width ? std::string(width - s.size(), ' ') + s : s;
}

// A path of the command line, absolute; where the platform's separator is "\\", a
// "/" typed on the command line is one too.
std::string AbsolutePath(const std::string& utf8) {
  std::string path = Ansi(utf8);
  // Checked at compile time, so platforms whose separator is "/" leave the path as it is.
  if constexpr (kPathSep == '\\') std::replace(path.begin(), path.end(), '/', kPathSep);
  return JoinPath(platform::CurrentDir(), path);
}

// The program directory the journal lies in; "" after a message when --home names none.
std::string ProgramDir(const std::string& homeDir) {
  // With no --home, the program's own directory is used without checking it.
  if (homeDir.empty()) return ExtractDir(platform::ProgramPath());
  // PathCase is applied so that the journal lookup sees one spelling of the directory.
  const std::string dir = PathCase(AbsolutePath(homeDir));
  if (!DirExists(dir)) {
    ErrorMsg(Ansi("Programmverzeichnis ") + dir + Ansi(" ist nicht vorhanden!"));
    return "";
  }
  return dir;
}

// The chart as named, and whether it is one; a message when not.
bool ChartNamed(const std::string& arg, std::string& chart) {
  chart = AbsolutePath(arg);
  if (!FileExists(chart)) {
    ErrorMsg(Ansi("Kontrollkarte ") + chart + Ansi(" ist nicht vorhanden!"));
    return false;
  }
  std::string bytes;
  std::vector<std::string> lines;
  // A file counts as a chart only if it can be read in shared mode and ChartDataLines accepts its
  // bytes.
  if (!ReadFileBytes(chart, bytes, kShareShared) || !ChartDataLines(bytes, lines)) {
    ErrorMsg(Ansi("Datei ") + chart + Ansi(" ist keine Kontrollkarte!"));
    return false;
  }
  return true;
}

std::vector<std::string> ListLines(const std::string& chart, const std::vector<ChartGeneration>& list) {
  // The list is numbered from 1 in list order, matching the numbers that FindGeneration accepts on
  // restore. An empty list gives just the title and a note.
  std::vector<std::string> out = {Ansi("Verlauf der Kontrollkarte ") + chart, ""};
  if (list.empty()) {
    out.push_back(Ansi("Keine aufbewahrten Stände: die Karte wurde noch nicht zurückgeschrieben."));
    return out;
  }
  out.push_back(Ansi("Nr.  ") + PadRight("Aufbewahrt am", 19) + " " + PadLeft("Werte", 10) + "  " +
                PadRight("Benutzer", 16) + "  Export-Datei");
  for (std::size_t i = 0; i < list.size(); ++i) {
    const GenerationColumns c = ColumnsOf(list[i]);
    // Empty user or export-file columns show "-". The file name of each generation follows on its
    // own indented line.
    std::string line = PadLeft(std::to_string(i + 1), 3) + "  " + PadRight(c.time, 19) + " " + PadLeft(c.values, 10) +
                       "  " + PadRight(c.user.empty() ? "-" : c.user, 16) + "  " + (c.exportFile.empty() ? "-" : c.exportFile);
    out.push_back(line);
    out.push_back("     " + list[i].name);
  }
  out.push_back("");
  out.push_back(Ansi("Benutzer und Export-Datei: der Lauf, der diesen Stand ersetzte, soweit das Journal ihn kennt."));
  return out;
}

} // namespace

int HistoryCommand(const HistoryArgs& args) {
  // This command asks nothing, so confirmations stay unanswered. A bad --home gives the usage
  // status and a missing or invalid chart gives the refusal status.
  ConsoleMessages messages(false);
  const std::string progDir = ProgramDir(args.homeDir);
  if (progDir.empty()) return kExitUsage;
  std::string chart;
  if (!ChartNamed(args.chartFile, chart)) return kExitRefused;
  PrintLines(ListLines(chart, ListGenerations(chart, progDir)));
  return kExitOK;
}

int RestoreCommand(const HistoryArgs& args) {
  ConsoleMessages messages(args.answerYes);
  const std::string progDir = ProgramDir(args.homeDir);
  if (progDir.empty()) return kExitUsage;
  std::string chart;
  if (!ChartNamed(args.chartFile, chart)) return kExitRefused;
  const std::vector<ChartGeneration> list = ListGenerations(chart, progDir);
  // A negative index means that neither a number nor a file name in the list matched the argument.
  const int index = FindGeneration(list, args.generation);
  if (index < 0) {
    ErrorMsg(Ansi("Stand ") + Ansi(args.generation) + Ansi(" ist im Verlauf der Kontrollkarte ") + chart +
             Ansi(" nicht vorhanden (quintrel-batch history zeigt die Stände).") );
    return kExitRefused;
  }
  const ChartGeneration& g = list[static_cast<std::size_t>(index)];
  GenerationChange change;
  RestoreOutcome planned = RestoreOutcome::Restored;
  // PlanRestore refuses before anything is written, and RestoreRefusal turns the planned outcome
  // into the message.
  if (!PlanRestore(chart, g, change, planned)) {
    ErrorMsg(RestoreRefusal(planned));
    return kExitRefused;
  }
  // The question is asked only when the plan is a real restore; other outcomes, such as the
  // generation already being in place, go ahead without asking.
  if (planned == RestoreOutcome::Restored && Confirm(RestoreQuestion(chart, g, change)) != mrYes) return kExitRefused;
  const std::string host = platform::HostName();
  // The audit trail records the actor as "quintrel-batch", followed by a blank and the host name
  // when there is one.
  const RestoreResult r = RestoreGeneration(progDir, chart, g, "quintrel-batch" + (host.empty() ? "" : " " + host));
  PrintLines(RestoreLines(chart, g, r));
  // A generation that is already in place counts as success, like a completed restore.
  return r.outcome == RestoreOutcome::Restored || r.outcome == RestoreOutcome::AlreadyThere ? kExitOK : kExitRefused;
}

} // namespace quintrel::batch
