/*
 * Builds the data that a chart view and the QC rules work from: the head texts, the limits periods
 * and the data points of a loaded chart, plus text helpers for dates, chart kinds and the limits
 * in force. ChartViewFromSections reads everything, with texts for display. ChartJudgingView reads
 * numbers only and, when the first entry is above 1, only the limits lines that can apply from
 * there. A limits lookup picks the period with the greatest start at or below an entry.
 * ReadChartForView loads a file and refuses it when it lacks a head section.
 */
#include "chart/chart_view_data.h"

#include <algorithm>

#include "chart/chart_file.h"
#include "chart/german_numbers.h"
#include "core/cp1252.h"
#include "core/paths.h"
#include "core/section_list.h"
#include "core/text_util.h"

namespace quintrel {

// Keeps the period whose start is the largest one not above entry. Because of >=, the later line
// wins on equal starts: starts 1, 20, 20 with entry 25 give index 2, and entry 0 gives -1.
int ChartViewData::LimitsIndexAt(int entry) const {
  int best = -1;
  for (std::size_t i = 0; i < limits.size(); ++i) {
    const int start = limits[i].startEntry;
    if (start > entry) continue;
    if (best < 0 || start >= limits[static_cast<std::size_t>(best)].startEntry) best = static_cast<int>(i);
  }
  return best;
}

const ChartLimits* ChartViewData::LimitsAt(int entry) const {
  const int i = LimitsIndexAt(entry);
  return i < 0 ? nullptr : &limits[static_cast<std::size_t>(i)];
}

std::string ShortDateTime(const std::string& dateTime) {
  std::string out;
  AppendShortDateTime(out, dateTime);
  return out;
}

// Keeps the text up to its first blank, then one blank, then the rest trimmed, so a run of blanks
// between the two parts shrinks to one: "A   B" gives "A B".
void AppendShortDateTime(std::string& out, std::string_view dateTime) {
  const std::string_view t = TrimmedView(dateTime);
  const std::size_t blank = t.find(' ');
  if (blank == std::string_view::npos) {
    out.append(t);
    return;
  }
  out.append(t.substr(0, blank)).append(1, ' ').append(TrimmedView(t.substr(blank)));
}

namespace {

std::string ExtensionOf(const std::string& fileName) {
  const std::size_t dot = fileName.find_last_of('.');
  // A dot counts only after the last path separator, so a dot in a folder name gives no extension.
  // The result is lower-cased, so "X.MWK" matches "mwk".
  const std::size_t slash = fileName.find_last_of("/\\:");
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return LowerText(fileName.substr(dot + 1));
  return "";
}

} // namespace

bool IsBlankChartName(const std::string& fileName) { return ExtensionOf(fileName) == "bwk"; }
bool IsRecoveryChartName(const std::string& fileName) { return ExtensionOf(fileName) == "wfk"; }

std::string ChartKindName(const std::string& fileName, int chartType) {
  const std::string ext = ExtensionOf(fileName);
  if (ext == "mwk") return "Mittelwertkarte";
  if (ext == "bwk") return "Blindwertkarte";
  if (ext == "wfk") return "Wiederauffindungsraten-Karte";
  if (ext == "spk") return "Spannweitenkarte";
  // Other extensions fall back to the head's chart type: 4 and above is a range chart, the same
  // test that sets rangeChart below.
  return chartType >= 4 ? "Spannweitenkarte" : "Einzelwertkarte";
}

LimitsLineFields SplitLimitsLine(std::string_view line) {
  LimitsLineFields split;
  // The start entry stands in the first four characters, as the transfer reads it.
  split.startEntry = ParseNumber(line.substr(0, std::min<std::size_t>(4, line.size()))).intValue;
  // The nine fields after it, as SplitText gives them.
  SplitCaretFields(line.size() > 4 ? line.substr(4) : std::string_view(), split.fields, 9);
  return split;
}

ChartLimits ParseLimitsLine(std::string_view line, bool texts) {
  ChartLimits l;
  const LimitsLineFields split = SplitLimitsLine(line);
  l.startEntry = split.startEntry;
  const std::string_view* f = split.fields;
  auto num = [&](int i, bool& ok) {
    const ParsedNumber p = ParseNumber(f[i]);
    // A negative status means the field is no number. ok stays false once any field fails.
    ok = ok && p.status >= 0;
    return p.value;
  };
  bool ok = true;
  l.mean = num(0, ok);
  l.s = num(1, ok);
  // Only the mean and s decide valid; failures among the six other limit fields are gathered in
  // rest and do not touch it.
  l.valid = ok;
  bool rest = true;
  l.upperOuter = num(2, rest);
  l.upperControl = num(3, rest);
  l.upperWarning = num(4, rest);
  l.lowerWarning = num(5, rest);
  l.lowerControl = num(6, rest);
  l.lowerOuter = num(7, rest);
  l.periodLen = ParseNumber(f[8]).intValue;
  l.meanText = f[0];
  l.sText = f[1];
  // LimitsInForce reads texts by index 0 to 7, so it needs lines parsed with texts true.
  if (texts) l.texts.assign(f, f + 9);
  return l;
}

std::vector<std::string> LimitsInForce(const ChartViewData& chart, int first, int last) {
  std::vector<std::string> lines;
  const int decimals = StatisticDecimals(chart);
  // -2 matches no index, not even -1 for "no limits", so the first entry always gives a line.
  // After that, a line is added only where the period changes: periods starting at 1 and 20, with
  // first 5 and last 30, give lines for entries 5 and 20.
  int shown = -2;
  for (int e = std::max(1, first); e <= last; ++e) {
    const int i = chart.LimitsIndexAt(e);
    if (i == shown) continue;
    shown = i;
    const std::string from = "ab Eintrag " + std::to_string(e) + ": ";
    if (i < 0) {
      lines.push_back(from + "keine Grenzen");
      continue;
    }
    const ChartLimits& l = chart.limits[static_cast<std::size_t>(i)];
    if (!l.valid) {
      lines.push_back(from + Ansi("Grenzenzeile nicht lesbar"));
      continue;
    }
    // German numbers with one decimal more than the values; a field that is no
    // number as the chart holds it.
    const std::vector<std::string>& f = l.texts;
    auto num = [&](std::size_t i) {
      const ParsedNumber n = ParseNumber(f[i]);
      return n.status >= 0 ? GermanNumber(n.value, decimals) : f[i];
    };
    std::string t = from + "Mittelwert " + num(0) + ", s " + num(1) + ", obere Warngrenze " + num(4) +
                    ", obere Kontrollgrenze " + num(3);
    if (!chart.rangeChart) t += ", untere Warngrenze " + num(5) + ", untere Kontrollgrenze " + num(6);
    t += Ansi(", Außengrenzen ") + num(2);
    if (!chart.rangeChart) t += " / " + num(7);
    if (l.periodLen > 0) t += " (Periode " + std::to_string(l.periodLen) + ")";
    lines.push_back(t);
  }
  return lines;
}

namespace {

// The limits lines; with first above 1 only those that can be in force from first
// on (the one in force at first and every later start), as a long chart holds
// hundreds of periods.
void ReadLimits(const TSList& chart, ChartViewData& v, bool texts, int first = 1) {
  int limits = 0, count = 0;
  chart.FindSection(kLimitsSection, limits, count);
  std::vector<int> wanted;
  // inForce follows the line with the largest start at or below first, the later line winning on
  // equal starts as in LimitsIndexAt.
  int inForce = -1, inForceStart = 0;
  for (int i = 0; i < count; ++i) {
    // As GetLine gives it: cut to the short-text limit.
    const std::string_view line =
        std::string_view(chart.Sections[static_cast<std::size_t>(limits - 1)][static_cast<std::size_t>(i)]).substr(0, kShortMax);
    // Blank lines are skipped before parsing, so they take no place in v.limits.
    if (line.find_first_not_of(' ') == std::string_view::npos) continue;
    if (first <= 1) {
      v.limits.push_back(ParseLimitsLine(line, texts));
      continue;
    }
    // The start entry as ParseLimitsLine reads it.
    const int start = ParseNumber(line.substr(0, std::min<std::size_t>(4, line.size()))).intValue;
    // A start equal to first is in force at first, so only greater starts are kept as later
    // periods.
    if (start > first) {
      wanted.push_back(i);
    } else if (inForce < 0 || start >= inForceStart) {
      inForce = i;
      inForceStart = start;
    }
  }
  if (first <= 1) return;
  if (inForce >= 0) wanted.insert(std::lower_bound(wanted.begin(), wanted.end(), inForce), inForce);
  const auto& lines = chart.Sections[static_cast<std::size_t>(limits - 1)];
  // As GetLine gives it: cut to the short-text limit.
  for (int i : wanted)
    v.limits.push_back(ParseLimitsLine(std::string_view(lines[static_cast<std::size_t>(i)]).substr(0, kShortMax), texts));
}

template <class Lines>
void ReadPoints(const Lines& lines, ChartViewData& v, int first, bool texts) {
  const int count = static_cast<int>(lines.size());
  v.first = std::max(1, first);
  // When first lies past the last line, points stays empty while v.first is still set.
  if (v.first > count) return;
  v.points.reserve(static_cast<std::size_t>(count - v.first + 1));
  // Entry e is line e-1, and points[k] holds entry v.first+k; ScaleForView indexes points by this
  // rule.
  for (int e = v.first; e <= count; ++e) v.points.push_back(PointOfLine(lines[static_cast<std::size_t>(e - 1)], e, texts));
}

} // namespace

ChartPoint PointOfLine(std::string_view raw, int entry, bool texts) {
  ChartPoint p;
  p.entry = entry;
  // As GetLine gives it (cut to the short-text limit), trimmed.
  const std::string_view line = TrimmedView(raw.substr(0, kShortMax));
  std::string_view f[4];
  SplitDataFields(line, f);
  const ParsedNumber n = ParseNumber(f[0]);
  p.numeric = n.status >= 0;
  // A value that is no number is stored as 0 with numeric false; valueText keeps its text.
  p.value = p.numeric ? n.value : 0.0;
  p.valueText = f[0];
  p.dateTime = f[1];
  if (texts) {
    p.line = line;
    p.origin = f[2];
    p.remark = f[3];
  }
  return p;
}

ChartViewData ChartViewFromSections(const TSList& chart, const std::string& fileName) {
  ChartViewData v;
  v.fileName = fileName;
  v.head.title = chart.Title;
  int head = 0, count = 0;
  chart.FindSection(kHeadSection, head, count);
  v.head.laboratory = TrimText(chart.GetLine(head, 1), kTrimBoth);
  v.head.parameter = TrimText(chart.GetLine(head, 2), kTrimBoth);
  v.head.unit = TrimText(chart.GetLine(head, 3), kTrimBoth);
  v.head.method = TrimText(chart.GetLine(head, 4), kTrimBoth);
  // Only ChartType is taken from the settings here.
  v.head.chartType = ReadChartSettings(chart).ChartType;
  v.head.kind = ChartKindName(fileName, v.head.chartType);
  v.rangeChart = v.head.chartType >= 4;
  v.blankChart = IsBlankChartName(fileName);
  v.recoveryChart = IsRecoveryChartName(fileName);
  ReadLimits(chart, v, true);
  ReadPoints(chart.SectionLines(kDataSection), v, 1, true);
  return v;
}

ChartViewData ChartJudgingView(const TSList& chart, const std::vector<std::string_view>& data, int chartType,
                               int first, bool blankChart) {
  ChartViewData v;
  v.head.chartType = chartType;
  v.rangeChart = chartType >= 4;
  v.blankChart = blankChart;
  // The rules judge by the numbers alone.
  ReadLimits(chart, v, false, first);
  // Entry e is data[e-1], as in the section-based read.
  ReadPoints(data, v, first, false);
  return v;
}

bool ReadChartForView(const std::string& fileName, ChartViewData& out, std::string& error) {
  out = ChartViewData{};
  error.clear();
  if (fileName.empty() || !FileExists(fileName)) {
    error = Ansi("Kontrollkarte nicht gefunden:\r") + fileName;
    return false;
  }
  TSList chart;
  int head = 0, count = 0;
  // When loading fails, head stays 0, so the check below reports the file as no chart.
  if (chart.LoadFromFile(fileName, 1, 0)) chart.FindSection(kHeadSection, head, count);
  // Other encoded files (the base data) have sections too, but no chart head.
  if (chart.SectCount < 2 || head == 0) {
    error = Ansi("Keine ORV-Kontrollkarte:\r") + fileName;
    return false;
  }
  out = ChartViewFromSections(chart, fileName);
  return true;
}

} // namespace quintrel
