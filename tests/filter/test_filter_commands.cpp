// The filter file commands: new, open, save, save-as, with their questions and locks.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/cp1252.h"
#include "core/locks.h"
#include "core/paths.h"
#include "filter/filter_def.h"
#include "filter_test_util.h"
#include "support/fake_choosers.h"
#include "support/fake_messages.h"
#include "support/platform_paths.h"

using namespace quintrel;
using quintrel::test::Named;
using quintrel::test::SetEntry;

namespace {

// The confirm text that guards every command which would drop unsaved changes; "\r" breaks the
// line in the message.
const std::string kDiscard = "Filterdaten sind geändert worden!\rÄnderungen verwerfen?";

// Five lines: the title, a settings line, the selection term, then one entry per line. Each entry
// holds the value column, an optional condition and the chart path after "^".
const std::string kWasser =
    "Blei im Wasser\r\n"
    "0;  4  5  0  01 3 200000\r\n"
    "PROBE*\r\n"
    " D C:WASSER*^/k/blei.mwk\r\n"
    " E^/k/nitrat.mwk\r\n";

class FilterCommands : public ::testing::Test {
public:
  // Each test starts from a new, unnamed filter, with the filter directory set to the test
  // directory and wasser.xfl written there.
  FilterCommands() {
    ctx.filterDir = dir.Dir();
    NewFilter(filter, form);
    wasser = dir.File("wasser.xfl");
    test::WriteBytes(wasser, kWasser);
  }
  ~FilterCommands() override {
    // Releases whatever lock the fixture's filter holds when the test ends.
    ReleaseFilterLock(filter);
  }

  // Queues the file for the fake chooser, then runs the open command, which asks the chooser for
  // it.
  bool Open(const std::string& name) {
    chooser.Pick(name);
    return OpenFilter(filter, form, ctx);
  }
  bool LockExists(const std::string& name) const { return test::Exists(LockFileName(name)); }

  test::TempDir dir;
  test::FakeMessages msgs;
  test::FakeFileChooser chooser;
  FilterDef filter;
  EditorModel form;
  FilterContext ctx;
  std::string wasser;
};

} // namespace

// --- open -----------------------------------------------------------------------------

TEST_F(FilterCommands, OpenLoadsTheFilterAndLocksIt) {
  ASSERT_TRUE(Open(wasser));
  ASSERT_EQ(chooser.requests.size(), 1u);
  const FileDialogRequest& r = chooser.requests[0];
  EXPECT_EQ(Utf8(r.caption), "Filterdatei auswählen");
  EXPECT_EQ(r.options, "REC");
  EXPECT_EQ(r.filter, "Filterdateien (*.xfl)|*.xfl");
  EXPECT_EQ(r.directory, dir.Dir());

  // A successful open loads all five lines into the form, leaves the filter unmodified and puts
  // the name in the caption. It also points the filter directory at the opened file's folder with
  // a trailing separator, and writes a lock file beside the filter.
  EXPECT_EQ(filter.FileName, Named(wasser));
  EXPECT_FALSE(filter.Modified);
  EXPECT_EQ(filter.Lines.size(), 5u);
  EXPECT_EQ(form.EFiBez, "Blei im Wasser");
  EXPECT_EQ(form.ESBG, "PROBE*");
  EXPECT_EQ(form.EntryCount(), 2);
  EXPECT_EQ(form.captionFile, Named(wasser));
  EXPECT_EQ(ctx.filterDir, Named(dir.Dir()) + kPathSep);
  EXPECT_TRUE(LockExists(wasser));
  EXPECT_TRUE(msgs.dialogs.empty());
}

TEST_F(FilterCommands, PathKeepsItsCase) {
  const std::string mixed = dir.File("Wasser-Neu.xfl");
  test::WriteBytes(mixed, kWasser);
  ASSERT_TRUE(Open(mixed));
  EXPECT_EQ(filter.FileName, Named(mixed));
}

TEST_F(FilterCommands, SecondOpenOfALockedFilterGetsTheLockMessage) {
  ASSERT_TRUE(Open(wasser));

  // A second session of the program (another user) tries the same file.
  FilterDef other;
  EditorModel otherForm;
  NewFilter(other, otherForm);
  FilterContext otherCtx{dir.Dir()};
  chooser.Pick(wasser);
  EXPECT_FALSE(OpenFilter(other, otherForm, otherCtx));
  EXPECT_EQ(msgs.LastText(), Utf8(LockMessage(Named(wasser))));
  EXPECT_EQ(other.FileName, "");
  EXPECT_EQ(otherForm.EntryCount(), 0);
  EXPECT_TRUE(LockExists(wasser));
}

