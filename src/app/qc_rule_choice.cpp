/*
 * Changes the QC rule choices held in ProgramValues and writes them out at once. Each change goes
 * through SaveOrSay, which reports a failed write and then returns false.
 */
#include "app/qc_rule_choice.h"

#include "app/program_values.h"
#include "core/cp1252.h"
#include "core/messages.h"

namespace quintrel {

namespace {

bool SaveOrSay(QcSettings& settings) {
  if (settings.Save()) return true;
  // The message names the settings file and tells the user that the choice stays in memory for
  // this run only.
  ErrorMsg(Ansi("Die QC-Regeln können nicht gespeichert werden:\r") + settings.FileName() +
           Ansi("\rDie Wahl gilt nur bis zum Ende des Programms."));
  return false;
}

} // namespace

bool ChangeDefaultQcRuleSet(ProgramValues& pv, QcRuleSet set) {
  pv.QcChoices.SetDefaultRuleSet(set);
  return SaveOrSay(pv.QcChoices);
}

bool ChangeChartQcOptions(ProgramValues& pv, const std::string& chartFile, bool ownChoice, const QcOptions& options) {
  if (ownChoice)
    pv.QcChoices.SetChoice(chartFile, options);
  else
    pv.QcChoices.ClearChoice(chartFile);
  return SaveOrSay(pv.QcChoices);
}

} // namespace quintrel
