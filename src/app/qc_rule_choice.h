#pragma once
// The program-wide QC rule set ("QC-Regeln"), chosen in the main window and kept in
// the program's own settings beside it.
#include <string>

#include "chart/qc_rules.h"

namespace quintrel {

struct ProgramValues;

// Sets the rule set for every chart without a choice of its own and writes the
// settings at once; false after a German message when they cannot be written
// (the choice then holds for this run only).
bool ChangeDefaultQcRuleSet(ProgramValues& pv, QcRuleSet set);

// A chart's own choice (rule set; blank charts two-sided), written at once; with
// ownChoice false the chart goes back to the program-wide rule set. False after a
// German message when the settings cannot be written.
bool ChangeChartQcOptions(ProgramValues& pv, const std::string& chartFile, bool ownChoice, const QcOptions& options);

} // namespace quintrel
