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
      f += Ansi(k.typeText) + "|*." + k.extension;
    }
    return f;
  }();
  return text;
}

} // namespace quintrel
