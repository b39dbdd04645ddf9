/*
 * Lists a chart's kept generations newest first and tags each one with the run that replaced it.
 * To do that, every "*.jnl" journal in the program's journal folder is read once into a map keyed
 * by chart and generation file name. Each generation is read and parsed as a chart to count its
 * data lines, and it is flagged damaged when it cannot be read, is no chart, or does not match the
 * fingerprint its journal recorded. CompareLines pairs the values of a generation and today's
 * chart by an identity key, and the remaining helpers format a value, its origin and a list row
 * for display.
 */
#include "app/chart_generations.h"

#include <algorithm>
#include <map>
#include <utility>

#include "app/transfer_journal.h"
#include "chart/chart_file.h"
#include "chart/chart_history.h"
#include "chart/chart_view_data.h"
#include "core/cp1252.h"
#include "core/file_bytes.h"
#include "core/file_objects.h"
#include "core/paths.h"
#include "core/section_list.h"
#include "core/text_util.h"
#include "platform/platform.h"

namespace quintrel {

namespace {

// What the journal says about the run that replaced a generation. restore is set when that run had
// neither a filter nor an export file.
struct KnownRun {
  std::string time, user, exportFile, print;
  bool restore = false;
};

// Which chart and which generation: the chart's file name and the generation's.
// The history folder is named after the chart, and the time stamp to the
// millisecond tells the generations of one chart apart. Compared as the platform
// compares names.
using GenerationKey = std::pair<std::string, std::string>;

// Both parts are cut to file names and passed through PathCase, so a lookup matches however the
// chart and generation paths were written.
GenerationKey KeyOf(const std::string& chartName, const std::string& generationPath) {
  return {PathCase(ExtractName(chartName)), PathCase(ExtractName(generationPath))};
}

// Every generation the journal names as a chart's content from before a run, with
// that run. The folder is read once; a damaged journal file tells nothing.
std::map<GenerationKey, KnownRun> RunsOfGenerations(const std::string& progDir) {
  std::map<GenerationKey, KnownRun> runs;
  if (progDir.empty()) return runs;
  const std::string dir = JournalDir(progDir);
  std::vector<platform::DirEntry> entries;
  if (!platform::ListDir(dir, entries)) return runs;
  for (const auto& e : entries) {
    // Takes only entries ending in ".jnl" with at least one character before the extension; a file
    // named just ".jnl" is skipped.
    if (e.isDir || e.name.size() < 5 || e.name.compare(e.name.size() - 4, 4, ".jnl") != 0) continue;
    JournalRun run;
    run.file = JoinPath(dir, e.name);
    std::string text;
    // A journal that cannot be read or parsed is passed by, so one bad file does not stop the
    // scan.
    if (!ReadFileBytes(run.file, text, kShareShared) || !ParseJournal(text, run)) continue;
    for (const JournalChart& c : run.charts) {
      if (c.generation.empty()) continue;
      // When two journals name the same generation, map assignment keeps the one met later in the
      // listing.
      runs[KeyOf(c.chart, c.generation)] = {run.time, run.user, run.exportFile, c.generationPrint,
                                            run.filter.empty() && run.exportFile.empty()};
    }
  }
  return runs;
}

// The identity of a value, as the merge compares values.
std::string IdentityOf(std::string_view line) {
  // The key joins value, date/time, trimmed origin and remark, each followed by "^". The origin
  // loses everything up to its first "/", so "LABOR / lauf.csv" counts as "lauf.csv".
  std::string_view f[4];
  SplitDataFields(line, f);
  std::string_view origin = f[2];
  const std::size_t slash = origin.find('/');
  if (slash != std::string_view::npos) origin = TrimmedView(origin.substr(slash + 1));
  std::string key;
  for (std::string_view part : {f[0], f[1], origin, f[3]}) key.append(part).append(1, '^');
  return key;
}

bool IsDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

std::string GenerationTime(const std::string& name) {
  // YYYYMMDD-HHMMSS-mmm
  if (name.size() < 15 || name[8] != '-' || !IsDigits(name.substr(0, 8)) || !IsDigits(name.substr(9, 6))) return "";
  return name.substr(6, 2) + "." + name.substr(4, 2) + "." + name.substr(0, 4) + " " + name.substr(9, 2) + ":" +
         name.substr(11, 2) + ":" + name.substr(13, 2);
}

bool ChartDataLines(const std::string& bytes, std::vector<std::string>& lines) {
  lines.clear();
  TSList chart;
  chart.LoadFromBytes(bytes, 1);
  // Fewer than two sections means the bytes are not a chart.
  if (chart.SectCount < 2) return false;
  int data = 0, count = 0;
  chart.FindSection(kDataSection, data, count);
  // A data index left at 0 is taken as "no data section".
  if (data == 0) return false;
  chart.CopySection(data, lines);
  return true;
}

std::vector<ChartGeneration> ListGenerations(const std::string& chart, const std::string& progDir) {
  std::vector<ChartGeneration> list;
  // Generations is walked back to front, so the list comes out newest first (number 1); the
  // journal folder is read only when there is at least one generation.
  const std::vector<std::string> paths = Generations(chart);
  if (paths.empty()) return list;
  const std::map<GenerationKey, KnownRun> runs = RunsOfGenerations(progDir);
  for (auto it = paths.rbegin(); it != paths.rend(); ++it) {
    ChartGeneration& g = list.emplace_back();
    g.path = *it;
    g.name = ExtractName(*it);
    g.time = GenerationTime(g.name);
    std::string bytes;
    std::vector<std::string> lines;
    // A damaged generation keeps values at 0, because lines stays empty or is cleared.
    g.damaged = !ReadFileBytes(g.path, bytes, kShareShared) || !ChartDataLines(bytes, lines);
    g.values = static_cast<int>(lines.size());
    const auto run = runs.find(KeyOf(chart, g.path));
    if (run == runs.end()) continue;
    g.knownRun = true;
    g.runTime = run->second.time;
    g.user = run->second.user;
    g.exportFile = run->second.exportFile;
    g.restore = run->second.restore;
    g.journalPrint = run->second.print;
    // The fingerprint is checked only when the journal recorded one and the bytes were read as a
    // chart. A mismatch marks the generation damaged but keeps its run details.
    if (!g.journalPrint.empty() && !g.damaged && !MatchesFingerprint(bytes, g.journalPrint)) g.damaged = true;
  }
  return list;
}

int FindGeneration(const std::vector<ChartGeneration>& list, const std::string& which) {
  const std::string w = TrimText(which, kTrimBoth);
  // Fewer than six digits keeps stoi within int range. A number outside 1..size falls through to
  // the name comparison, so "2" gives index 1 in a list of three.
  if (IsDigits(w) && w.size() < 6) {
    const int n = std::stoi(w);
    if (n >= 1 && n <= static_cast<int>(list.size())) return n - 1;
  }
  // A path is taken by its file name.
  const std::string name = ExtractName(w);
  // The comparison is exact and case-sensitive, and blank input never matches.
  for (std::size_t i = 0; i < list.size(); ++i)
    if (!name.empty() && list[i].name == name) return static_cast<int>(i);
  return -1;
}

GenerationChange CompareLines(const std::vector<std::string>& generation, const std::vector<std::string>& today) {
  GenerationChange change;
  std::multimap<std::string, std::size_t> inGeneration;
  // A multimap keeps duplicate values apart, and each line of today consumes at most one of them.
  // With value A twice in the generation and once today, one A lands in removed.
  for (std::size_t i = 0; i < generation.size(); ++i) inGeneration.emplace(IdentityOf(generation[i]), i);
  std::vector<bool> matched(generation.size(), false);
  for (const std::string& line : today) {
    const auto it = inGeneration.find(IdentityOf(line));
    if (it == inGeneration.end()) {
      change.added.push_back(line);
      continue;
    }
    matched[it->second] = true;
    inGeneration.erase(it);
  }
  for (std::size_t i = 0; i < generation.size(); ++i)
    if (!matched[i]) change.removed.push_back(generation[i]);
  return change;
}

std::string ValueText(const std::string& line) {
  const ChartPoint p = PointOfLine(line, 0, true);
  return "Wert " + p.valueText + " vom " + ShortDateTime(p.dateTime);
}

std::string ValueOrigin(const std::string& line) {
  const ChartPoint p = PointOfLine(line, 0, true);
  // Origin and remark are joined by "; " when both are present; otherwise whichever one exists is
  // returned.
  if (p.remark.empty()) return p.origin;
  return p.origin.empty() ? p.remark : p.origin + "; " + p.remark;
}

GenerationColumns ColumnsOf(const ChartGeneration& g) {
  GenerationColumns c;
  // Falls back to the file name when the name holds no readable time.
  c.time = g.time.empty() ? g.name : g.time;
  c.values = g.damaged ? Ansi("beschädigt") : std::to_string(g.values);
  c.user = g.user;
  // A restore shows "(Wiederherstellung)" in place of the export file.
  c.exportFile = g.restore ? std::string("(Wiederherstellung)") : g.exportFile;
  return c;
}

} // namespace quintrel
