#include "chart/chart_point_marks.h"

#include <algorithm>

namespace quintrel {

PointMark MarkOfFinding(const QcFinding& f) { return f.outOfControl ? PointMark::OutOfControl : PointMark::Warning; }

PointMarks MarksOfFindings(const std::vector<QcFinding>& findings) {
  PointMarks marks;
  for (const QcFinding& f : findings) {
    const PointMark m = MarkOfFinding(f);
    auto [it, fresh] = marks.emplace(f.entry, m);
    if (!fresh) it->second = std::max(it->second, m);
  }
  return marks;
}

} // namespace quintrel
