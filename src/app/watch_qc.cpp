#include "app/watch_qc.h"

#include <algorithm>

#include "chart/chart_view_data.h"
#include "chart/qc_rules.h"
#include "chart/qc_settings.h"
#include "chart/transfer_log.h"

namespace quintrel {

std::vector<std::string> OutOfControlFindings(const TransferLog& log, const QcSettings* settings) {
  std::vector<std::string> texts;
  for (const LogEntryInfo& entry : log.Entries()) {
    if (entry.newEntries.empty()) continue;
    ChartViewData chart;
    std::string error;
    if (!ReadChartForView(entry.chart, chart, error)) continue;
    for (const QcFinding& f : CheckQcRules(chart, settings ? settings->OptionsFor(entry.chart) : QcOptions{},
                                              entry.newEntries.front()))
      if (f.outOfControl && std::binary_search(entry.newEntries.begin(), entry.newEntries.end(), f.entry))
        texts.push_back(entry.chart + ": " + f.text);
  }
  return texts;
}

} // namespace quintrel
