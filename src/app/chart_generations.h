#pragma once
// "Verlauf" of a chart: the generations its history keeps (chart_history.h), each
// with the time it was kept, its number of values and, where the journal of runs
// names it as a chart's content from before a run, that run's time, user and
// export file. A generation can be compared with the chart as it is today.
#include <string>
#include <vector>

namespace quintrel {

struct ChartGeneration {
  std::string path;      // the generation's file
  std::string name;      // its file name, "20240314-081500-123.mwk"
  std::string time;      // when it was kept, "DD.MM.YYYY HH:MM:SS" (from the name)
  int values = 0;        // its data lines
  bool damaged = false;  // unreadable, no chart, or not the content the journal recorded for it
  // The run that replaced this content, where the journal names it ("" else).
  std::string runTime, user, exportFile;
  bool knownRun = false;
  bool restore = false;  // that run was a restore (no filter, no export file)
  std::string journalPrint;  // the fingerprint the journal recorded for it, "" when none
};

// The chart's generations, newest first (number 1 in the list). progDir: where the
// journal lies ("" for none); its folder is read once for all generations.
std::vector<ChartGeneration> ListGenerations(const std::string& chart, const std::string& progDir);

// "20240314-081500-123.mwk" -> "14.03.2024 08:15:00"; "" when the name holds no time.
std::string GenerationTime(const std::string& name);

// The generation of the list named by which: its number (1 = newest) or its file
// name. -1 when none is.
int FindGeneration(const std::vector<ChartGeneration>& list, const std::string& which);

// The chart's content read from bytes as a chart: its data lines. False when the
// bytes are no chart (fewer than two sections, or no data section).
bool ChartDataLines(const std::string& bytes, std::vector<std::string>& lines);

// What changed from a generation to today's chart, value by value: a value is the
// same value when its value, date and time, origin and remark are (as the merge
// tells them apart).
struct GenerationChange {
  std::vector<std::string> added;    // data lines in today's chart only
  std::vector<std::string> removed;  // data lines in the generation only
};
GenerationChange CompareLines(const std::vector<std::string>& generation, const std::vector<std::string>& today);

// A data line as the log names a value: "Wert 24,5 vom 05.03.24 08:05"; and where
// it came from, with its remark: "LABOR / lauf.csv; Säule gespült".
std::string ValueText(const std::string& line);
std::string ValueOrigin(const std::string& line);

// The columns of a generation in a list: when it was kept, its values ("beschädigt"
// when damaged), the run's user and its export file ("Wiederherstellung" for a restore).
struct GenerationColumns {
  std::string time, values, user, exportFile;
};
GenerationColumns ColumnsOf(const ChartGeneration& g);

} // namespace quintrel
