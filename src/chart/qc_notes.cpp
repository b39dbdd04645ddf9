#include "chart/qc_notes.h"

#include <utility>

#include "chart/chart_file.h"
#include "chart/chart_view_data.h"
#include "chart/german_numbers.h"
#include "chart/qc_rules.h"
#include "chart/transfer_log.h"
#include "core/cp1252.h"
#include "core/date_time.h"
#include "core/section_list.h"
#include "core/text_util.h"

namespace quintrel {

ChartSnapshot TakeChartSnapshot(const TSList& chart) { return {chart.SectionLines(kLimitsSection)}; }

namespace {

// The rules look back eleven values at most (10 von 11).
constexpr int kLongestRun = 11;

// The first entry the rules must follow to judge the entries from first on alike
// to a pass over the whole chart: with eleven numeric values before first, a run
// that reaches further back is already too long to complete again there, and the
// window of the value before first is whole.
int JudgingStart(const std::vector<std::string_view>& data, int first) {
  int start = first, numeric = 0;
  while (start > 1 && numeric < kLongestRun) {
    --start;
    if (PointOfLine(data[static_cast<std::size_t>(start - 1)], start, false).numeric) ++numeric;
  }
  return start;
}

} // namespace

std::vector<QcFinding> FreshFindings(const TSList& chart, const std::vector<std::string_view>& lines, int chartType,
                                     const std::vector<int>& fresh, const QcOptions& options, bool blankChart) {
  std::vector<QcFinding> found;
  if (fresh.empty()) return found;
  const ChartViewData view = ChartJudgingView(chart, lines, chartType, JudgingStart(lines, fresh.front()), blankChart);
  std::size_t k = 0;
  for (QcFinding& f : CheckQcRules(view, options, fresh.front())) {
    while (k < fresh.size() && fresh[k] < f.entry) ++k;
    if (k < fresh.size() && fresh[k] == f.entry) found.push_back(std::move(f));
  }
  return found;
}

std::vector<std::string> QcNoteTexts(const ChartSnapshot& before, const TSList& chart,
                                     const std::vector<std::string_view>& lines, int chartType,
                                     const std::vector<int>& fresh, const QcOptions& options, bool blankChart,
                                     std::vector<QcFinding>* findings) {
  std::vector<std::string> notes;
  const int count = static_cast<int>(lines.size());

  // Rule breaks of the new values.
  std::vector<QcFinding> found = FreshFindings(chart, lines, chartType, fresh, options, blankChart);
  for (QcFinding& f : found) notes.push_back(findings != nullptr ? f.text : std::move(f.text));
  if (findings != nullptr) *findings = std::move(found);

  // New values that went in before the last value the chart held.
  int lastOld = count;
  for (std::size_t k = fresh.size(); k-- > 0 && fresh[k] == lastOld;) --lastOld;
  int inserted = 0;
  std::string earliest;
  for (int e : fresh) {
    if (e >= lastOld) break;
    ++inserted;
    const std::string key = PointOfLine(lines[static_cast<std::size_t>(e - 1)], e, false).dateTime;
    if (earliest.empty() || CompareDateTime(earliest, key) < 0) earliest = key;
  }
  if (inserted > 0) {
    notes.push_back(std::to_string(inserted) + (inserted == 1 ? " Wert" : " Werte") +
                    Ansi(" vor dem letzten vorhandenen Eintrag eingefügt, frühestes Datum ") +
                    ShortDateTime(earliest));
  }

  // Limits lines that are new or changed.
  std::size_t same = 0;
  const std::vector<std::string>& limits = chart.SectionLines(kLimitsSection);
  while (same < limits.size() && same < before.limits.size() && limits[same] == before.limits[same]) ++same;
  for (std::size_t i = same; i < limits.size(); ++i) {
    // The texts as the chart holds them, with a decimal comma; the numbers are not needed.
    const LimitsLineFields l = SplitLimitsLine(limits[i]);
    notes.push_back("Grenzen ab Eintrag " + std::to_string(l.startEntry) + " neu berechnet: Mittelwert " +
                    GermanNumberText(l.fields[0]) + ", s " + GermanNumberText(l.fields[1]));
  }
  return notes;
}

std::string NewValueLineText(const std::vector<std::string_view>& lines, const std::vector<int>& fresh) {
  const int count = static_cast<int>(lines.size());
  std::string text;
  for (int e : fresh) {
    // As GetLine gives it (cut to the short-text limit), trimmed; an entry beyond
    // the section gives an empty line.
    if (e >= 1 && e <= count) text.append(TrimmedView(lines[static_cast<std::size_t>(e - 1)].substr(0, kShortMax)));
    text += '\n';
  }
  return text;
}

void AddQcNotes(TransferLog& log, std::vector<std::string> noteLines, std::vector<int> fresh,
                std::string newLineText) {
  log.AddNoteLines(std::move(noteLines));
  log.SetNewValueText(std::move(fresh), std::move(newLineText));
}

} // namespace quintrel
