// A value's look by its most severe finding, and a legend of only what is drawn.
#include <gtest/gtest.h>

#include "chart/chart_legend.h"
#include "chart/chart_point_marks.h"
#include "core/cp1252.h"

using namespace quintrel;

namespace {

QcFinding Finding(int entry, QcRule rule) {
  QcFinding f;
  f.entry = entry;
  f.rule = rule;
  f.severity = SeverityOf(rule);
  f.outOfControl = f.severity == QcSeverity::OutOfControl;
  return f;
}

std::vector<std::string> Texts(const std::vector<LegendItem>& items) {
  std::vector<std::string> t;
  for (const LegendItem& i : items) t.push_back(Utf8(i.text));
  return t;
}

} // namespace

TEST(ChartPointMarksTest, TheMostSevereFindingOfAValueGivesItsLook) {
  // Entry 18 completes a run rule (out of control) beside its warning; entry 20 a
  // trend only; entry 25 a warning only. The order of the findings does not matter.
  const std::vector<QcFinding> findings = {Finding(18, QcRule::WarningLimit), Finding(18, QcRule::TwoOfThree),
                                           Finding(20, QcRule::Trend7),      Finding(25, QcRule::WarningLimit),
                                           Finding(30, QcRule::ControlLimit), Finding(30, QcRule::Trend7)};
  const PointMarks marks = MarksOfFindings(findings);
  EXPECT_EQ(MarkAt(marks, 18), PointMark::OutOfControl);
  EXPECT_EQ(MarkAt(marks, 20), PointMark::Statistical);
  EXPECT_EQ(MarkAt(marks, 25), PointMark::Warning);
  EXPECT_EQ(MarkAt(marks, 30), PointMark::OutOfControl);
  EXPECT_EQ(MarkAt(marks, 19), PointMark::Inside);
  // Every severity its own colour.
  EXPECT_NE(PointColour(PointMark::Warning), PointColour(PointMark::Statistical));
  EXPECT_NE(PointColour(PointMark::Statistical), PointColour(PointMark::OutOfControl));
  EXPECT_NE(PointColour(PointMark::Inside), PointColour(PointMark::Warning));
}

TEST(ChartLegendTest, ListsOnlyWhatIsDrawn) {
  LegendFacts none;
  EXPECT_TRUE(ChartLegend(none).empty());

  LegendFacts range;  // a range chart's lines, clean values
  range.mean = range.oneS = range.warning = range.control = true;
  range.marks[0] = true;
  EXPECT_EQ(Texts(ChartLegend(range)),
            (std::vector<std::string>{"Mittelwert", "±1s", "Warngrenzen", "Kontrollgrenzen", "unauffällig"}));

  LegendFacts all = range;
  all.outer = all.marked = all.beyond = true;
  all.marks[static_cast<int>(PointMark::Statistical)] = all.marks[static_cast<int>(PointMark::OutOfControl)] = true;
  EXPECT_EQ(Texts(ChartLegend(all)),
            (std::vector<std::string>{"Mittelwert", "±1s", "Warngrenzen", "Kontrollgrenzen", "Außengrenzen",
                                      "unauffällig", "außer statistischer Kontrolle", "außer Kontrolle",
                                      "letzte Übernahme", "außerhalb des Maßstabs"}));
}
