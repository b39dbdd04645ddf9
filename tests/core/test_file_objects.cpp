/*
 * Exercises the file objects on real files in a scratch directory. TTxtRFile reads lines,
 * TTxtWFile writes CR LF lines or replaces a whole file through a temporary file and a backup, and
 * TRndFile reads blocks. Every failure reaches the user as a dialog that FakeMessages captures.
 * platform::SetFault makes the n-th mutating operation fail and MutatingOpCount counts operations
 * from the last SetFault or ClearFault, which lets tests fail each step in turn or show that work
 * was done ahead.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <mutex>

#include "core/cp1252.h"
#include "core/dir_sync_group.h"
#include "core/file_backup.h"
#include "core/file_objects.h"
#include "core/helper_thread.h"
#include "core/text_util.h"
#include "platform/platform.h"
#include "support/fake_messages.h"
#include "support/scratch_dir.h"

using namespace quintrel;
using quintrel::test::FakeMessages;
using quintrel::test::ReadRaw;
using quintrel::test::ScratchDir;
using quintrel::test::WriteRaw;

namespace {

// ReadLn keeps 255 characters of a line and ReadLongLn keeps 8000. Reading stops once AtEof is
// set, so an empty file yields no lines.
std::vector<std::string> ReadAllLines(const std::string& path, bool longLines = false) {
  TTxtRFile r;
  r.Open(path, kShareShared);
  std::vector<std::string> lines;
  while (!r.AtEof) lines.push_back(longLines ? r.ReadLongLn() : r.ReadLn());
  r.Close();
  return lines;
}

using Lines = std::vector<std::string>;

} // namespace

// --- reading -----------------------------------------------------------------

TEST(TxtReader, LineEndsAndEndOfFile) {
  // Ctrl-Z is dropped only as the last byte of the file. Because the reader works in 1024-byte
  // blocks, the cases also put it at the end of a block that is not the file's end, where it must
  // be kept.
  const std::string ctrlZ(1, '\x1a');
  const std::string a1000(1000, 'a'), c21(21, 'c');
  struct Case {
    const char* what;
    std::string content;
    Lines lines;
  } cases[] = {
      {"CR LF", "eins\r\nzwei\r\n", {"eins", "zwei"}},
      {"LF only", "eins\nzwei\n", {"eins", "zwei"}},
      {"no end on the last line", "eins\r\nzwei", {"eins", "zwei"}},
      {"empty file", "", {}},
      {"empty lines kept", "a\r\n\r\n\nb\r\n", {"a", "", "", "b"}},
      {"lone CR stays text", "a\rb\r\n", {"a\rb"}},
      {"CR at the very end dropped", "abc\r", {"abc"}},
      {"Ctrl-Z as last byte", "eins\r\nzwei" + ctrlZ, {"eins", "zwei"}},
      {"Ctrl-Z after the last line end", "eins\r\n" + ctrlZ, {"eins"}},
      {"Ctrl-Z inside stays", "a" + ctrlZ + "b\r\n", {"a" + ctrlZ + "b"}},
      // 1000 + 2 + 21 bytes: the 1024th byte is the last of the first block.
      {"Ctrl-Z ending a block, not the file", a1000 + "\r\n" + c21 + ctrlZ + "b\r\n",
       {a1000.substr(0, 255), c21 + ctrlZ + "b"}},
      {"Ctrl-Z ending a block and the file", a1000 + "\r\n" + c21 + ctrlZ, {a1000.substr(0, 255), c21}},
      {"two Ctrl-Z at the end", "x" + ctrlZ + ctrlZ, {"x" + ctrlZ}},
      {"CR LF across a block border", a1000 + "\r\n" + c21 + "\r\nz", {a1000.substr(0, 255), c21, "z"}},
      {"long line across a block border", std::string(1023, 'q') + "\r\nz", {std::string(255, 'q'), "z"}},
      {"CR LF across a piece border", std::string(254, 'p') + "\r\nz\r\n", {std::string(254, 'p'), "z"}},
  };
  // One directory and file name serve all cases; WriteRaw overwrites the file each time.
  ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh FakeMessages per case makes any dialog from that case alone fail the check.
    FakeMessages fake;
    std::string f = dir.File("r.txt");
    WriteRaw(f, c.content);
    EXPECT_EQ(ReadAllLines(f), c.lines);
    EXPECT_TRUE(fake.dialogs.empty());
  }
}

// The line of 9000 digits is cut to 255 or 8000 characters, and in both modes the rest up to its
// line end is skipped, so "ende" still follows. The cycling digits make a wrong offset show.
TEST(TxtReader, LongLinesAreCutAndTheRestSkipped) {
  ScratchDir dir;
  std::string f = dir.File("lang.txt");
  std::string l300(300, 'x'), l9000;
  for (int i = 0; i < 9000; ++i) l9000 += static_cast<char>('0' + i % 10);
  WriteRaw(f, l300 + "\r\nnach\r\n" + l9000 + "\r\nende");

  Lines shortRead = ReadAllLines(f);
  ASSERT_EQ(shortRead.size(), 4u);
  EXPECT_EQ(shortRead[0], std::string(255, 'x'));
  EXPECT_EQ(shortRead[1], "nach");
  EXPECT_EQ(shortRead[2], l9000.substr(0, 255));
  EXPECT_EQ(shortRead[3], "ende");

  Lines longRead = ReadAllLines(f, true);
  ASSERT_EQ(longRead.size(), 4u);
  EXPECT_EQ(longRead[0], l300);
  EXPECT_EQ(longRead[2].size(), 8000u);
  EXPECT_EQ(longRead[2], l9000.substr(0, 8000));
  EXPECT_EQ(longRead[3], "ende");
}

// A missing file fails once: Failed and AtEof are set and IOErr is nonzero. One error dialog
// appears at position 4 with a beep, and later reads return empty text without a second dialog.
TEST(TxtReader, MissingFileReportsAndRefuses) {
  ScratchDir dir;
  FakeMessages fake;
  std::string f = dir.File("fehlt.txt");
  TTxtRFile r;
  r.Open(f, kShareShared);
  EXPECT_TRUE(r.Failed);
  EXPECT_TRUE(r.AtEof);
  EXPECT_EQ(r.Opened, 0);
  EXPECT_NE(r.IOErr, 0);
  ASSERT_EQ(fake.dialogs.size(), 1u);
  EXPECT_EQ(fake.dialogs[0].kind, dkError);
  EXPECT_EQ(fake.dialogs[0].position, 4);
  EXPECT_TRUE(fake.dialogs[0].beepBefore);
  EXPECT_EQ(fake.LastText(), f + ": Datei kann nicht geöffnet werden!");
  EXPECT_EQ(r.ReadLn(), "");
  EXPECT_EQ(r.ReadLongLn(), "");
  EXPECT_EQ(fake.dialogs.size(), 1u);  // no second message
}

// Reading without Open is reported under Name and sets Failed.
TEST(TxtReader, ReadingAnUnopenedObjectIsReported) {
  FakeMessages fake;
  TTxtRFile r;
  r.Name = "x";
  EXPECT_EQ(r.ReadLn(), "");
  EXPECT_TRUE(r.Failed);
  EXPECT_EQ(fake.LastText(), "x: Datei ist nicht geöffnet!");
}

// The message part after "Name: " is cut to 80 characters, and the error also sets AtEof.
TEST(TxtReader, LongMessagePartIsCutTo80) {
  FakeMessages fake;
  TGFile g;
  g.Name = "n";
  g.Error(std::string(100, 'm'));
  EXPECT_EQ(fake.LastText(), "n: " + std::string(80, 'm'));
  EXPECT_TRUE(g.Failed && g.AtEof);
}

// --- writing -----------------------------------------------------------------

TEST(TxtWriter, OpenEmptiesAndWritesCrLfLines) {
  // Open for writing empties the old content at once. WriteLn ends each line with CR LF and cuts
  // it to 255 characters.
  ScratchDir dir;
  FakeMessages fake;
  std::string f = dir.File("w.txt");
  WriteRaw(f, "alter Inhalt, viel laenger als das Neue\r\n");
  TTxtWFile w;
  w.Open(f, kShareExclusive);
  ASSERT_FALSE(w.Failed);
  EXPECT_EQ(ReadRaw(f), "");
  w.WriteLn("eins");
  w.WriteLn("");
  w.WriteLn(std::string(300, 'z'));
  EXPECT_EQ(w.Written, 257);
  w.Close();
  EXPECT_EQ(ReadRaw(f), "eins\r\n\r\n" + std::string(255, 'z') + "\r\n");
  EXPECT_TRUE(fake.dialogs.empty());

  // Writing after Close is reported and sets Failed instead of reopening the file.
  w.WriteLn("nach Close");
  EXPECT_EQ(fake.LastText(), f + ": Datei ist nicht geöffnet!");
  EXPECT_TRUE(w.Failed);
}

// A reader holding the file exclusively makes the write open fail, and the content stays
// untouched.
TEST(TxtWriter, RefusesAFileHeldExclusively) {
  ScratchDir dir;
  FakeMessages fake;
  std::string f = dir.File("k.mwk");
  WriteRaw(f, "Inhalt\r\n");
  TTxtRFile holder;
  holder.Open(f, kShareExclusive);
  TTxtWFile w;
  w.Open(f, kShareShared);
  EXPECT_TRUE(w.Failed);
  EXPECT_EQ(fake.LastText(), f + ": Datei kann nicht geöffnet werden!");
  holder.Close();
  EXPECT_EQ(ReadRaw(f), "Inhalt\r\n");
}

// Open creates a missing file. Read returns the number of bytes it got, short at the end, and
// Count holds that number.
TEST(RndFile, CreatesMissingFileAndReadsBlocks) {
  ScratchDir dir;
  FakeMessages fake;
  std::string f = dir.File("r.dat");
  TRndFile r;
  r.Open(f, kShareShared);
  ASSERT_FALSE(r.Failed);
  EXPECT_TRUE(std::filesystem::exists(f));
  char buf[8];
  EXPECT_EQ(r.Read(buf, 8), 0);
  r.Close();
  WriteRaw(f, "0123456789");
  r.Open(f, kShareShared);
  EXPECT_EQ(r.Read(buf, 8), 8);
  EXPECT_EQ(r.Read(buf, 8), 2);
  EXPECT_EQ(r.Count, 2);
  r.Close();
  EXPECT_TRUE(fake.dialogs.empty());
}

// --- whole-file replacement --------------------------------------------------

TEST(ReplaceWhole, NewContentInPlaceOldInBackupNothingLeft) {
  // The backup name swaps the extension's first character for '_' and drops its last: "wasser.xfl"
  // gives "wasser._xf".
  ScratchDir dir;
  FakeMessages fake;
  std::string f = dir.File("wasser.xfl");
  WriteRaw(f, "alt\r\n");
  ASSERT_TRUE(ReplaceFileWhole(f, {"neu 1", "neu 2"}));
  EXPECT_EQ(ReadRaw(f), "neu 1\r\nneu 2\r\n");
  EXPECT_EQ(ReadRaw(dir.File("wasser._xf")), "alt\r\n");
  EXPECT_EQ(dir.Count(), 2);
  // Without an old file there is no backup; without backup the old one is kept.
  std::string g = dir.File("neu.xfl");
  ASSERT_TRUE(ReplaceFileWhole(g, {"a"}));
  EXPECT_FALSE(std::filesystem::exists(dir.File("neu._xf")));
  // With the backup turned off, the earlier backup stays as it was.
  ASSERT_TRUE(ReplaceFileWhole(f, {"dritte"}, kShareExclusive, false));
  EXPECT_EQ(ReadRaw(dir.File("wasser._xf")), "alt\r\n");
  EXPECT_EQ(ReadRaw(f), "dritte\r\n");
  EXPECT_TRUE(fake.dialogs.empty());
}

// The loop raises step until the fault lands past the last counted operation, where the
// replacement must succeed. ASSERT_LT stops it should that never happen.
TEST(ReplaceWhole, AFailureAtAnyStepLeavesTheOldFile) {
  // Every mutating step of a replacement fails once: the old file stays whole,
  // no temporary file remains, the user is told and the caller gets false.
  for (int step = 1;; ++step) {
    SCOPED_TRACE(step);
    ScratchDir dir;
    FakeMessages fake;
    std::string f = dir.File("karte.mwk");
    WriteRaw(f, "alt 1\r\nalt 2\r\n");
    platform::SetFault(step, platform::FaultMode::Fail);
    bool ok = ReplaceFileWhole(f, {"neu 1", "neu 2", "neu 3"});
    int ops = platform::MutatingOpCount();
    platform::ClearFault();
    // step > ops means the fault never fired.
    if (step > ops) {  // past the last step: the replacement went through
      EXPECT_TRUE(ok);
      EXPECT_EQ(ReadRaw(f), "neu 1\r\nneu 2\r\nneu 3\r\n");
      break;
    }
    std::string now = ReadRaw(f);
    if (ok) {
      // A step whose failure does no harm: deleting a backup that is not there.
      EXPECT_EQ(now, "neu 1\r\nneu 2\r\nneu 3\r\n");
    } else {
      EXPECT_EQ(now, "alt 1\r\nalt 2\r\n");
      ASSERT_EQ(fake.dialogs.size(), 1u);
      EXPECT_EQ(fake.dialogs[0].position, 4);
      EXPECT_EQ(fake.LastText().rfind(f + ": ", 0), 0u);
    }
    // Only the file and its backup may remain, so a temporary file left by any failed step shows
    // here.
    for (auto& e : std::filesystem::directory_iterator(dir.Dir())) {
      std::string n = e.path().filename().string();
      EXPECT_TRUE(n == "karte.mwk" || n == "karte._mw") << n;
    }
    ASSERT_LT(step, 50);
  }
}

TEST(ReplaceWhole, RefusedWhileAnotherHoldsTheFileExclusively) {
  ScratchDir dir;
  FakeMessages fake;
  std::string f = dir.File("k.mwk");
  WriteRaw(f, "alt\r\n");
  TTxtRFile holder;
  holder.Open(f, kShareExclusive);
  EXPECT_FALSE(ReplaceFileWhole(f, {"neu"}, kShareShared));
  EXPECT_EQ(fake.LastText(), f + ": Datei kann nicht geöffnet werden!");
  holder.Close();
  EXPECT_EQ(ReadRaw(f), "alt\r\n");
  EXPECT_EQ(dir.Count(), 1);
}

// Commit refuses the rename when the file changed while the replacement was being written, reports
// that it cannot be replaced, and keeps the other writer's content.
TEST(ReplaceWhole, AWriteBehindTheReplacementIsKept) {
  // Someone who ignores the lock files writes the file while it is rewritten (held
  // shared, and let go before the rename): the rename is refused, their content kept.
  ScratchDir dir;
  FakeMessages fake;
  std::string f = dir.File("k.mwk");
  WriteRaw(f, "alt\r\n");
  TTxtWFile w;
  w.OpenReplace(f, kShareShared);
  w.WriteLn("neu");
  WriteRaw(f, "von nebenan\r\n");
  EXPECT_FALSE(w.Commit());
  EXPECT_EQ(fake.LastText(), f + ": Datei kann nicht ersetzt werden!");
  EXPECT_EQ(ReadRaw(f), "von nebenan\r\n");
  EXPECT_EQ(dir.Count(), 2) << "the file and its backup, no temporary file";
}

// Destruction without Commit removes the temporary file and leaves the old file whole.
TEST(ReplaceWhole, DroppedWithoutCommitLeavesOldFile) {
  ScratchDir dir;
  std::string f = dir.File("k.mwk");
  WriteRaw(f, "alt\r\n");
  {
    TTxtWFile w;
    w.OpenReplace(f, kShareExclusive);
    w.WriteLn("halb");
    EXPECT_TRUE(std::filesystem::exists(w.TempName()));
  }
  EXPECT_EQ(ReadRaw(f), "alt\r\n");
  EXPECT_EQ(dir.Count(), 1);
}

// PrepareReplace makes the temporary file ahead. OpenReplace on the same file takes it over with
// zero mutating operations. One made for another file is deleted and a new one made, and an unused
// one goes with the object. A failed ahead creation leaves TempName empty, and OpenReplace then
// reports without trying again.
TEST(ReplaceWhole, TemporaryFileMadeAhead) {
  ScratchDir dir;
  FakeMessages fake;
  std::string f = dir.File("k.mwk");
  std::string g = dir.File("andere.mwk");
  WriteRaw(f, "alt\r\n");
  WriteRaw(g, "g\r\n");
  {
    // Taken on by the replacement of the same file, which makes no second one.
    TTxtWFile w;
    w.PrepareReplace(f);
    const std::string temp = w.TempName();
    ASSERT_TRUE(std::filesystem::exists(temp));
    platform::ClearFault();
    w.OpenReplace(f, kShareExclusive);
    EXPECT_EQ(platform::MutatingOpCount(), 0);
    EXPECT_EQ(w.TempName(), temp);
    w.WriteLn("neu");
    ASSERT_TRUE(w.Commit());
    EXPECT_EQ(ReadRaw(f), "neu\r\n");
    EXPECT_EQ(dir.Count(), 3) << "the files and the backup, no temporary file";
  }
  {
    // Made for another file: dropped, and a new one made.
    TTxtWFile w;
    w.PrepareReplace(g);
    const std::string temp = w.TempName();
    w.OpenReplace(f, kShareExclusive);
    EXPECT_FALSE(std::filesystem::exists(temp));
    EXPECT_NE(w.TempName(), temp);
    w.WriteLn("dritte");
    ASSERT_TRUE(w.Commit());
    EXPECT_EQ(ReadRaw(f), "dritte\r\n");
    EXPECT_EQ(ReadRaw(g), "g\r\n");
  }
  {
    // Made and never used: gone with the object.
    TTxtWFile w;
    w.PrepareReplace(f);
  }
  EXPECT_EQ(dir.Count(), 3);
  EXPECT_TRUE(fake.dialogs.empty());
  {
    // A creation that failed ahead is reported by the replacement, which does not
    // try again; the old file stays.
    TTxtWFile w;
    platform::SetFault(1, platform::FaultMode::Fail);
    w.PrepareReplace(f);
    EXPECT_TRUE(w.TempName().empty());
    platform::ClearFault();
    w.OpenReplace(f, kShareExclusive);
    EXPECT_EQ(platform::MutatingOpCount(), 0);
    EXPECT_TRUE(w.Failed);
    EXPECT_EQ(fake.LastText(), f + ": Datei kann nicht geöffnet werden!");
  }
  EXPECT_EQ(ReadRaw(f), "dritte\r\n");
  EXPECT_EQ(dir.Count(), 3);
}

// StartSync runs the temporary file's sync on the helper thread, and Commit waits for it. The
// operation count must equal that of a sync done inside Commit, since the count is taken where the
// sync starts.
TEST(ReplaceWhole, SyncStartedAheadIsWaitedFor) {
  ScratchDir dir;
  FakeMessages fake;
  HelperThread syncer;
  std::string f = dir.File("k.mwk");
  WriteRaw(f, "alt\r\n");
  // The same operations as a sync in Commit, counted where the sync starts.
  auto replace = [&](const std::string& text, bool ahead) {
    TTxtWFile w;
    w.OpenReplace(f, kShareExclusive);
    w.WriteLn(text);
    platform::ClearFault();
    if (ahead) w.StartSync(syncer);
    EXPECT_TRUE(w.Commit());
    return platform::MutatingOpCount();
  };
  const int inCommit = replace("eins", false);
  EXPECT_EQ(replace("zwei", true), inCommit);
  EXPECT_EQ(ReadRaw(f), "zwei\r\n");
  EXPECT_EQ(ReadRaw(BackupName(f)), "eins\r\n");
  {
    // A sync that fails ahead fails the replacement as one in Commit does.
    TTxtWFile w;
    w.OpenReplace(f, kShareExclusive);
    w.WriteLn("drei");
    // The fault hits the ahead sync, yet the write error surfaces at Commit.
    platform::SetFault(1, platform::FaultMode::Fail);
    w.StartSync(syncer);
    platform::ClearFault();
    EXPECT_FALSE(w.Commit());
    EXPECT_EQ(fake.LastText(), f + ": Schreibfehler!");
  }
  {
    // Dropped or closed without Commit: the sync ends before the file goes.
    TTxtWFile dropped, closed;
    for (TTxtWFile* w : {&dropped, &closed}) {
      w->OpenReplace(f, kShareExclusive);
      w->WriteLn("vier");
      w->StartSync(syncer);
    }
    // Both objects leave with a sync still running: one is closed and the other destroyed. Either
    // way the sync must end before the temporary file is removed, and f keeps "zwei".
    closed.Close();
  }
  EXPECT_EQ(ReadRaw(f), "zwei\r\n");
  EXPECT_EQ(dir.Count(), 2) << "the file and its backup, no temporary file";
}

// Which directories a group syncs, and how often: each sync is seen by the
// platform's observer, on whichever thread it runs.
TEST(DirSyncGroup, SyncsEachDirectoryOnceUnlessItChangesAgain) {
  ScratchDir dir;
  const std::string a = dir.Dir() + "/a", b = dir.Dir() + "/b", c = dir.Dir() + "/c";
  for (const std::string& d : {a, b, c}) ASSERT_TRUE(platform::DirCreate(d));
  // The observer may be called from the group's thread, so the map is guarded.
  std::mutex mutex;
  std::map<std::string, int> synced;
  platform::SetDirSyncObserver([&](const std::string& d) {
    std::lock_guard<std::mutex> lock(mutex);
    ++synced[d];
  });
  {
    // Syncs queued on the group run in the background. A repeat for a directory whose sync has not
    // begun is merged into it, which is why b may be synced one to three times. Leaving the scope
    // waits for all of them.
    DirSyncGroup group;
    SyncDirectory(a, &group);
    SyncDirectory(b, &group);
    SyncDirectory(b, &group);  // changed again: synced again unless its sync has not begun yet
    SyncDirectory(b, &group);
    SyncDirectory(c, &group);
  }
  // Every sync has ended when the group has.
  {
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(synced[a], 1);
    EXPECT_GE(synced[b], 1);
    EXPECT_LE(synced[b], 3);
    EXPECT_EQ(synced[c], 1);
    EXPECT_EQ(synced.size(), 3u);
  }
  // Without a group the directory is synced at once.
  SyncDirectory(a);
  {
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(synced[a], 2);
  }
  // The observer captures locals by reference, so it is removed before they go out of scope.
  platform::SetDirSyncObserver(nullptr);
}
