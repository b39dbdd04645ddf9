/*
 * Collects the texts sent out about a transfer: for each chart entry of the log, the held-back
 * notes among that entry's log lines, then the out-of-control QC findings at values the run newly
 * added.
 */
#include "app/watch_qc.h"

#include <algorithm>

#include "chart/chart_view_data.h"
#include "chart/left_out_values.h"
#include "chart/qc_rules.h"
#include "chart/qc_settings.h"
#include "chart/transfer_log.h"
#include "core/text_util.h"

namespace quintrel {

std::vector<std::string> OutOfControlFindings(const TransferLog& log, const QcSettings* settings) {
  std::vector<std::string> texts;
  const std::vector<LogEntryInfo>& entries = log.Entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const LogEntryInfo& entry = entries[i];
    if (!entry.held.empty()) {
      // An entry's lines run up to the next entry's first line, or to the end of the log for the
      // last entry.
      const std::size_t end = i + 1 < entries.size() ? static_cast<std::size_t>(entries[i + 1].firstLine) : log.Lines().size();
      const std::string prefix = HeldNote("");
      for (std::size_t l = static_cast<std::size_t>(entry.firstLine); l < end; ++l) {
        const std::string text = TrimText(log.Lines()[l], kTrimBoth);
        if (text.starts_with(prefix)) texts.push_back(entry.chart + ": " + text);
      }
    }
    if (entry.newEntries.empty()) continue;
    ChartViewData chart;
    std::string error;
    // A chart that cannot be read gives no findings.
    if (!ReadChartForView(entry.chart, chart, error)) continue;
    // Rules are checked from the first new value on; binary_search needs newEntries sorted
    // ascending and keeps only findings at values this run took.
    for (const QcFinding& f : CheckQcRules(chart, settings ? settings->OptionsFor(entry.chart) : QcOptions{},
                                              entry.newEntries.front()))
      if (f.outOfControl && std::binary_search(entry.newEntries.begin(), entry.newEntries.end(), f.entry))
        texts.push_back(entry.chart + ": " + f.text);
  }
  return texts;
}

} // namespace quintrel
