/*
 * Turns window and control sizes into the sizes and positions a resize sets, each by fixed pixel
 * arithmetic; ComputeLayout runs the parts in order and feeds the title field's right edge to both
 * right-aligned lists.
 */
#include "app/layout.h"

#include <algorithm>

namespace quintrel {

int FilterPanelHeight(int windowHeight) { return windowHeight / 2 + 5; }

int TransferChartColumnWidth(int gridWidth, int col0Width, int col1Width, int col2Width) {
  return gridWidth - col0Width - col1Width - col2Width - 28;
}

int ChartFieldWidth(int groupWidth, int chartFileLeft) { return groupWidth - chartFileLeft - 16; }

int TitleFieldWidth(int notebookWidth, int rightPanelWidth, int titleFieldLeft) {
  return notebookWidth - rightPanelWidth - titleFieldLeft - 10;
}

RightAligned AlignRight(int rightEdge, int listWidth, int labelWidth) {
  RightAligned r;
  r.listLeft = rightEdge - listWidth;
  // Example: right edge 400, list 100 and label 80 put the list at 300 and the label at 216.
  r.labelLeft = r.listLeft - 4 - labelWidth;
  return r;
}

MinSize MinWindowSize(int screenWidth, int screenHeight) {
  // Example: a 1920 by 1080 screen gives min(1440, 780) = 780 wide and 648 high.
  return {std::min(screenWidth * 3 / 4, 780), screenHeight * 3 / 5};
}

LayoutResult ComputeLayout(const LayoutInput& in) {
  LayoutResult out;
  out.filterPanelHeight = FilterPanelHeight(in.windowHeight);
  out.chartColumnWidth = TransferChartColumnWidth(in.gridWidth, in.col0, in.col1, in.col2);
  out.chartFieldWidth = ChartFieldWidth(in.groupWidth, in.chartFileLeft);
  out.titleFieldWidth = TitleFieldWidth(in.notebookWidth, in.rightPanelWidth, in.titleFieldLeft);
  // Both lists align with the end of the title field, so its width must be computed first.
  const int rightEdge = in.titleFieldLeft + out.titleFieldWidth;
  out.npd = AlignRight(rightEdge, in.comboWidthNpd, in.labelWidthNpd);
  out.abNr = AlignRight(rightEdge, in.comboWidthAbNr, in.labelWidthAbNr);
  return out;
}

} // namespace quintrel
