/*
 * Checks the help lookup: HelpPageFor maps a context number to a page name, empty where there is
 * none, and ShowHelpTopic and ShowHelpContents pass the help file and page to a recording viewer
 * or report through recorded messages when the file is missing or the context has no page. The
 * fixture creates the help file and sets DlgPos and LastDlgPos to 0 before each test.
 */
#include <gtest/gtest.h>

#include "core/messages.h"
#include "dialogs/help.h"
#include "support/fake_choosers.h"
#include "support/fake_messages.h"
#include "support/scratch_dir.h"

using namespace quintrel;

namespace {

struct Help : ::testing::Test {
  void SetUp() override {
    dir.Touch("quintrel.chm");
    DlgPos = 0;
    LastDlgPos = 0;
  }
  test::ScratchDir dir;
  std::string file = dir / "quintrel.chm";
  test::FakeMessages messages;
  test::FakeHelpViewer viewer;
};

} // namespace

TEST(HelpMap, ContextsToPages) {
  EXPECT_EQ(HelpPageFor(1000), "allgbed");
  EXPECT_EQ(HelpPageFor(2000), "deffilterl");
  EXPECT_EQ(HelpPageFor(3000), "vbasdat");
  EXPECT_EQ(HelpPageFor(4000), "startdir");
  EXPECT_EQ(HelpPageFor(5000), "");
  EXPECT_EQ(HelpPageFor(6000), "kontrollkarte");
  EXPECT_EQ(HelpPageFor(6010), "verlauf");
  EXPECT_EQ(HelpPageFor(kQcRulesHelpContext), "qcregeln");
  EXPECT_EQ(HelpPageFor(0), "");
  // The address is the file, "::/html/", the page name and ".htm".
  EXPECT_EQ(HelpTopicAddress("/opt/q/quintrel.chm", "startdir"), "/opt/q/quintrel.chm::/html/startdir.htm");
}

TEST_F(Help, TopicsOpenTheirPage) {
  ShowHelpTopic(file, 3000);
  ShowHelpTopic(file, 1000);
  ASSERT_EQ(viewer.calls.size(), 2u);
  EXPECT_FALSE(viewer.calls[0].contents);
  EXPECT_EQ(viewer.calls[0].helpFile, file);
  EXPECT_EQ(viewer.calls[0].pagePath, "/html/vbasdat.htm");
  EXPECT_EQ(viewer.calls[1].pagePath, "/html/allgbed.htm");
  EXPECT_TRUE(messages.dialogs.empty());
}

// A context of 0 or below opens the contents, as ShowHelpContents does.
TEST_F(Help, ContextBelowOneOpensTheContents) {
  ShowHelpTopic(file, 0);
  ShowHelpTopic(file, -7);
  ShowHelpContents(file);
  ASSERT_EQ(viewer.calls.size(), 3u);
  for (const auto& c : viewer.calls) {
    EXPECT_TRUE(c.contents);
    EXPECT_EQ(c.helpFile, file);
  }
  EXPECT_TRUE(messages.dialogs.empty());
}

TEST_F(Help, UnknownContextIsReportedAwayFromTheCallingDialog) {
  LastDlgPos = 0;
  ShowHelpTopic(file, 5000);
  ASSERT_EQ(messages.dialogs.size(), 1u);
  EXPECT_EQ(messages.LastText(), "Kein aktueller Hilfetext vorhanden!");
  EXPECT_EQ(messages.dialogs[0].kind, dkError);
  // With LastDlgPos 0 the error goes to position 4, and LastDlgPos is left at 0.
  EXPECT_EQ(messages.dialogs[0].position, 4);
  EXPECT_EQ(LastDlgPos, 0);
  EXPECT_TRUE(viewer.calls.empty());

  // Asked from a dialog shown off centre: the error goes to the centre.
  LastDlgPos = 3;
  // With LastDlgPos 3 the error is centred instead, and both globals keep their values.
  ShowHelpTopic(file, 5000);
  EXPECT_EQ(messages.dialogs[1].position, 0);
  EXPECT_EQ(LastDlgPos, 3);
  EXPECT_EQ(DlgPos, 0);
}

TEST_F(Help, MissingFileIsTheOnlyMessage) {
  const std::string missing = dir / "fehlt.chm";
  // Every context, including the contents and the unknown 5000, gets only the missing-file
  // message, with a beep before it, and the viewer is never called.
  for (int context : {0, 1000, 3000, 5000}) {
    messages.Clear();
    LastDlgPos = 0;
    ShowHelpTopic(missing, context);
    ASSERT_EQ(messages.dialogs.size(), 1u) << context;
    EXPECT_EQ(messages.LastText(), "Hilfe-Datei nicht vorhanden!");
    EXPECT_TRUE(messages.dialogs[0].beepBefore);
    EXPECT_EQ(messages.beeps, 2);
    EXPECT_EQ(messages.dialogs[0].position, 4);
    EXPECT_EQ(LastDlgPos, 0);
  }
  EXPECT_FALSE(HelpFileOK(""));
  EXPECT_TRUE(HelpFileOK(file));
  EXPECT_TRUE(viewer.calls.empty());
}
