#pragma once
// A control chart read for display: its head, its data lines as points and its
// limits periods. Nothing here writes or locks the chart.
#include <string>
#include <string_view>
#include <vector>

namespace quintrel {

class TSList;

struct ChartHead {
  std::string title;       // the title line
  std::string laboratory;  // head line 1
  std::string parameter;   // head line 2
  std::string unit;        // head line 3
  std::string method;      // head line 4
  int chartType = 0;       // head line 5: type digit (0 when empty)
  std::string kind;        // "Mittelwertkarte", ... (from the file extension, else the type digit)
};

struct ChartPoint {
  int entry = 0;            // 1-based line number of the data section
  std::string line;         // the data line, trimmed
  std::string valueText;    // field 1 as stored
  double value = 0.0;
  bool numeric = false;     // false: shown, but neither plotted nor judged
  std::string dateTime;     // field 2, canonical date-time text
  std::string origin;       // field 3
  std::string remark;       // field 4
};

// One [LIMITS] line: applies from startEntry on up to the next line's start.
struct ChartLimits {
  int startEntry = 0;
  double mean = 0, s = 0;
  double upperOuter = 0, upperControl = 0, upperWarning = 0;
  double lowerWarning = 0, lowerControl = 0, lowerOuter = 0;
  int periodLen = 0;
  std::string meanText, sText;  // mean and s as stored
  std::vector<std::string> texts;  // the nine fields as stored
  bool valid = false;           // mean and s are numbers
};

struct ChartViewData {
  std::string fileName;
  ChartHead head;
  std::vector<ChartPoint> points;   // in entry order: points[i].entry == first + i
  int first = 1;                    // entry of points[0]: 1 but in a judging view
  std::vector<ChartLimits> limits;  // in file order
  bool rangeChart = false;          // type digit 4 and above: only upper limits
  bool blankChart = false;          // ".bwk": a low blank is no risk to a result
  bool recoveryChart = false;       // ".wfk": the values are recovery rates

  // Index into limits of the line in force at entry (the largest start entry not
  // above it; of equal starts the later line), -1 when none.
  int LimitsIndexAt(int entry) const;
  const ChartLimits* LimitsAt(int entry) const;
};

// Date part and time part of a canonical date-time text, joined by one blank
// ("05.03.24 08:05"); the date alone when there is no time.
std::string ShortDateTime(const std::string& dateTime);
// The same, appended to out.
void AppendShortDateTime(std::string& out, std::string_view dateTime);

// Reads a chart already loaded into sections.
ChartViewData ChartViewFromSections(const TSList& chart, const std::string& fileName);

// One data line (as the section holds it) as the point of entry; the line, origin
// and remark are filled only with texts, the rest always.
ChartPoint PointOfLine(std::string_view raw, int entry, bool texts);

// What the QC rules need of a chart, for the entries from first on: the limits, the
// kind, and points with values and date-times only. The transfer judges its new
// values with it, without reading every line of the chart into texts. data: the
// chart's data lines.
ChartViewData ChartJudgingView(const TSList& chart, const std::vector<std::string_view>& data, int chartType,
                               int first, bool blankChart = false);

// Reads a chart file for display (shared, without a lock). false with a German
// message text (Windows-1252) when the file is missing or is no control chart.
bool ReadChartForView(const std::string& fileName, ChartViewData& out, std::string& error);

// A blank-value chart (".bwk") and a recovery-rate chart (".wfk"), by the file's extension.
bool IsBlankChartName(const std::string& fileName);
bool IsRecoveryChartName(const std::string& fileName);

// The kind of chart by file extension ("Mittelwertkarte", ...), else by type digit.
std::string ChartKindName(const std::string& fileName, int chartType);

// The limits lines in force over the entries first..last, one text each
// (Windows-1252), German numbers with one decimal more than the values:
// "ab Eintrag 16: Mittelwert 25,06, s 0,32, obere Warngrenze ...".
std::vector<std::string> LimitsInForce(const ChartViewData& chart, int first, int last);

// One [LIMITS] line read as display limits. Without texts, the nine fields as
// stored are left out (meanText and sText are always read).
ChartLimits ParseLimitsLine(std::string_view line, bool texts = true);

// The start entry and the nine fields of a [LIMITS] line as ParseLimitsLine reads
// them, without reading the numbers (views into line).
struct LimitsLineFields {
  int startEntry = 0;
  std::string_view fields[9];
};
LimitsLineFields SplitLimitsLine(std::string_view line);

} // namespace quintrel
