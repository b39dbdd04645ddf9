// Which rule set judges which chart: kept in the program's own file, read back,
// merged with what another run wrote meanwhile, and never in the chart.
#include <gtest/gtest.h>

#include <string>

#include "chart/qc_settings.h"
#include "support/scratch_dir.h"

using namespace quintrel;
using namespace quintrel::test;

TEST(QcSettings, ChoicesPerChartOverTheDefault) {
  ScratchDir dir;
  const std::string file = QcSettingsFileName(dir.Dir(), "quintrel");
  EXPECT_EQ(file, dir / "quintrel.qcr");
  QcSettings s(file);
  s.Load();  // no file yet: the defaults
  EXPECT_EQ(s.DefaultRuleSet(), QcRuleSet::Nordtest);
  EXPECT_EQ(s.OptionsFor("/k/blind.bwk"), (QcOptions{QcRuleSet::Nordtest, false}));

  s.SetChoice("/k/blind.bwk", {QcRuleSet::Nordtest, true});
  s.SetChoice("/k/mittel;1.mwk", {QcRuleSet::Westgard, false});
  s.SetDefaultRuleSet(QcRuleSet::Westgard);
  ASSERT_TRUE(s.Save());

  QcSettings back(file);
  back.Load();
  EXPECT_EQ(back.DefaultRuleSet(), QcRuleSet::Westgard);
  EXPECT_EQ(back.OptionsFor("/k/blind.bwk"), (QcOptions{QcRuleSet::Nordtest, true}));
  EXPECT_EQ(back.OptionsFor("/k/mittel;1.mwk"), (QcOptions{QcRuleSet::Westgard, false}));
  EXPECT_EQ(back.OptionsFor("/k/andere.mwk"), (QcOptions{QcRuleSet::Westgard, false}));

  // Back to the default.
  back.ClearChoice("/k/mittel;1.mwk");
  ASSERT_TRUE(back.Save());
  QcSettings again(file);
  again.Load();
  EXPECT_EQ(again.ChoiceFor("/k/mittel;1.mwk"), nullptr);
  EXPECT_EQ(again.Choices().size(), 1u);
}

TEST(QcSettings, AChangeKeepsWhatAnotherRunWroteMeanwhile) {
  ScratchDir dir;
  const std::string file = dir / "q.qcr";
  QcSettings a(file), b(file);
  a.Load();
  b.Load();
  a.SetChoice("/k/a.mwk", {QcRuleSet::Westgard, false});
  ASSERT_TRUE(a.Save());
  b.SetChoice("/k/b.bwk", {QcRuleSet::Nordtest, true});
  ASSERT_TRUE(b.Save());
  EXPECT_EQ(b.OptionsFor("/k/a.mwk").ruleSet, QcRuleSet::Westgard);
  QcSettings c(file);
  c.Load();
  EXPECT_EQ(c.Choices().size(), 2u);
  EXPECT_EQ(c.DefaultRuleSet(), QcRuleSet::Nordtest);

  // A run sees what others wrote since it started, keeping its own change not yet written.
  c.SetChoice("/k/c.mwk", {QcRuleSet::Westgard, false});
  a.SetDefaultRuleSet(QcRuleSet::Westgard);
  ASSERT_TRUE(a.Save());
  c.Refresh();
  EXPECT_EQ(c.DefaultRuleSet(), QcRuleSet::Westgard);
  EXPECT_EQ(c.Choices().size(), 3u);
  EXPECT_EQ(c.OptionsFor("/k/c.mwk").ruleSet, QcRuleSet::Westgard);
}

TEST(QcSettings, UnreadableLinesAreSkipped) {
  QcSettings s;
  s.FromText("[QC-Regeln]\r\nStandard=klinisch\r\nKarte=Westgard;2;/k/a.mwk\r\nKarte=Westgard;1\r\n"
             "Karte=westgard;0;/k/b.mwk\nKarte=Nordtest;1;/k/b.mwk\r\n");
  EXPECT_EQ(s.DefaultRuleSet(), QcRuleSet::Nordtest);
  ASSERT_EQ(s.Choices().size(), 1u);
  // The later line for the same chart wins.
  EXPECT_EQ(s.OptionsFor("/k/b.mwk"), (QcOptions{QcRuleSet::Nordtest, true}));
  EXPECT_EQ(s.ToText(), "[QC-Regeln]\r\nStandard=Nordtest\r\nKarte=Nordtest;1;/k/b.mwk\r\n");
}
