/*
 * Tests the log-on and the commands built on it. LogOnModel fills its name list from the
 * [PERSONEN] section of a base-data file and counts password tries. LogOn shows the installed
 * LogOnPort window. ConnectBaseData links a chosen directory's base data, and ChangeUser logs on
 * anew. WriteBaseData builds the input files. ScriptedLogOn stands in for the window by
 * registering itself through SetLogOnPort for its lifetime. The two child actions run in a
 * separate process and hold the base data exclusively while the test reads it. FakeMessages and
 * the fake choosers record the dialogs, so the tests assert on what the user would see.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/logon.h"
#include "core/cp1252.h"
#include "core/file_objects.h"
#include "core/locks.h"
#include "core/messages.h"
#include "core/paths.h"
#include "filter/editor_model.h"
#include "filter/filter_def.h"
#include "support/chart_fixture.h"
#include "support/child_process.h"
#include "support/fake_choosers.h"
#include "support/fake_messages.h"
#include "support/platform_paths.h"
#include "support/scratch_dir.h"

using namespace quintrel;
namespace fs = std::filesystem;
using test::FakeMessages;
using test::ScratchDir;

namespace {

// An encoded base-data file with the given [PERSONEN] lines (UTF-8 in the test).
std::string WriteBaseData(const ScratchDir& dir, const std::vector<std::string>& persons) {
  // The person lines go between [PERSONEN] and [GERAETE]. In these tests the first character of a
  // person line is the rights level, the next ten are the password and the rest is the name, for
  // example "1MESSEN    " followed by a name.
  std::vector<std::string> lines = {"ORV Basisdaten", "[FIRMA]", "Testlabor", "[PERSONEN]"};
  // Ansi converts the test's UTF-8 text to the file encoding before writing, so the model later
  // reads the same bytes a real file would hold.
  for (const std::string& p : persons) lines.push_back(Ansi(p));
  lines.push_back("[GERAETE]");
  lines.push_back("ICP");
  // The file is always named orvbasis.dat, so a second call in the same directory overwrites the
  // first.
  const std::string path = dir.File("orvbasis.dat");
  test::WriteEncodedLines(path, lines);
  return path;
}

// Names is kept in the single-byte encoding; converting back to UTF-8 lets the tests compare
// against plain literals.
std::vector<std::string> Utf8Names(const LogOnModel& m) {
  std::vector<std::string> out;
  for (const std::string& n : m.Names) out.push_back(Utf8(n));
  return out;
}

// Another run's log-on: holds the base data args[0] exclusively, as their read
// does, says so with the file args[1] and lets go after args[2] milliseconds.
QUINTREL_CHILD_ACTION(HoldBaseDataFor) {
  TTxtRFile r;
  // The exclusive share mode is what blocks the parent's read. If the open fails, the child exits
  // with 1 before signalling, so the parent's wait on the signal file fails instead of reading.
  r.Open(args.at(0), kShareExclusive);
  if (r.Failed) return 1;
  // The signal is given only after the file is held, so the parent's read is certain to start
  // while the file is blocked.
  test::Signal(args.at(1));
  // The test passes 300, and it expects Fill to wait this hold out and still read the names.
  platform::SleepMs(std::stoi(args.at(2)));
  r.Close();
  return 0;
}

// Another program that holds the base data args[0] until the file args[2] appears.
QUINTREL_CHILD_ACTION(HoldBaseDataUntil) {
  TTxtRFile r;
  r.Open(args.at(0), kShareExclusive);
  if (r.Failed) return 1;
  test::Signal(args.at(1));
  // The parent signals only after Fill has returned, so Fill has to give up while the file is
  // still held.
  test::AwaitSignal(args.at(2));
  r.Close();
  return 0;
}

// Plays the user in the log-on window: picks a name and types passwords in turn.
class ScriptedLogOn : public LogOnPort {
public:
  // The constructor installs this object as the log-on window and keeps the port it replaced. The
  // destructor puts that port back, so ScriptedLogOn objects in nested scopes restore each other
  // in reverse order.
  ScriptedLogOn() : previous(SetLogOnPort(this)) {}
  ~ScriptedLogOn() override { SetLogOnPort(previous); }
  // The passwords go through PasswordFieldText first, as the real field would turn them. Accepted
  // ends with true. Closed, which the model returns on its eighth wrong try, ends with false.
  // Refused moves on to the next password.
  bool ShowLogOn(LogOnModel& model) override {
    ++shown;
    model.Select(pick);
    for (const std::string& p : passwords) {
      switch (model.TryPassword(LogOnModel::PasswordFieldText(p))) {
        case PasswordResult::Accepted: return true;
        case PasswordResult::Closed: return false;
        case PasswordResult::Refused: break;
      }
    }
    return false;  // the window closed without OK
  }
  // pick is an index into the model's Names. An empty passwords list makes the window close
  // without any attempt.
  int pick = 0;
  std::vector<std::string> passwords;
  int shown = 0;
  LogOnPort* previous;
};

} // namespace

// Neither file user has rights level 0, so the built-in user is appended last. PersonCount counts
// only the two users from the file, and Selected and Tries start at 0.
TEST(LogOn, RestrictedUsersOnlyGetTheBuiltInUserLast) {
  ScratchDir dir;
  LogOnModel m;
  m.Fill(WriteBaseData(dir, {"1MESSEN    Tom Schulz", "2          Lea Wagner"}));
  EXPECT_EQ(Utf8Names(m), (std::vector<std::string>{"Tom Schulz", "Lea Wagner", "Qualitätssicherungs-Beauftragter"}));
  EXPECT_EQ(m.PersonCount, 2);
  EXPECT_EQ(m.Selected, 0);
  EXPECT_EQ(m.Tries, 0);
  EXPECT_EQ(m.Persons.back(), BuiltInUserLine());
}

// A user with rights level 0 in the file means no built-in user is appended. The blank line is
// skipped and does not count in PersonCount.
TEST(LogOn, AFullRightsUserMeansExactlyTheFileUsers) {
  ScratchDir dir;
  LogOnModel m;
  m.Fill(WriteBaseData(dir, {"1MESSEN    Tom Schulz", "0LABOR     Dr. Anna Berger", "", "2PRAKTIKUM Lea Wagner"}));
  EXPECT_EQ(Utf8Names(m), (std::vector<std::string>{"Tom Schulz", "Dr. Anna Berger", "Lea Wagner"}))
      << "a blank line is no user";
  EXPECT_EQ(m.PersonCount, 2);
  EXPECT_EQ(m.Selected, 0);
}

TEST(LogOn, WithoutUsableBaseDataOnlyTheBuiltInUser) {
  ScratchDir dir;
  test::WriteEncodedLines(dir.File("ohne.dat"), {"ORV Basisdaten", "[FIRMA]", "Testlabor", "[GERAETE]", "ICP"});
  // The three inputs are an empty name, a file in a missing directory and a file without
  // [PERSONEN]. Unlike a held file, none of them shows a message.
  for (const std::string& file : {std::string(), dir.File("fehlt/orvbasis.dat"), dir.File("ohne.dat")}) {
    SCOPED_TRACE(file);
    // Each input gets its own FakeMessages, so the dialog check covers only that input.
    FakeMessages messages;
    LogOnModel m;
    m.Fill(file);
    EXPECT_EQ(Utf8Names(m), std::vector<std::string>{"Qualitätssicherungs-Beauftragter"});
    EXPECT_EQ(m.PersonCount, 0);
    EXPECT_TRUE(messages.dialogs.empty());
  }
}

TEST(LogOn, BaseDataHeldForAnotherLogOnAreWaitedFor) {
  ScratchDir dir, signals;
  const std::string base = WriteBaseData(dir, {"0LABOR     Dr. Anna Berger"});
  {
    SCOPED_TRACE("held for the moment of another run's read");
    test::ChildProcess other;
    ASSERT_TRUE(other.StartAction("HoldBaseDataFor", {base, signals.File("kurz"), "300"}));
    ASSERT_TRUE(test::AwaitSignal(signals.File("kurz")));
    FakeMessages messages;
    LogOnModel m;
    m.Fill(base);
    EXPECT_EQ(Utf8Names(m), std::vector<std::string>{"Dr. Anna Berger"});
    EXPECT_TRUE(messages.dialogs.empty()) << messages.LastText();
    EXPECT_EQ(other.Wait(), 0);
  }
  {
    SCOPED_TRACE("held on by another program");
    test::ChildProcess other;
    ASSERT_TRUE(other.StartAction("HoldBaseDataUntil", {base, signals.File("lang"), signals.File("los")}));
    ASSERT_TRUE(test::AwaitSignal(signals.File("lang")));
    FakeMessages messages;
    LogOnModel m;
    m.Fill(base);
    // Fill has already returned, so this release comes after the failed read. The child is then
    // waited for, so it is gone before the results are checked.
    test::Signal(signals.File("los"));
    EXPECT_EQ(other.Wait(), 0);
    EXPECT_EQ(Utf8Names(m), std::vector<std::string>{"Qualitätssicherungs-Beauftragter"});
    ASSERT_EQ(messages.dialogs.size(), 1u);
    EXPECT_EQ(messages.dialogs[0].text, base + Ansi(": Datei kann nicht geöffnet werden!"));
  }
}

// A fresh model per case keeps Tries from adding up over the cases. In the table, the lower-case
// stored password matches typed input in either case, a trailing blank is refused, a stored
// leading blank accepts "abc" but not " ABC", and a blank field accepts only empty input. Each
// refusal shows exactly one dialog.
TEST(LogOn, PasswordRules) {
  ScratchDir dir;
  const std::string base =
      WriteBaseData(dir, {"0geheim    Klein Geschrieben", "1 ABC      Mit Blank", "2          Ohne Passwort"});
  struct Case {
    int user;
    std::string typed;  // as the user types it; the field turns it into capitals
    bool accepted;
  } cases[] = {
      {0, "geheim", true}, {0, "GEHEIM", true}, {0, "GEHEI", false}, {0, "GEHEIM ", false},
      {1, "abc", true},    {1, " ABC", false},  {2, "", true},       {2, "X", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.user) + " '" + c.typed + "'");
    FakeMessages messages;
    LogOnModel m;
    m.Fill(base);
    m.Select(c.user);
    const PasswordResult r = m.TryPassword(LogOnModel::PasswordFieldText(c.typed));
    EXPECT_EQ(r, c.accepted ? PasswordResult::Accepted : PasswordResult::Refused);
    EXPECT_EQ(messages.dialogs.size(), c.accepted ? 0u : 1u);
  }
}

TEST(LogOn, PasswordFieldTakesTenCapitals) {
  // Input is cut to ten characters and put in capitals. The second case shows umlauts being
  // capitalized in the file encoding while ß stays as it is.
  EXPECT_EQ(LogOnModel::PasswordFieldText("abcdefghijkl"), "ABCDEFGHIJ");
  EXPECT_EQ(LogOnModel::PasswordFieldText(Ansi("wäßrig")), Ansi("WÄßRIG"));
}

TEST(LogOn, EightWrongPasswordsCloseTheWindow) {
  ScratchDir dir;
  FakeMessages messages;
  LogOnModel m;
  m.Fill(WriteBaseData(dir, {"0LABOR     Dr. Anna Berger"}));
  // No user is selected, so the tries go against entry 0. Tries 1 to 7 are refused and the eighth
  // closes the window, with one dialog per try.
  for (int i = 1; i <= 7; ++i) EXPECT_EQ(m.TryPassword("FALSCH"), PasswordResult::Refused) << i;
  EXPECT_EQ(m.TryPassword("FALSCH"), PasswordResult::Closed);
  EXPECT_EQ(m.Tries, 8);
  ASSERT_EQ(messages.dialogs.size(), 8u);
  // Every message tells how many tries are left.
  const char* const left[] = {"Noch 7 Versuche.", "Noch 6 Versuche.", "Noch 5 Versuche.", "Noch 4 Versuche.",
                              "Noch 3 Versuche.", "Noch 2 Versuche.", "Noch 1 Versuch.",
                              "Kein Versuch mehr: Das Programm wird beendet."};
  // After try n, 8 − n tries are left: seven after the first, the singular form after the seventh
  // and the closing text after the eighth. Every dialog is an error at position 4 with a beep.
  for (std::size_t i = 0; i < messages.dialogs.size(); ++i) {
    const auto& d = messages.dialogs[i];
    EXPECT_EQ(Utf8(d.text), std::string("Ungültiges Passwort!\r\r") + left[i]) << i;
    EXPECT_EQ(d.kind, dkError);
    EXPECT_EQ(d.position, 4);
    EXPECT_TRUE(d.beepBefore);
  }
}

TEST(LogOn, SevenWrongThenRightLogsOn) {
  ScratchDir dir;
  FakeMessages messages;
  ProgramValues pv;
  pv.BaseDataFile = WriteBaseData(dir, {"1MESSEN    Tom Schulz", "0LABOR     Dr. Anna Berger"});
  ScriptedLogOn window;
  window.pick = 1;
  // Pick 1 is the second file user. Seven refusals give seven dialogs, and the eighth password is
  // accepted.
  window.passwords = std::vector<std::string>(7, "falsch");
  window.passwords.push_back("labor");
  EXPECT_TRUE(LogOn(pv));
  EXPECT_EQ(messages.dialogs.size(), 7u);
  // UserName carries one leading blank, and UserLabel puts two more blanks in front of that.
  EXPECT_EQ(pv.UserName, " Dr. Anna Berger");
  EXPECT_EQ(pv.UserRights, 0);
  EXPECT_EQ(UserLabel(pv), "   Dr. Anna Berger");
}

TEST(LogOn, RightsLevelAndNamesOfTheLoggedOnUser) {
  ScratchDir dir;
  FakeMessages messages;
  ProgramValues pv;
  // The file has no rights-0 user, so pick 2 is the built-in user. It logs on with "KWDR", gets
  // rights 0 and keeps a shortened name instead of the full one shown in the list. The same pv is
  // reused, so each case overwrites the last one's user.
  pv.BaseDataFile = WriteBaseData(dir, {"1MESSEN    Tom Schulz", "2PRAKTIKUM Lea Wagner"});
  struct Case {
    int pick;
    std::string password, name;
    int rights;
  } cases[] = {
      {0, "MESSEN", " Tom Schulz", 1},
      {1, "PRAKTIKUM", " Lea Wagner", 2},
      {2, "KWDR", " Qualitätssicherungs-B.", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedLogOn window;
    window.pick = c.pick;
    window.passwords = {c.password};
    EXPECT_TRUE(LogOn(pv));
    EXPECT_EQ(Utf8(pv.UserName), c.name);
    EXPECT_EQ(pv.UserRights, c.rights);
  }
  EXPECT_TRUE(messages.dialogs.empty());
}

TEST(LogOn, WithoutWindowOrAfterCancelTheLogOnFails) {
  ProgramValues pv;
  // With no port installed, LogOn fails without showing anything.
  EXPECT_FALSE(LogOn(pv));  // no window installed
  ScriptedLogOn window;     // closes without any attempt
  EXPECT_FALSE(LogOn(pv));
  EXPECT_EQ(window.shown, 1);
  EXPECT_TRUE(pv.UserName.empty());
}

TEST(LogOn, FindNameIgnoresCaseAndBlanks) {
  ScratchDir dir;
  LogOnModel m;
  // The first name is stored with trailing blanks. FindName still matches it from lower-case
  // input, trims blanks on the searched name as well and returns -1 when nothing matches.
  m.Fill(WriteBaseData(dir, {"1MESSEN    Tom Schulz   ", "0LABOR     Dr. Anna Berger"}));
  EXPECT_EQ(m.FindName("tom schulz"), 0);
  EXPECT_EQ(m.FindName(" Dr. Anna Berger "), 1);
  EXPECT_EQ(m.FindName("Niemand"), -1);
}

TEST(ConnectBaseData, ADirectoryWithBaseDataIsLinked) {
  ScratchDir dir;
  FakeMessages messages;
  test::FakeDirChooser chooser;
  // The directory name holds a blank, and the chooser hands it back with a trailing separator.
  // ConnectBaseData must still derive the right file name from it.
  const std::string data = dir.File("ORV Daten");
  const std::string base = test::Native(data + "/orvbasis.dat");
  fs::create_directories(data);
  test::WriteRaw(base, "x\r\n");
  ProgramValues pv;
  pv.ProgDir = dir.Dir();
  pv.LinkFile = "quintrel.fil";
  chooser.Pick(data + kPathSep);
  ConnectBaseData(pv);
  ASSERT_EQ(chooser.requests.size(), 1u);
  EXPECT_EQ(Utf8(chooser.requests[0].caption), "Verbindung zu Basisdaten: Verzeichnisauswahl");
  // The directory dialog opens with help context 3000 and without restriction.
  EXPECT_EQ(chooser.requests[0].helpContext, 3000);
  EXPECT_FALSE(chooser.requests[0].restricted);
  // Kept and linked by the platform's rules (on Windows in lower case).
  EXPECT_EQ(pv.BaseDataFile, test::Named(base));
  // The link file lies in ProgDir under LinkFile and holds the base-data path followed by CRLF.
  EXPECT_EQ(test::ReadRaw(dir.File("quintrel.fil")), test::Named(base) + "\r\n");
  EXPECT_TRUE(messages.dialogs.empty());

  // The next dialog starts in the connected directory.
  chooser.Cancel();
  // The cancelled dialog leaves BaseDataFile as it was, but its start directory shows that the
  // connected directory was remembered.
  ConnectBaseData(pv);
  ASSERT_EQ(chooser.requests.size(), 2u);
  EXPECT_EQ(chooser.requests[1].startDir, test::DialogCase(data));
  EXPECT_EQ(pv.BaseDataFile, test::Named(base));
}

TEST(ConnectBaseData, ADirectoryWithoutBaseDataChangesNothing) {
  ScratchDir dir;
  FakeMessages messages;
  test::FakeDirChooser chooser;
  fs::create_directories(dir.File("leer"));
  ProgramValues pv;
  pv.ProgDir = dir.Dir();
  pv.LinkFile = "quintrel.fil";
  // This earlier value must survive, because the chosen directory holds no orvbasis.dat.
  pv.BaseDataFile = test::Native("/alt/orvbasis.dat");
  chooser.Pick(dir.File("leer"));
  ConnectBaseData(pv);
  EXPECT_EQ(pv.BaseDataFile, test::Native("/alt/orvbasis.dat"));
  EXPECT_FALSE(test::Exists(dir.File("quintrel.fil")));
  ASSERT_EQ(messages.dialogs.size(), 1u);
  // The single message names the chosen directory. No link file is written.
  EXPECT_EQ(messages.LastText(),
            "Basisdatei im ausgewählten Verzeichnis\r" + test::Named(dir.File("leer")) + "\rnicht vorhanden!");
}

TEST(ChangeUser, KeptFilterChangesStopTheUserChange) {
  FakeMessages messages;
  ScriptedLogOn window;
  ProgramValues pv;
  FilterDef filter;
  EditorModel form;
  NewFilter(filter, form);
  form.EFiBez = "geändert";
  // No answers the question about discarding the changes. ChangeUser then keeps the edit and never
  // shows the log-on window.
  messages.Answer(mrNo);
  EXPECT_EQ(ChangeUser(pv, filter, form), ChangeUserResult::Kept);
  EXPECT_EQ(window.shown, 0);
  EXPECT_EQ(form.EFiBez, "geändert");
}

TEST(ChangeUser, AFailedLogOnReleasesEverything) {
  ScratchDir dir;
  FakeMessages messages;
  ScriptedLogOn window;
  // Eight wrong passwords reach the model's Closed result, so the log-on fails.
  window.passwords = std::vector<std::string>(8, "FALSCH");
  ProgramValues pv;
  StartOptions options;
  options.programFile = dir.File("quintrel");
  options.setCurrentDir = false;
  // StartMainValues and SetUpFirstPaintValues create the temp file name and PrnManager that a
  // failed log-on has to release.
  ASSERT_TRUE(StartMainValues(pv, "", options));
  SetUpFirstPaintValues(pv);
  // The temp file is written so that its deletion can be observed.
  test::WriteRaw(pv.TempFile, "x\r\n");

  FilterDef filter;
  EditorModel form;
  NewFilter(filter, form);
  filter.FileName = dir.File("wasser.xfl");
  // SetLock creates a lock file next to the filter, and the Ended result must remove it.
  ASSERT_TRUE(SetLock(filter.FileName));
  ASSERT_TRUE(test::Exists(Utf8(LockFileName(filter.FileName))));

  EXPECT_EQ(ChangeUser(pv, filter, form), ChangeUserResult::Ended);
  EXPECT_FALSE(test::Exists(pv.TempFile));
  EXPECT_FALSE(test::Exists(Utf8(LockFileName(filter.FileName))));
  EXPECT_FALSE(pv.PrnManager);
  EXPECT_EQ(messages.dialogs.size(), 8u);
}

TEST(ChangeUser, DiscardedChangesThenANewUser) {
  ScratchDir dir;
  FakeMessages messages;
  ScriptedLogOn window;
  // No base data is set, so only the built-in user is listed and its password logs on.
  window.passwords = {"KWDR"};
  ProgramValues pv;
  FilterDef filter;
  EditorModel form;
  NewFilter(filter, form);
  form.EFiBez = "geändert";
  // Yes discards the changes. A new filter then replaces the form, so the title is empty and
  // Modified is false.
  messages.Answer(mrYes);
  EXPECT_EQ(ChangeUser(pv, filter, form), ChangeUserResult::LoggedOn);
  EXPECT_EQ(form.EFiBez, "") << "a new filter replaces the discarded changes";
  EXPECT_FALSE(filter.Modified);
  EXPECT_EQ(pv.UserRights, 0);
}
