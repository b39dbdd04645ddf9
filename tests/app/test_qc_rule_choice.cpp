// The program-wide rule set and a chart's own choice, written at once beside the
// program; a settings file that cannot be written is told and the choice holds for
// the run.
#include <gtest/gtest.h>

#include "app/program_values.h"
#include "app/qc_rule_choice.h"
#include "support/fake_messages.h"
#include "support/scratch_dir.h"

using namespace quintrel;
using namespace quintrel::test;

TEST(QcRuleChoice, WrittenAtOnceAndReadByTheNextStart) {
  ScratchDir dir;
  FakeMessages messages;
  ProgramValues pv;
  pv.QcChoices = QcSettings(QcSettingsFileName(dir.Dir(), "quintrel"));
  EXPECT_TRUE(ChangeDefaultQcRuleSet(pv, QcRuleSet::Westgard));
  EXPECT_TRUE(ChangeChartQcOptions(pv, "/k/blind.bwk", true, {QcRuleSet::Nordtest, true}));
  EXPECT_TRUE(messages.dialogs.empty());

  QcSettings next(QcSettingsFileName(dir.Dir(), "quintrel"));
  next.Load();
  EXPECT_EQ(next.DefaultRuleSet(), QcRuleSet::Westgard);
  EXPECT_EQ(next.OptionsFor("/k/blind.bwk"), (QcOptions{QcRuleSet::Nordtest, true}));

  EXPECT_TRUE(ChangeChartQcOptions(pv, "/k/blind.bwk", false, {}));
  next.Load();
  EXPECT_EQ(next.OptionsFor("/k/blind.bwk"), (QcOptions{QcRuleSet::Westgard, false}));
}

TEST(QcRuleChoice, ASettingsFileThatCannotBeWrittenIsToldAndHoldsForTheRun) {
  ScratchDir dir;
  FakeMessages messages;
  ProgramValues pv;
  pv.QcChoices = QcSettings(dir / "fehlt/quintrel.qcr");
  EXPECT_FALSE(ChangeDefaultQcRuleSet(pv, QcRuleSet::Westgard));
  ASSERT_EQ(messages.dialogs.size(), 1u);
  EXPECT_NE(messages.LastText().find("Die QC-Regeln können nicht gespeichert werden:"), std::string::npos);
  EXPECT_EQ(pv.QcChoices.OptionsFor("/k/a.mwk").ruleSet, QcRuleSet::Westgard);
}
