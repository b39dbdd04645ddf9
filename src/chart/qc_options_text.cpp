#include "chart/qc_options_text.h"

namespace quintrel {

std::string QcOptionsText(const QcOptions& options, const ChartViewData& chart) {
  std::string t = QcRuleSetName(options.ruleSet);
  // Only where it changes anything: blank-value charts are one-sided by default.
  if (chart.blankChart && options.blankTwoSided) t += ", Blindwerte zweiseitig";
  return t;
}

} // namespace quintrel
