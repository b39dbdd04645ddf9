/*
 * Lists the four chart kinds and builds from them, once each, the file-dialog filter strings:
 * ChartFileFilter joins each kind's converted type text with its pattern, and AnyChartFileFilter
 * puts an all-kinds entry before that.
 */
#include "filter/chart_kinds.h"

#include "core/cp1252.h"

namespace quintrel {

const std::vector<ChartKind>& ChartKinds() {
  static const std::vector<ChartKind> kinds = {
      {"mwk", "Mittelwertkarten (*.mwk)"},
      {"bwk", "Blindwertkarten (*.bwk)"},
      {"wfk", "Wiederauffindungsraten-Karten (*.wfk)"},
      {"spk", "Spannweitenkarten (*.spk)"},
  };
  return kinds;
}

const std::string& ChartFileFilter() {
  static const std::string text = [] {
    std::string f;
    for (const ChartKind& k : ChartKinds()) {
      if (!f.empty()) f += '|';
      // Each kind adds "text|*.ext", with "|" between kinds.
      f += Ansi(k.typeText) + "|*." + k.extension;
    }
    return f;
  }();
  return text;
}

const std::string& AnyChartFileFilter() {
  static const std::string text = [] {
    std::string names, patterns;
    for (const ChartKind& k : ChartKinds()) {
      names += std::string(names.empty() ? "*." : " *.") + k.extension;
      // Blanks separate the names shown; ";" separates the patterns the dialog matches, e.g.
      // "*.mwk;*.bwk;*.wfk;*.spk".
      patterns += std::string(patterns.empty() ? "*." : ";*.") + k.extension;
    }
    return "Alle Kontrollkarten (" + names + ")|" + patterns + "|" + ChartFileFilter();
  }();
  return text;
}

} // namespace quintrel