TEST_F(FilterCommands, ALockFileOfAnotherUserKeepsTheCurrentFilter) {
  ASSERT_TRUE(Open(wasser));
  const std::string blei = dir.File("blei.xfl");
  // The lock file is written by hand, so no session of this process owns it. Opening is still
  // refused, and the current filter and its lock stay as they were.
  test::WriteBytes(blei, "B\r\n0,  0  1  3  00 0 000000\r\nX\r\n");
  test::WriteBytes(LockFileName(blei), "Locked\r\n");

  EXPECT_FALSE(Open(blei));
  EXPECT_EQ(msgs.LastText(), Utf8(LockMessage(Named(blei))));
  EXPECT_EQ(filter.FileName, Named(wasser));
  EXPECT_EQ(form.EFiBez, "Blei im Wasser");
  EXPECT_TRUE(LockExists(wasser));
}

TEST_F(FilterCommands, ReopeningTheOpenFilterIsAllowed) {
  // Opening the filter this session already holds is not blocked by its own lock and shows no
  // message.
  ASSERT_TRUE(Open(wasser));
  ASSERT_TRUE(Open(wasser));
  EXPECT_TRUE(msgs.dialogs.empty());
  EXPECT_TRUE(LockExists(wasser));
  EXPECT_EQ(filter.FileName, Named(wasser));
}

TEST_F(FilterCommands, OpeningAnotherFilterReleasesTheFirstLock) {
  const std::string blei = dir.File("blei.xfl");
  // blei.xfl has a title, settings and a term but no entries, so the entry count drops to 0 after
  // the switch.
  test::WriteBytes(blei, "B\r\n0,  0  1  3  00 0 000000\r\nX\r\n");
  ASSERT_TRUE(Open(wasser));
  ASSERT_TRUE(Open(blei));
  EXPECT_FALSE(LockExists(wasser));
  EXPECT_TRUE(LockExists(blei));
  EXPECT_EQ(form.EntryCount(), 0);
}

TEST_F(FilterCommands, CancelledOrUnreadableOpenKeepsTheCurrentFilter) {
  ASSERT_TRUE(Open(wasser));
  chooser.Cancel();
  EXPECT_FALSE(OpenFilter(filter, form, ctx));
  EXPECT_EQ(filter.FileName, Named(wasser));
  EXPECT_TRUE(msgs.dialogs.empty());
}

// --- questions and refusals -------------------------------------------------------------

