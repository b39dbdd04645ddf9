#pragma once
// How a chart is judged, in words for headings and print-outs (Windows-1252):
// "Nordtest", "Westgard, Blindwerte zweiseitig".
#include <string>

#include "chart/qc_rules.h"

namespace quintrel {

std::string QcOptionsText(const QcOptions& options, const ChartViewData& chart);

} // namespace quintrel
