/*
 * Turns QC findings into one mark per entry, keeping the most severe mark among that entry's
 * findings.
 */
#include "chart/chart_point_marks.h"

#include <algorithm>

namespace quintrel {

PointMark MarkOfSeverity(QcSeverity severity) {
  switch (severity) {
    case QcSeverity::None: return PointMark::Inside;
    case QcSeverity::Warning: return PointMark::Warning;
    case QcSeverity::OutOfStatisticalControl: return PointMark::Statistical;
    case QcSeverity::OutOfControl: return PointMark::OutOfControl;
  }
  return PointMark::Inside;
}

PointMarks MarksOfFindings(const std::vector<QcFinding>& findings) {
  PointMarks marks;
  for (const QcFinding& f : findings) {
    const PointMark m = MarkOfFinding(f);
    auto [it, fresh] = marks.emplace(f.entry, m);
    // std::max ranks correctly because PointMark's enumerators run from least to most severe.
    if (!fresh) it->second = std::max(it->second, m);
  }
  return marks;
}

} // namespace quintrel