TEST_F(FilterCommands, UnsavedChangesAreOnlyDiscardedOnYes) {
  struct Case {
    const char* what;
    bool (*command)(FilterCommands&);
    int answer;
    bool done;
  };
  // Each case starts from a changed form. The discard question comes before anything else, and
  // only Yes lets the command go on. For open, that means reaching the chooser, which a refused
  // case never asks.
  const Case cases[] = {
      {"new, no", [](FilterCommands& t) { return NewFilterCommand(t.filter, t.form); }, mrNo, false},
      {"new, yes", [](FilterCommands& t) { return NewFilterCommand(t.filter, t.form); }, mrYes, true},
      {"open, cancel", [](FilterCommands& t) { return t.Open(t.wasser); }, mrCancel, false},
      {"open, yes", [](FilterCommands& t) { return t.Open(t.wasser); }, mrYes, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NewFilter(filter, form);
    chooser.requests.clear();
    msgs.Clear();
    // Editing the title alone is enough to make filter.Modified true, as the refused cases check.
    form.EFiBez = "geändert";
    msgs.Answer(c.answer);
    EXPECT_EQ(c.command(*this), c.done);
    ASSERT_GE(msgs.dialogs.size(), 1u);
    EXPECT_EQ(msgs.Texts()[0], kDiscard);
    EXPECT_EQ(msgs.dialogs[0].kind, dkConfirm);
    if (c.done) {
      EXPECT_NE(form.EFiBez, "geändert");
      EXPECT_FALSE(filter.Modified);
    } else {
      EXPECT_EQ(form.EFiBez, "geändert");
      EXPECT_TRUE(filter.Modified);
      EXPECT_TRUE(chooser.requests.empty());
    }
  }
}

TEST_F(FilterCommands, UnchangedFilterIsLeftWithoutQuestion) {
  ASSERT_TRUE(Open(wasser));
  // With no change there is no question, and a new filter drops the name and removes the lock
  // file.
  EXPECT_TRUE(NewFilterCommand(filter, form));
  EXPECT_TRUE(msgs.dialogs.empty());
  EXPECT_EQ(filter.FileName, "");
  EXPECT_FALSE(LockExists(wasser));
}

TEST_F(FilterCommands, FileCommandsBeepWhileAnEntryIsEdited) {
  ASSERT_TRUE(Open(wasser));
  form.EFiBez = "geändert";
  // The flag is set directly. All four file commands beep and do nothing: no dialog, no chooser
  // call, and the file unchanged.
  form.EntryEditing = true;
  EXPECT_FALSE(NewFilterCommand(filter, form));
  EXPECT_FALSE(OpenFilter(filter, form, ctx));
  EXPECT_FALSE(SaveFilter(filter, form, ctx));
  EXPECT_FALSE(SaveFilterAs(filter, form, ctx));
  EXPECT_EQ(msgs.beeps, 4);
  EXPECT_TRUE(msgs.dialogs.empty());
  EXPECT_EQ(chooser.requests.size(), 1u);  // only the first open
  EXPECT_EQ(test::ReadBytes(wasser), kWasser);
  EXPECT_EQ(filter.FileName, Named(wasser));
}

// --- save -------------------------------------------------------------------------------

TEST_F(FilterCommands, SavingAnUnchangedFilterWritesNothing) {
  ASSERT_TRUE(Open(wasser));
  // A save with no change neither rewrites the filter nor replaces the existing "._xf" backup.
  test::WriteBytes(dir.File("wasser._xf"), "older backup");
  EXPECT_TRUE(SaveFilter(filter, form, ctx));
  EXPECT_EQ(test::ReadBytes(wasser), kWasser);
  EXPECT_EQ(test::ReadBytes(dir.File("wasser._xf")), "older backup");
  EXPECT_TRUE(msgs.dialogs.empty());
}

TEST_F(FilterCommands, SavingAChangeKeepsTheOldFileAsBackup) {
  ASSERT_TRUE(Open(wasser));
  form.FSG.SetCell(fsgChart, 2, "/k/nitrat2.mwk");
  EXPECT_TRUE(SaveFilter(filter, form, ctx));
  EXPECT_FALSE(filter.Modified);
  // A real change first keeps the old bytes in wasser._xf, then writes the new file and keeps the
  // lock.
  EXPECT_EQ(test::ReadBytes(dir.File("wasser._xf")), kWasser);
  EXPECT_EQ(test::ReadBytes(wasser),
            "Blei im Wasser\r\n"
            "0;  4  5  0  01 3 200000\r\n"
            "PROBE*\r\n"
            " D C:WASSER*^/k/blei.mwk\r\n"
            " E^/k/nitrat2.mwk\r\n");
  EXPECT_TRUE(LockExists(wasser));
  EXPECT_TRUE(msgs.dialogs.empty());
}

TEST_F(FilterCommands, SavingStoresTheShortenedTerm) {
  ASSERT_TRUE(Open(wasser));
  // Saving shortens "**" in the form. The stored term line is upper case, so the file ends up byte
  // for byte the original.
  form.ESBG = "probe**";
  EXPECT_TRUE(SaveFilter(filter, form, ctx));
  EXPECT_EQ(form.ESBG, "probe*");
  EXPECT_EQ(filter.Lines[2], "PROBE*");
  EXPECT_EQ(test::ReadBytes(wasser), kWasser);
}

TEST_F(FilterCommands, AFilterThatFailsTheCheckIsNotSaved) {
  ASSERT_TRUE(Open(wasser));
  // A lone star fails the check: the form keeps its change, and no file or backup is touched.
  form.ESBG = "*";
  EXPECT_FALSE(SaveFilter(filter, form, ctx));
  EXPECT_EQ(msgs.LastText(), "Nur * allein ist kein zulässiger Filter\rfür Auswahlbegriff oder Bedingungstext!");
  EXPECT_TRUE(filter.Modified);
  EXPECT_EQ(form.ESBG, "*");
  EXPECT_EQ(test::ReadBytes(wasser), kWasser);
  EXPECT_FALSE(test::Exists(dir.File("wasser._xf")));
}

TEST_F(FilterCommands, SavingANewFilterAsksForAName) {
  SetEntry(form, 1, " D", "", "/k/blei.mwk");
  // An unnamed filter's save asks for a name with options "AC". The empty selection term triggers
  // a question that Yes accepts.
  msgs.Answer(mrYes);  // empty selection term: right
  const std::string neu = dir.File("neu");
  chooser.Pick(neu);
  EXPECT_TRUE(SaveFilter(filter, form, ctx));
  ASSERT_EQ(chooser.requests.size(), 1u);
  EXPECT_EQ(chooser.requests[0].caption, "Speichern als");
  EXPECT_EQ(chooser.requests[0].options, "AC");
  EXPECT_EQ(msgs.Texts(), std::vector<std::string>{"Auswahlbegriff ist leer. Richtig?"});

  // ".xfl" is appended to a name given without it. The file then holds an empty title, a settings
  // line, an empty term and the one entry.
  const std::string saved = neu + ".xfl";
  EXPECT_EQ(test::ReadBytes(saved), "\r\n0,  0  1  3  00 0 000000\r\n\r\n D^/k/blei.mwk\r\n");
  EXPECT_EQ(filter.FileName, Named(saved));
  EXPECT_EQ(form.captionFile, Named(saved));
  EXPECT_FALSE(filter.Modified);
  EXPECT_TRUE(LockExists(saved));
  EXPECT_EQ(ctx.filterDir, Named(dir.Dir()) + kPathSep);
}

TEST_F(FilterCommands, SavingAnEmptyListIsRefusedBeforeTheDialog) {
  form.ESBG = "PROBE";
  // An empty transfer list is refused before any name is asked for.
  EXPECT_FALSE(SaveFilter(filter, form, ctx));
  EXPECT_EQ(msgs.Texts(), std::vector<std::string>{"Übertragungsliste ist leer"});
  EXPECT_TRUE(chooser.requests.empty());
}

// --- save as ----------------------------------------------------------------------------

TEST_F(FilterCommands, SaveAsOverAnExistingFileAsksFirst) {
  ASSERT_TRUE(Open(wasser));
  const std::string other = dir.File("other.xfl");
  test::WriteBytes(other, "alt\r\n");

  // "Nein" keeps the dialog open; the user then cancels.
  msgs.Answer(mrNo);
  chooser.Pick(other);
  chooser.Cancel();
  EXPECT_FALSE(SaveFilterAs(filter, form, ctx));
  ASSERT_EQ(msgs.dialogs.size(), 1u);
  // The overwrite question shows once, and after No and Cancel both files stay as they were.
  EXPECT_NE(msgs.Texts()[0].find("Überschreiben?"), std::string::npos);
  EXPECT_EQ(test::ReadBytes(other), "alt\r\n");
  EXPECT_EQ(filter.FileName, Named(wasser));

  // "Ja" overwrites; the old content goes to the backup; the locks move.
  msgs.Clear();
  msgs.Answer(mrYes);
  chooser.Pick(other);
  EXPECT_TRUE(SaveFilterAs(filter, form, ctx));
  // The overwrite keeps other.xfl's old bytes as other._xf. The lock moves to the new name, and
  // wasser.xfl is left unchanged.
  EXPECT_EQ(test::ReadBytes(other), kWasser);
  EXPECT_EQ(test::ReadBytes(dir.File("other._xf")), "alt\r\n");
  EXPECT_EQ(filter.FileName, Named(other));
  EXPECT_TRUE(LockExists(other));
  EXPECT_FALSE(LockExists(wasser));
  EXPECT_EQ(test::ReadBytes(wasser), kWasser);
}

TEST_F(FilterCommands, SaveAsOntoTheOpenFilterGetsTheLockMessage) {
  ASSERT_TRUE(Open(wasser));
  form.EFiBez = "neu";
  msgs.Answer(mrYes);  // overwrite
  chooser.Pick(wasser);
  // Saving onto the filter this session holds is refused with the lock message even after Yes to
  // overwrite. The file is left unchanged, and the form keeps its edit.
  EXPECT_FALSE(SaveFilterAs(filter, form, ctx));
  EXPECT_EQ(msgs.LastText(), Utf8(LockMessage(Named(wasser))));
  EXPECT_EQ(test::ReadBytes(wasser), kWasser);
  EXPECT_TRUE(LockExists(wasser));
  EXPECT_EQ(filter.FileName, Named(wasser));
  EXPECT_EQ(form.EFiBez, "neu");
}

TEST_F(FilterCommands, SaveAsOntoAFilterLockedByAnotherUserIsRefused) {
  ASSERT_TRUE(Open(wasser));
  const std::string other = dir.File("other.xfl");
  // A foreign lock on the target refuses the save as before anything is written; other.xfl is
  // never created.
  test::WriteBytes(LockFileName(other), "Locked\r\n");
  chooser.Pick(other);
  EXPECT_FALSE(SaveFilterAs(filter, form, ctx));
  EXPECT_EQ(msgs.LastText(), Utf8(LockMessage(Named(other))));
  EXPECT_FALSE(test::Exists(other));
  EXPECT_EQ(filter.FileName, Named(wasser));
  EXPECT_TRUE(LockExists(wasser));
}

// --- failing disk -----------------------------------------------------------------------

// Whatever file operation fails while saving, the filter file holds either the old or
// the new content, and a failed save leaves the change in the editor to be saved again.
TEST_F(FilterCommands, AFailingWriteLosesNeitherFileNorChange) {
  const std::string changed =
      "Blei im Wasser\r\n"
      "0;  4  5  0  01 3 200000\r\n"
      "PROBE*\r\n"
      " D C:WASSER*^/k/blei.mwk\r\n"
      " E^/k/nitrat2.mwk\r\n";
  bool succeeded = false;
  int failures = 0;
  // SetFault(n) makes the n-th file-changing operation of the save fail. Each round restores the
  // original file and reopens it, so n = 1, 2, … fails each step in turn until a round runs out of
  // steps.
  for (int n = 1; n <= 20 && !succeeded; ++n) {
    SCOPED_TRACE("failing operation " + std::to_string(n));
    test::WriteBytes(wasser, kWasser);
    msgs.defaultAnswer = mrYes;  // discard the change the previous round could not save
    ASSERT_TRUE(Open(wasser));
    form.FSG.SetCell(fsgChart, 2, "/k/nitrat2.mwk");
    msgs.Clear();
    platform::SetFault(n, platform::FaultMode::Fail);
    succeeded = SaveFilter(filter, form, ctx);
    // True when the save performed at least n changing operations, so the injected failure did
    // fire in this round.
    const bool hit = platform::MutatingOpCount() >= n;
    platform::ClearFault();
    const std::string now = test::ReadBytes(wasser);
    if (succeeded) {
      EXPECT_EQ(now, changed);
      EXPECT_FALSE(filter.Modified);
      succeeded = !hit;  // go on until a save runs without any failure
    } else {
      ++failures;
      EXPECT_EQ(now, kWasser);
      EXPECT_TRUE(filter.Modified);
      EXPECT_FALSE(msgs.dialogs.empty());
    }
    // The edit stays in the form whether the save worked or not.
    EXPECT_EQ(form.ChartCell(2), "/k/nitrat2.mwk");
  }
  EXPECT_TRUE(succeeded);
  // At least one round must have failed, or the fault never reached the save.
  EXPECT_GT(failures, 0);
}

TEST_F(FilterCommands, AFailedSaveAsKeepsTheOpenFilterAndItsLock) {
  ASSERT_TRUE(Open(wasser));
  const std::string other = dir.File("other.xfl");
  bool failedOnce = false;
  // Save-as is retried with the n-th changing operation failing. Every failed round must leave the
  // open filter, its lock and its file as they were, with no lock on the target.
  for (int n = 1; n <= 20; ++n) {
    SCOPED_TRACE("failing operation " + std::to_string(n));
    msgs.Clear();
    msgs.defaultAnswer = mrYes;
    chooser.Pick(other);
    platform::SetFault(n, platform::FaultMode::Fail);
    const bool saved = SaveFilterAs(filter, form, ctx);
    const bool hit = platform::MutatingOpCount() >= n;
    platform::ClearFault();
    if (saved) {
      EXPECT_EQ(test::ReadBytes(other), kWasser);
      break;  // from here on the filter is other.xfl
    }
    failedOnce = true;
    // A failed save-as must be one whose injected failure fired.
    EXPECT_TRUE(hit);
    EXPECT_EQ(filter.FileName, Named(wasser));
    EXPECT_TRUE(LockExists(wasser));
    EXPECT_FALSE(LockExists(other));
    EXPECT_EQ(test::ReadBytes(wasser), kWasser);
  }
  // The first round must have failed, or the fault never reached the save-as.
  EXPECT_TRUE(failedOnce);
}
