#include "chart/qc_notes.h"

#include "chart/chart_file.h"
#include "chart/chart_view_data.h"
#include "chart/qc_rules.h"
#include "chart/transfer_log.h"
#include "core/cp1252.h"
#include "core/date_time.h"
#include "core/section_list.h"
#include "core/text_util.h"

namespace quintrel {

namespace {

std::vector<std::string> SectionCopy(const TSList& chart, const char* header) {
  int n = 0, count = 0;
  chart.FindSection(header, n, count);
  std::vector<std::string> lines;
  if (n > 0) chart.CopySection(n, lines);
  return lines;
}

} // namespace

ChartSnapshot TakeChartSnapshot(const TSList& chart) {
  return {SectionCopy(chart, kDataSection), SectionCopy(chart, kLimitsSection)};
}

std::vector<int> NewEntryNumbers(const std::vector<std::string>& before, const std::vector<std::string>& after) {
  std::vector<int> fresh;
  std::size_t j = 0;
  for (std::size_t i = 0; i < after.size(); ++i) {
    // Existing lines are written back trimmed.
    if (j < before.size() && TrimText(after[i], kTrimBoth) == TrimText(before[j], kTrimBoth))
      ++j;
    else
      fresh.push_back(static_cast<int>(i) + 1);
  }
  return fresh;
}

std::vector<std::string> QcNoteTexts(const ChartSnapshot& before, const TSList& chart, const std::string& chartName,
                                     std::vector<int>* newEntries) {
  std::vector<std::string> notes;
  const ChartViewData view = ChartViewFromSections(chart, chartName);
  std::vector<std::string> after;
  after.reserve(view.points.size());
  for (const ChartPoint& p : view.points) after.push_back(p.line);
  const std::vector<int> fresh = NewEntryNumbers(before.data, after);
  if (newEntries) *newEntries = fresh;

  // Rule breaks of the new values; runs are followed through the whole chart.
  if (!fresh.empty()) {
    std::size_t k = 0;
    for (const QcFinding& f : CheckQcRules(view, fresh.front())) {
      while (k < fresh.size() && fresh[k] < f.entry) ++k;
      if (k < fresh.size() && fresh[k] == f.entry) notes.push_back(f.text);
    }
  }

  // New values that went in before the last value the chart held.
  int lastOld = static_cast<int>(after.size());
  for (std::size_t k = fresh.size(); k-- > 0 && fresh[k] == lastOld;) --lastOld;
  int inserted = 0;
  std::string earliest;
  for (int e : fresh) {
    if (e >= lastOld) break;
    ++inserted;
    const std::string& key = view.points[static_cast<std::size_t>(e - 1)].dateTime;
    if (earliest.empty() || CompareDateTime(earliest, key) < 0) earliest = key;
  }
  if (inserted > 0) {
    notes.push_back(std::to_string(inserted) + (inserted == 1 ? " Wert" : " Werte") +
                    Ansi(" vor dem letzten vorhandenen Eintrag eingefügt, frühestes Datum ") +
                    ShortDateTime(earliest));
  }

  // Limits lines that are new or changed.
  std::size_t same = 0;
  const std::vector<std::string> limits = SectionCopy(chart, kLimitsSection);
  while (same < limits.size() && same < before.limits.size() && limits[same] == before.limits[same]) ++same;
  for (std::size_t i = same; i < limits.size(); ++i) {
    const ChartLimits l = ParseLimitsLine(limits[i]);
    notes.push_back("Grenzen ab Eintrag " + std::to_string(l.startEntry) + " neu berechnet: Mittelwert " +
                    l.meanText + ", s " + l.sText);
  }
  return notes;
}

void AddQcNotes(TransferLog& log, const ChartSnapshot& before, const TSList& chart, const std::string& chartName) {
  std::vector<int> fresh;
  for (const std::string& note : QcNoteTexts(before, chart, chartName, &fresh)) log.AddNote(note);
  std::vector<std::string> lines;
  int data = 0, count = 0;
  chart.FindSection(kDataSection, data, count);
  for (int e : fresh) lines.push_back(TrimText(chart.GetLine(data, e - 1), kTrimBoth));
  log.SetNewValues(std::move(fresh), std::move(lines));
}

} // namespace quintrel
