/*
 * Exercises the file unit against real files in a fresh ScratchDir, with FakeMessages capturing
 * every dialog instead of showing it. The tests cover line reading through TTxtRFile, writing
 * through TTxtWFile and TRndFile, and whole-file replacement. A replacement writes a temporary
 * file, moves the old file to its backup name and renames the temporary file into place. Around
 * these sit the name helpers, small file helpers, locks and grouped directory syncs.
 * platform::SetFault makes the n-th mutating platform operation fail, and
 * platform::MutatingOpCount counts those operations since the last ClearFault. Together they let a
 * test hit every step of a replacement in turn.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>

#include "core/helper_thread.h"
#include "core/cp1252.h"
#include "core/file_unit.h"
#include "core/text_util.h"
#include "platform/platform.h"
#include "support/fake_messages.h"
#include "support/platform_paths.h"
#include "support/scratch_dir.h"

using namespace quintrel;
using quintrel::test::FakeMessages;
using quintrel::test::Native;
using quintrel::test::ReadRaw;
using quintrel::test::ScratchDir;
using quintrel::test::WriteRaw;

namespace {

// Opens the file shared and collects lines until AtEof; longLines switches to ReadLongLn, which
// keeps up to 8000 characters where ReadLn keeps 255. A failed open sets AtEof, so the loop ends
// at once and the result is empty.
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
  const std::string ctrlZ(1, '\x1a');
  const std::string a1000(1000, 'a'), c21(21, 'c');
  // Each case names what it checks, the raw bytes on disk and the lines expected. The block cases
  // put a line end or Ctrl-Z at byte 1024 or 1025; for example, 1023 'q' plus CR LF splits the CR
  // LF between two blocks, and the line still comes back cut to 255 'q'. Only a Ctrl-Z that is the
  // file's last byte ends it: of two at the end, the first stays as text.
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
  // One directory serves all cases; each case rewrites r.txt from scratch, so no content carries
  // over.
  ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Made inside the loop so each case starts with no dialogs and a message from one case cannot
    // hide in another.
    FakeMessages fake;
    std::string f = dir.File("r.txt");
    WriteRaw(f, c.content);
    EXPECT_EQ(ReadAllLines(f), c.lines);
    EXPECT_TRUE(fake.dialogs.empty());
  }
}

TEST(TxtReader, LongLinesAreCutAndTheRestSkipped) {
  ScratchDir dir;
  std::string f = dir.File("lang.txt");
  std::string l300(300, 'x'), l9000;
  // The digits cycle 0 to 9, so a cut at the wrong place shows in the content, not only in the
  // length.
  for (int i = 0; i < 9000; ++i) l9000 += static_cast<char>('0' + i % 10);
  WriteRaw(f, l300 + "\r\nnach\r\n" + l9000 + "\r\nende");

  // ReadLn keeps 255 characters and skips the rest of the line, so the following read starts at
  // "nach" and not in the middle of the cut line.
  Lines shortRead = ReadAllLines(f);
  ASSERT_EQ(shortRead.size(), 4u);
  EXPECT_EQ(shortRead[0], std::string(255, 'x'));
  EXPECT_EQ(shortRead[1], "nach");
  EXPECT_EQ(shortRead[2], l9000.substr(0, 255));
  EXPECT_EQ(shortRead[3], "ende");

  // ReadLongLn keeps the 300-character line whole but cuts the 9000-character one to 8000, again
  // skipping its rest so "ende" comes next.
  Lines longRead = ReadAllLines(f, true);
  ASSERT_EQ(longRead.size(), 4u);
  EXPECT_EQ(longRead[0], l300);
  EXPECT_EQ(longRead[2].size(), 8000u);
  EXPECT_EQ(longRead[2], l9000.substr(0, 8000));
  EXPECT_EQ(longRead[3], "ende");
}

// A missing file fails the open: Failed and AtEof are set, Opened stays 0 and IOErr holds the
// platform error. One error dialog with a beep is shown at position 4.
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
  // Reads after the failed open return empty strings and add no further message.
  EXPECT_EQ(r.ReadLn(), "");
  EXPECT_EQ(r.ReadLongLn(), "");
  EXPECT_EQ(fake.dialogs.size(), 1u);  // no second message
}

// Name is set by hand without Open, so the read reports the file as not opened under that name.
TEST(TxtReader, ReadingAnUnopenedObjectIsReported) {
  FakeMessages fake;
  TTxtRFile r;
  r.Name = "x";
  EXPECT_EQ(r.ReadLn(), "");
  EXPECT_TRUE(r.Failed);
  EXPECT_EQ(fake.LastText(), "x: Datei ist nicht geöffnet!");
}

// Error prefixes the name and ": " and cuts the message part to 80 characters: 100 'm' become 80.
// It also sets both Failed and AtEof.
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
  ScratchDir dir;
  FakeMessages fake;
  std::string f = dir.File("w.txt");
  WriteRaw(f, "alter Inhalt, viel laenger als das Neue\r\n");
  TTxtWFile w;
  // Opening for writing empties the old file at once, before any line is written.
  w.Open(f, kShareExclusive);
  ASSERT_FALSE(w.Failed);
  EXPECT_EQ(ReadRaw(f), "");
  w.WriteLn("eins");
  w.WriteLn("");
  // Written lines are cut to 255 characters like read ones; each ends with CR LF.
  w.WriteLn(std::string(300, 'z'));
  EXPECT_EQ(w.Written, 257);
  w.Close();
  EXPECT_EQ(ReadRaw(f), "eins\r\n\r\n" + std::string(255, 'z') + "\r\n");
  EXPECT_TRUE(fake.dialogs.empty());

  // After Close the writer reports "not opened" and sets Failed instead of writing.
  w.WriteLn("nach Close");
  EXPECT_EQ(fake.LastText(), f + ": Datei ist nicht geöffnet!");
  EXPECT_TRUE(w.Failed);
}

// A reader holding the file exclusively makes the shared write open fail. Because the open fails
// before anything is written, the old content stays.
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

// Opening a TRndFile creates a missing file. Read returns the byte count it got: 0 on the empty
// file, then 8 and 2 of the 10 bytes written later. Count holds the last read's count.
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
  ScratchDir dir;
  FakeMessages fake;
  std::string f = dir.File("wasser.xfl");
  WriteRaw(f, "alt\r\n");
  // The lines are written with CR LF, and the old content goes to the backup name, where the
  // extension's first character gives way to "_" ("xfl" to "_xf"). Afterwards only the file and
  // its backup are in the directory.
  ASSERT_TRUE(ReplaceFileWhole(f, {"neu 1", "neu 2"}));
  EXPECT_EQ(ReadRaw(f), "neu 1\r\nneu 2\r\n");
  EXPECT_EQ(ReadRaw(dir.File("wasser._xf")), "alt\r\n");
  EXPECT_EQ(dir.Count(), 2);
  // Without an old file there is no backup; without backup the old one is kept.
  std::string g = dir.File("neu.xfl");
  ASSERT_TRUE(ReplaceFileWhole(g, {"a"}));
  EXPECT_FALSE(std::filesystem::exists(dir.File("neu._xf")));
  // Passing false as the fourth argument makes no backup, so "wasser._xf" still holds the first
  // content and not "neu 1".
  ASSERT_TRUE(ReplaceFileWhole(f, {"dritte"}, kShareExclusive, false));
  EXPECT_EQ(ReadRaw(dir.File("wasser._xf")), "alt\r\n");
  EXPECT_EQ(ReadRaw(f), "dritte\r\n");
  EXPECT_TRUE(fake.dialogs.empty());
}

TEST(ReplaceWhole, AFailureAtAnyStepLeavesTheOldFile) {
  // Every mutating step of a replacement fails once: the old file stays whole,
  // no temporary file remains, the user is told and the caller gets false.
  for (int step = 1;; ++step) {
    SCOPED_TRACE(step);
    ScratchDir dir;
    FakeMessages fake;
    std::string f = dir.File("karte.mwk");
    WriteRaw(f, "alt 1\r\nalt 2\r\n");
    // The step-th mutating operation fails. MutatingOpCount then tells how many operations the
    // call reached; once step passes that count, no fault fired and the loop ends.
    platform::SetFault(step, platform::FaultMode::Fail);
    bool ok = ReplaceFileWhole(f, {"neu 1", "neu 2", "neu 3"});
    int ops = platform::MutatingOpCount();
    platform::ClearFault();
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
      // rfind at 0 is a prefix test: the message must begin with the file name and ": ".
      EXPECT_EQ(fake.LastText().rfind(f + ": ", 0), 0u);
    }
    // Any name besides the file and its backup would be a temporary file left behind by the failed
    // step.
    for (auto& e : std::filesystem::directory_iterator(dir.Dir())) {
      std::string n = e.path().filename().string();
      EXPECT_TRUE(n == "karte.mwk" || n == "karte._mw") << n;
    }
    // Bounds the loop in case the operation count never falls below the step.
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
  // The holder's exclusive open makes the replacement fail at its first open, so no backup or
  // temporary file is made, and the directory keeps its single file.
  EXPECT_FALSE(ReplaceFileWhole(f, {"neu"}, kShareShared));
  EXPECT_EQ(fake.LastText(), f + ": Datei kann nicht geöffnet werden!");
  holder.Close();
  EXPECT_EQ(ReadRaw(f), "alt\r\n");
  EXPECT_EQ(dir.Count(), 1);
}

TEST(ReplaceWhole, AWriteBehindTheReplacementIsKept) {
  // Someone who ignores the lock files writes the file while it is rewritten (held
  // shared, and let go before the rename): the rename is refused, their content kept.
  ScratchDir dir;
  FakeMessages fake;
  std::string f = dir.File("k.mwk");
  WriteRaw(f, "alt\r\n");
  TTxtWFile w;
  // OpenReplace writes into a temporary file. The file itself is overwritten meanwhile, and Commit
  // then refuses the rename with "cannot be replaced".
  w.OpenReplace(f, kShareShared);
  w.WriteLn("neu");
  WriteRaw(f, "von nebenan\r\n");
  EXPECT_FALSE(w.Commit());
  EXPECT_EQ(fake.LastText(), f + ": Datei kann nicht ersetzt werden!");
  EXPECT_EQ(ReadRaw(f), "von nebenan\r\n");
  EXPECT_EQ(dir.Count(), 2) << "the file and its backup, no temporary file";
}

// The writer goes out of scope without Commit, which removes its temporary file and leaves the old
// content as it was.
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
    // PrepareReplace creates the temporary file before any open; TempName gives its name.
    w.PrepareReplace(f);
    const std::string temp = w.TempName();
    ASSERT_TRUE(std::filesystem::exists(temp));
    // ClearFault also resets the operation count, so the zero after OpenReplace shows it reused
    // the prepared file and made no new one.
    platform::ClearFault();
    w.OpenReplace(f, kShareExclusive);
    EXPECT_EQ(platform::MutatingOpCount(), 0);
    EXPECT_EQ(w.TempName(), temp);
    w.WriteLn("neu");
    ASSERT_TRUE(w.Commit());
    EXPECT_EQ(ReadRaw(f), "neu\r\n");
    // Three files: k.mwk, andere.mwk and the backup k._mw.
    EXPECT_EQ(dir.Count(), 3) << "the files and the backup, no temporary file";
  }
  {
    // Made for another file: dropped, and a new one made.
    TTxtWFile w;
    // Prepared for g, so OpenReplace for f deletes that file and makes a new one under another
    // name; g itself is not touched.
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
    // Prepared and never opened; the destructor removes the temporary file, so the count stays at
    // three.
    w.PrepareReplace(f);
  }
  EXPECT_EQ(dir.Count(), 3);
  EXPECT_TRUE(fake.dialogs.empty());
  {
    // A creation that failed ahead is reported by the replacement, which does not
    // try again; the old file stays.
    TTxtWFile w;
    // The first operation, the creation ahead, fails, so no temporary file exists and TempName is
    // empty.
    platform::SetFault(1, platform::FaultMode::Fail);
    w.PrepareReplace(f);
    EXPECT_TRUE(w.TempName().empty());
    platform::ClearFault();
    // OpenReplace sees the failed preparation and reports the open as failed with no operation of
    // its own, leaving the old file.
    w.OpenReplace(f, kShareExclusive);
    EXPECT_EQ(platform::MutatingOpCount(), 0);
    EXPECT_TRUE(w.Failed);
    EXPECT_EQ(fake.LastText(), f + ": Datei kann nicht geöffnet werden!");
  }
  EXPECT_EQ(ReadRaw(f), "dritte\r\n");
  EXPECT_EQ(dir.Count(), 3);
}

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
  // The second replacement moved the first one's content to the backup.
  EXPECT_EQ(ReadRaw(BackupName(f)), "eins\r\n");
  {
    // A sync that fails ahead fails the replacement as one in Commit does.
    TTxtWFile w;
    w.OpenReplace(f, kShareExclusive);
    w.WriteLn("drei");
    // The fault is set before StartSync, so the sync ahead is the operation that fails; Commit
    // then reports it as a write error and returns false.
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
    closed.Close();
  }
  EXPECT_EQ(ReadRaw(f), "zwei\r\n");
  EXPECT_EQ(dir.Count(), 2) << "the file and its backup, no temporary file";
}

// --- names and small helpers -------------------------------------------------

// Written with "/" and held in the platform's form: the rules about extensions,
// joins and marked names are the same with either separator.
TEST(FileNames, ChangeExtJoinPathBackupAndLockNames) {
  struct {
    std::string in, ext, out;
  } ext[] = {
      {"/daten/wasser.xfl", "bak", "/daten/wasser.bak"},
      {"/daten/wasser.xfl", "", "/daten/wasser"},
      {"/daten/v1.2/kurve", "mwk", "/daten/v1.2/kurve.mwk"},  // a "." of a directory is no extension
      {"a.b.c", "d", "a.b.d"},
      {"Daten/Wasser.XFL", "Tfl", "Daten/Wasser.Tfl"},
  };
  // Only the extension of the last name part changes; an empty extension drops the dot as well,
  // and "a.b.c" becomes "a.b.d".
  for (auto& c : ext) EXPECT_EQ(ChangeExt(Native(c.in), c.ext), Native(c.out)) << c.in;

  struct {
    std::string dir, name, joined;
  } joins[] = {
      {"/dir", "a.xfl", "/dir/a.xfl"},
      {"/dir/", "a.xfl", "/dir/a.xfl"},
      {"/", "a.xfl", "/a.xfl"},
      {"/dir", "/d/a.xfl", "/d/a.xfl"},  // an absolute name stays as it is
      {"", "a.xfl", "a.xfl"},
  };
  // One separator joins the parts, a trailing one on the directory is not doubled, an absolute
  // name wins and an empty directory gives the name alone.
  for (auto& c : joins) EXPECT_EQ(JoinPath(Native(c.dir), Native(c.name)), Native(c.joined)) << c.dir;

  // The lock marker in the single-byte form Ansi gives.
  const std::string s = Ansi("§");
  struct {
    std::string in, lock, backup;
  } marked[] = {
      {"/daten/k1.mwk", "/daten/k1." + s + "mw", "/daten/k1._mw"},
      {"/V1.20/K1.MWK", "/V1.20/K1." + s + "MW", "/V1.20/K1._MW"},  // case kept, dot of the name part
      {"/V1.20/K2.MWK", "/V1.20/K2." + s + "MW", "/V1.20/K2._MW"},
      {"/daten/FILTER", "/daten/FILTER." + s, "/daten/FILTER._"},
      {"/daten.x/kurve", "/daten.x/kurve." + s, "/daten.x/kurve._"},
      {"karte.m", "karte." + s + "m", "karte._m"},
      {"karte.", "karte." + s, "karte._"},
  };
  // The lock name puts § before the first two extension characters ("mwk" gives "§mw"); the backup
  // name puts "_" there ("_mw"). Without an extension the marker alone becomes it ("FILTER" gives
  // "FILTER.§").
  for (auto& c : marked) {
    EXPECT_EQ(LockFileName(Native(c.in)), Native(c.lock)) << c.in;
    EXPECT_EQ(BackupName(Native(c.in)), Native(c.backup)) << c.in;
  }
  // The root keeps its separator; a bare name has no directory.
  EXPECT_EQ(ExtractDir(Native("/a/b/c.txt")), Native("/a/b"));
  EXPECT_EQ(ExtractDir(Native("/c.txt")), Native("/"));
  EXPECT_EQ(ExtractDir("c.txt"), "");
  EXPECT_EQ(ExtractName(Native("/a/b/c.txt")), "c.txt");

  // Case: kept and minded on Linux; on Windows ignored, and kept in lower case.
  const std::string mixed = Native("/Data/Wasser.xfl"), lower = Native("/data/wasser.xfl");
  EXPECT_TRUE(SamePath(mixed, mixed));
  // Whether differing case still names the same file follows the platform flag; PathCase lowers
  // the name only where case is ignored.
  EXPECT_EQ(SamePath(mixed, lower), platform::kCaseInsensitiveNames);
  EXPECT_EQ(PathCase(mixed), platform::kCaseInsensitiveNames ? lower : mixed);
  EXPECT_FALSE(SamePath(mixed, Native("/Data/Wasser.xfm")));
}

TEST(FileNames, ValidDirAndDirOK) {
  ScratchDir dir;
  const std::string root = Native("/");
  // Trailing separators are trimmed except on a root; a missing directory or an empty string gives
  // "".
  EXPECT_EQ(ValidDir(dir.Dir() + root + root + root), dir.Dir());
  EXPECT_EQ(ValidDir(dir.Dir()), dir.Dir());
  EXPECT_EQ(ValidDir(root), root);
  EXPECT_EQ(ValidDir(root + root), root);
  EXPECT_EQ(ValidDir(dir.File("fehlt")), "");
  EXPECT_EQ(ValidDir(""), "");
  // DirOK accepts the empty string but not a missing directory.
  EXPECT_TRUE(DirOK(""));
  EXPECT_TRUE(DirOK(dir.Dir()));
  EXPECT_FALSE(DirOK(dir.File("fehlt")));
  // The drive rules are checked only on platforms that ignore case in names.
  if (platform::kCaseInsensitiveNames) {
    // A drive's root keeps its separator; "/" counts as one.
    EXPECT_EQ(ValidDir("C:"), "C:\\");
    EXPECT_EQ(ValidDir("C:\\"), "C:\\");
    EXPECT_EQ(ValidDir("C:/"), "C:\\");
    EXPECT_EQ(ValidDir(dir.Dir() + "/"), dir.Dir());
  }
}

// The Windows rules: backslash (a slash counts as one too), drive letters, and
// names compared without regard to case.
TEST(FileNames, WindowsRules) {
  // Runs only where the separator is a backslash.
  if (kPathSep != '\\') GTEST_SKIP() << "the Linux rules hold here";
  struct {
    std::string got, want;
  } cases[] = {
      {JoinPath("C:\\DIR", "A.XFL"), "C:\\DIR\\A.XFL"},
      {JoinPath("C:\\DIR\\", "A.XFL"), "C:\\DIR\\A.XFL"},
      {JoinPath("C:\\DIR", "D:\\A.XFL"), "D:\\A.XFL"},
      {JoinPath("C:\\DIR", "\\\\server\\labor\\A.XFL"), "\\\\server\\labor\\A.XFL"},
      {ExtractDir("C:\\DATEN\\K1.MWK"), "C:\\DATEN"},
      {ExtractDir("C:\\QUINTREL.EXE"), "C:\\"},
      {ExtractDir("D:K1.MWK"), "D:"},
      {ExtractName("C:/DATEN/K1.MWK"), "K1.MWK"},
      {ExtractName("D:K1.MWK"), "K1.MWK"},
      {ChangeExt("C:\\V1.20\\FILTER", "xfl"), "C:\\V1.20\\FILTER.xfl"},
      {LockFileName("D:\\DATEN\\K1.MWK"), Ansi("D:\\DATEN\\K1.§MW")},
      {BackupName("D:\\DATEN\\K1.MWK"), "D:\\DATEN\\K1._MW"},
      {PathCase("C:\\Daten\\Wasser.XFL"), "c:\\daten\\wasser.xfl"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
  EXPECT_TRUE(SamePath("C:\\Daten\\A.XFL", "c:\\DATEN\\a.xfl"));
  EXPECT_FALSE(SamePath("C:\\Daten\\A.XFL", "D:\\Daten\\A.XFL"));
  // Shortened to 30, the path keeps its drive, marks the dropped middle with "..." and keeps the
  // file name whole.
  const std::string shortened = AbbrevPath("C:\\LABOR\\QUALITAET\\KARTEN\\2024\\ABLAUF\\NITRAT.MWK", 30);
  EXPECT_EQ(shortened.substr(0, 3), "C:\\");
  EXPECT_NE(shortened.find("..."), std::string::npos);
  EXPECT_EQ(shortened.substr(shortened.size() - 11), "\\NITRAT.MWK");
}

// Paths beyond the old limit of 260 characters work through every file operation.
TEST(FileNames, LongPaths) {
  ScratchDir dir;
  std::string deep = dir.Dir();
  // Adds 40-character directories until the path passes 300 characters, well beyond 260.
  while (deep.size() < 300) {
    deep = JoinPath(deep, std::string(40, 'v'));
    ASSERT_TRUE(platform::DirCreate(deep)) << deep.size();
  }
  const std::string f = JoinPath(deep, "karte.mwk");
  ASSERT_GT(f.size(), 260u);
  ASSERT_TRUE(ReplaceFileWhole(f, {"eins"}));
  // The second replacement has an old file, so it also makes a backup and renames over the long
  // name.
  ASSERT_TRUE(ReplaceFileWhole(f, {"zwei"}));  // with a backup and a rename
  TTxtRFile r;
  r.Open(f, kShareExclusive);
  EXPECT_EQ(r.ReadLn(), "zwei");
  r.Close();
  EXPECT_TRUE(FileExists(BackupName(f)));
  EXPECT_TRUE(SetLock(f));
  EXPECT_TRUE(IsLocked(f));
  ReleaseLock(f);
  std::vector<platform::DirEntry> entries;
  ASSERT_TRUE(platform::ListDir(deep, entries));
  // The file and its backup; the released lock file is gone.
  EXPECT_EQ(entries.size(), 2u);
  EXPECT_TRUE(RemoveFile(f));
  EXPECT_TRUE(RemoveFile(BackupName(f)));
}

TEST(FileNames, AbbrevPath) {
  EXPECT_EQ(AbbrevPath(Native("/daten/wasser.xfl"), 40), Native("/daten/wasser.xfl"));
  EXPECT_EQ(AbbrevPath("wasser.xfl", 5), "wasser.xfl");
  std::string longPath = Native("/labor/qualitaet/kontrollkarten/2024/wasser/ablauf/nitrat.mwk");
  // At width 40, two leading and one trailing directory fit: 6 + 10 + 4 + 7 + 11 = 38 characters.
  std::string a = AbbrevPath(longPath, 40);
  EXPECT_EQ(a, Native("/labor/qualitaet/.../ablauf/nitrat.mwk"));
  EXPECT_LE(a.size(), 40u);
  // The width never drops below 28 or the file name.
  EXPECT_EQ(AbbrevPath(longPath, 10), Native("/labor/.../nitrat.mwk"));
  // The file name alone is over 40 characters, so the path comes back unshortened.
  std::string b = AbbrevPath(Native("/a/" + std::string(40, 'n') + ".mwk"), 10);
  EXPECT_EQ(b, Native("/a/" + std::string(40, 'n') + ".mwk"));
}

TEST(FileHelpers, SmallFilesAndBackups) {
  ScratchDir dir;
  std::string f = dir.File("kurve");
  // A missing file has an empty first line; WriteLineFile ends its line with CR LF, and an LF-only
  // file is read too.
  EXPECT_EQ(ReadFirstLine(f), "");
  WriteLineFile(f, "Erste Zeile");
  EXPECT_EQ(ReadRaw(f), "Erste Zeile\r\n");
  EXPECT_EQ(ReadFirstLine(f), "Erste Zeile");
  WriteRaw(f, "nur LF\nzweite\n");
  EXPECT_EQ(ReadFirstLine(f), "nur LF");

  // MakeBackup copies: the backup gets the content while the file stays in place.
  MakeBackup(f);
  EXPECT_EQ(ReadRaw(dir.File("kurve._")), "nur LF\nzweite\n");
  EXPECT_EQ(ReadRaw(f), "nur LF\nzweite\n");  // still in place until it is rewritten
  TTxtWFile w;
  // Recreating the file leaves the backup as it was; only the next MakeBackup takes the new
  // content.
  w.Open(f, kShareShared);  // recreating the file must not touch the backup
  w.WriteLn("neu");
  w.Close();
  EXPECT_EQ(ReadRaw(dir.File("kurve._")), "nur LF\nzweite\n");
  MakeBackup(f);
  EXPECT_EQ(ReadRaw(dir.File("kurve._")), "neu\r\n");
  // A missing file gets no backup.
  MakeBackup(dir.File("fehlt.mwk"));
  EXPECT_FALSE(std::filesystem::exists(dir.File("fehlt._mw")));

  // CreateEmptyFile empties an existing file. CanCreateFile probes without leaving a file behind
  // and fails, like CreateEmptyFile, when the directory is missing.
  EXPECT_TRUE(CreateEmptyFile(f));
  EXPECT_EQ(ReadRaw(f), "");
  EXPECT_TRUE(CanCreateFile(f));
  EXPECT_TRUE(CanCreateFile(dir.File("probe")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("probe")));
  EXPECT_FALSE(CanCreateFile(dir.File("fehlt/probe")));
  EXPECT_FALSE(CreateEmptyFile(dir.File("fehlt/probe")));
  EXPECT_TRUE(RemoveFile(f));
  EXPECT_FALSE(FileExists(f));
  EXPECT_FALSE(FileExists(""));
}

TEST(FileHelpers, FileAgeAndUniqueName) {
  ScratchDir dir;
  std::string f = dir.File("t");
  WriteRaw(f, "");
  // A leap-day time just before midnight; FileAgeOrZero packs it into an int32 that FileAgeToTime
  // unpacks field by field.
  ASSERT_TRUE(platform::SetFileModified(f, {2024, 2, 29, 23, 59, 58, 0}));
  int32_t age = FileAgeOrZero(f);
  platform::LocalTime t = FileAgeToTime(age);
  EXPECT_EQ(t.year, 2024);
  EXPECT_EQ(t.month, 2);
  EXPECT_EQ(t.day, 29);
  EXPECT_EQ(t.hour, 23);
  EXPECT_EQ(t.minute, 59);
  EXPECT_EQ(t.second, 58);
  // A missing file gives 0.
  EXPECT_EQ(FileAgeOrZero(dir.File("fehlt")), 0);

  std::string u = UniqueName();
  // Eight characters: the first is a letter A to Z, and from the third on each is a digit or A to
  // L. The second is left unchecked.
  ASSERT_EQ(u.size(), 8u);
  EXPECT_TRUE(u[0] >= 'A' && u[0] <= 'Z');
  for (char c : u.substr(2)) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'L')) << u;
}

TEST(FileHelpers, DelayMsWaitsLongerThanAsked) {
  auto t0 = std::chrono::steady_clock::now();
  DelayMs(30);
  // Measured on the steady clock, so changes to the wall clock cannot shorten the wait.
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(30));
}

// Which directories a group syncs, and how often: each sync is seen by the
// platform's observer, on whichever thread it runs.
TEST(DirSyncGroup, SyncsEachDirectoryOnceUnlessItChangesAgain) {
  ScratchDir dir;
  const std::string a = dir.Dir() + "/a", b = dir.Dir() + "/b", c = dir.Dir() + "/c";
  for (const std::string& d : {a, b, c}) ASSERT_TRUE(platform::DirCreate(d));
  std::mutex mutex;
  std::map<std::string, int> synced;
  // Syncs may run on other threads, so the count per directory is kept under the mutex.
  platform::SetDirSyncObserver([&](const std::string& d) {
    std::lock_guard<std::mutex> lock(mutex);
    ++synced[d];
  });
  {
    // Leaving this scope ends the group, which waits for every sync it started.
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
    // b was asked three times; requests made before its sync began can fold into one, so one to
    // three syncs are valid.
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
  // Removes the observer, whose lambda refers to this test's locals, so later syncs cannot call
  // it.
  platform::SetDirSyncObserver(nullptr);
}
