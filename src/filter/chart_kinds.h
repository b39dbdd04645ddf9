#pragma once
// The four kinds of control chart, told apart by their file extension, with the
// file-type texts the chart dialog offers.
#include <string>
#include <vector>

namespace quintrel {

struct ChartKind {
  const char* extension;  // without the point
  const char* typeText;   // file-type text of the file dialog (UTF-8 literal)
};
// The four kinds: mwk, bwk, wfk, spk.
const std::vector<ChartKind>& ChartKinds();

// The file dialog's filter over the four kinds ("text|*.ext|…"), Windows-1252.
const std::string& ChartFileFilter();
// The same with "Alle Kontrollkarten (*.mwk *.bwk *.wfk *.spk)" first, for choosing
// a chart to look at.
const std::string& AnyChartFileFilter();

} // namespace quintrel
