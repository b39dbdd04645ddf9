// quintrel-batch as a new user meets it at a terminal: run on a pseudo-terminal,
// the password asked without echo, and messages that say what was checked where.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/platform.h"
#include "support/batch_tool.h"
#include "support/demo_workspace.h"
#include "support/pty_session.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;
using quintrel::test::Args;
using quintrel::test::Count;
using quintrel::test::PtySession;
using quintrel::test::operator+;

namespace {

// Whether text holds part, where paths may come back with the platform's separator
// and, on a case-insensitive platform, in lower case.
bool Holds(const std::string& text, const std::string& part) {
  // Both sides are normalised in the same way, so a path given with '/' matches one printed with
  // '\\'. On a case-insensitive platform "C:\\Demo" and "c:/demo" both become "c:/demo".
  auto norm = [](std::string s) {
    for (char& c : s) {
      if (c == '\\') c = '/';
      if (quintrel::platform::kCaseInsensitiveNames && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
  };
  return norm(text).find(norm(part)) != std::string::npos;
}

class BatchTerminal : public ::testing::Test {
protected:
  void SetUp() override {
    bin = QUINTREL_BATCH_EXE;
    ASSERT_TRUE(fs::exists(bin)) << bin << " is not built";
    home = scratch.File("demo");
    quintrel::test::PrepareDemoWorkspace(QUINTREL_DEMO_DIR, home, bin);
  }

  // The filter path is relative to the workspace. The export and --home are fixed, so a test
  // changes only which file stands where the filter belongs.
  Args TransferArgs(const std::string& filter = "/filter/wasser.xfl") const {
    return {"transfer", "--filter", home + filter, "--export", home + "/export/labor_2024-03.csv", "--home", home};
  }

  quintrel::test::ScratchDir scratch;
  std::string bin, home;
};

TEST_F(BatchTerminal, PasswordAskedForTheUserWithoutEcho) {
  if (!quintrel::test::PtyAvailable()) GTEST_SKIP() << "no pseudo-terminal on this platform";
  const struct {
    Args more;
    std::string user, typed;
    int rc;
  } cases[] = {
      {{}, "Dr. Anna Berger", "LaBoR", 0},  // the field takes capitals, as the window's does
      {{"--user", "Tom Schulz"}, "Tom Schulz", "MESSEN", 0},
      {{}, "Dr. Anna Berger", "GEHEIMNIS", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    PtySession t;
    // Each case starts its own session, so a prompt or an echo from one case cannot satisfy the
    // next.
    ASSERT_TRUE(t.Start(bin, TransferArgs() + c.more));
    ASSERT_TRUE(t.WaitFor("Passwort für " + c.user + ": ")) << t.Screen();
    t.Type(c.typed + "\n");
    EXPECT_EQ(t.Finish(), c.rc) << t.Screen();
    // The typed password must not appear anywhere on the screen, which shows the prompt reads
    // without echo.
    EXPECT_EQ(t.Screen().find(c.typed), std::string::npos) << "echoed: " << t.Screen();
    if (c.rc == 0) {
      EXPECT_NE(t.Screen().find(" Export-Datei: "), std::string::npos) << t.Screen();
    } else {
      // The wrong password names the user checked, where the password came from and --user.
      EXPECT_NE(t.Screen().find("Ungültiges Passwort!"), std::string::npos) << t.Screen();
      EXPECT_NE(t.Screen().find("Geprüft wurde das Passwort von \"Dr. Anna Berger\" (erster Benutzer der Liste)"),
                std::string::npos) << t.Screen();
      EXPECT_NE(t.Screen().find("am Terminal eingegeben"), std::string::npos) << t.Screen();
      EXPECT_NE(t.Screen().find("--user NAME"), std::string::npos) << t.Screen();
    }
  }
}

TEST_F(BatchTerminal, WrongPasswordFromAPipeSaysItCameFromStandardInput) {
  // With standard input as a pipe, the password is the first line read from it, and no prompt is
  // printed.
  const auto r = quintrel::test::RunTool(bin, TransferArgs() + Args{"--user", "Lea Wagner"}, "LABOR\n", scratch);
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.err.find("Geprüft wurde das Passwort von \"Lea Wagner\" (--user)"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("als erste Zeile von der Standardeingabe gelesen"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Passwort für"), std::string::npos) << "no prompt without a terminal";
}

TEST_F(BatchTerminal, AFileThatIsNoFilterIsNamedSo) {
  // An export file, an empty file and a chart given where the filter belongs.
  quintrel::test::WriteRaw(home + "/leer.xfl", "");
  for (const char* notFilter : {"/export/labor_2024-03.csv", "/leer.xfl", "/karten/nitrat.mwk"}) {
    const auto r = quintrel::test::RunTool(bin, TransferArgs(notFilter), "LABOR\n", scratch);
    EXPECT_EQ(r.rc, 1) << notFilter;
    // Holds is used because the tool may print the workspace path with the platform's separator or
    // case.
    EXPECT_TRUE(Holds(r.err, home + notFilter + " ist keine Filterdatei")) << r.err;
    // The file must be refused as a whole; a message about a duplicate entry would mean it had
    // been parsed as a filter.
    EXPECT_EQ(r.err.find("Doppelter Eintrag"), std::string::npos) << r.err;
  }
}

TEST_F(BatchTerminal, UndoAndUnlockNameWhereTheyLooked) {
  const auto withHome = quintrel::test::RunTool(bin, {"undo", "--home", home}, "", scratch);
  EXPECT_EQ(withHome.rc, 1);
  EXPECT_TRUE(Holds(withHome.err, "Gesucht im Journal " + home + "/journal.")) << withHome.err;
  // Without --home, undo looks in the folder that holds the executable and points the user to
  // --home.
  const auto without = quintrel::test::RunTool(bin, {"undo"}, "", scratch);
  const std::string own = fs::path(bin).parent_path().string();
  EXPECT_TRUE(Holds(without.err, "Gesucht im Journal " + own)) << without.err;
  EXPECT_NE(without.err.find("--home VERZEICHNIS"), std::string::npos) << without.err;

  // Writes the lock file beside nitrat.mwk, the same form of file that makes the watcher treat a
  // chart as locked, so unlock finds the chart held by no running program.
  quintrel::test::WriteRaw(home + "/karten/nitrat.\xC2\xA7mw", "Locked\r\n");
  const auto unlock = quintrel::test::RunTool(bin, {"unlock", home + "/karten/nitrat.mwk", "--home", home}, "", scratch);
  EXPECT_TRUE(Holds(unlock.err, "Kein laufendes Programm hält sie (gesucht in " + home + "/laeufe).")) << unlock.err;
}

} // namespace
