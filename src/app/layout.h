#pragma once
// The main window's own layout arithmetic, run on every resize. Sizes in pixels.

namespace quintrel {

// Filter panel PFilter: half the window plus 5 (truncating division).
int FilterPanelHeight(int windowHeight);

// Column 3 of the transfer list takes the rest of the grid width.
int TransferChartColumnWidth(int gridWidth, int col0Width, int col1Width, int col2Width);

// EChartFile and EChartBez reach to 16 pixels before the end of the group
// " Wertzuordnung ".
int ChartFieldWidth(int groupWidth, int chartFileLeft);

// EFiBez and ESBG end 10 pixels before the right-hand panel of page "FilAZo".
int TitleFieldWidth(int notebookWidth, int rightPanelWidth, int titleFieldLeft);

// A list right-aligned with a right edge, its label ending 4 pixels left of it.
struct RightAligned {
  int listLeft = 0;
  int labelLeft = 0;
};
RightAligned AlignRight(int rightEdge, int listWidth, int labelWidth);

// The minimum window size, set once at the first paint.
struct MinSize {
  int width = 0;
  int height = 0;
};
MinSize MinWindowSize(int screenWidth, int screenHeight);

// Everything a resize needs from the window, and what it sets.
struct LayoutInput {
  int windowHeight = 0;
  int gridWidth = 0;                   // FSG client width
  int col0 = 30, col1 = 49, col2 = 170; // FSG column widths
  int groupWidth = 0;                  // group " Wertzuordnung "
  int chartFileLeft = 0;               // EChartFile.Left
  int notebookWidth = 0;               // NBFil
  int rightPanelWidth = 0;             // right-hand panel of "FilAZo"
  int titleFieldLeft = 0;              // EFiBez.Left
  int comboWidthNpd = 0, labelWidthNpd = 0;   // CBxnpd and "Werte pro Tag : "
  int comboWidthAbNr = 0, labelWidthAbNr = 0; // CBxabNr and "ab lfd. Nr. : "
};
struct LayoutResult {
  int filterPanelHeight = 0;
  int chartColumnWidth = 0;
  int chartFieldWidth = 0;
  int titleFieldWidth = 0;
  RightAligned npd;
  RightAligned abNr;
};
LayoutResult ComputeLayout(const LayoutInput& in);

} // namespace quintrel
