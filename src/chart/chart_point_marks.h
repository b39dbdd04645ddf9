#pragma once
// Each value's look in the plot and the table: the most severe of its findings.
#include <map>
#include <vector>

#include "chart/chart_legend.h"
#include "chart/qc_rules.h"

namespace quintrel {

// Entries with a finding and their mark; entries without one are Inside.
using PointMarks = std::map<int, PointMark>;

PointMark MarkOfSeverity(QcSeverity severity);
inline PointMark MarkOfFinding(const QcFinding& finding) { return MarkOfSeverity(finding.severity); }
PointMarks MarksOfFindings(const std::vector<QcFinding>& findings);
inline PointMark MarkAt(const PointMarks& marks, int entry) {
  const auto it = marks.find(entry);
  return it == marks.end() ? PointMark::Inside : it->second;
}

} // namespace quintrel
