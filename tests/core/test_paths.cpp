/*
 * Covers the file-name rules and the small file helpers: extension changes, joins, lock and backup
 * names, directory checks, case handling, path shortening, and writing, backing up and locking on
 * paths over 260 characters. Expected paths are written with "/" and turned into the platform's
 * form by Native, so one table serves Linux and Windows; the Windows-only cases skip elsewhere.
 * File work happens in a ScratchDir, and ReadRaw shows the exact bytes, line endings included.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "core/busy_wait.h"
#include "core/cp1252.h"
#include "core/file_backup.h"
#include "core/file_objects.h"
#include "core/locks.h"
#include "core/paths.h"
#include "platform/platform.h"
#include "support/platform_paths.h"
#include "support/scratch_dir.h"

using namespace quintrel;
using quintrel::test::Native;
using quintrel::test::ReadRaw;
using quintrel::test::ScratchDir;
using quintrel::test::WriteRaw;

// --- names and small helpers -------------------------------------------------

// Written with "/" and held in the platform's form: the rules about extensions,
// joins and marked names are the same with either separator.
TEST(FileNames, ChangeExtJoinPathBackupAndLockNames) {
  // ChangeExt replaces only what follows the last dot of the name part and takes the new
  // extension's case as given; an empty extension drops the dot too.
  struct {
    std::string in, ext, out;
  } ext[] = {
      {"/daten/wasser.xfl", "bak", "/daten/wasser.bak"},
      {"/daten/wasser.xfl", "", "/daten/wasser"},
      {"/daten/v1.2/kurve", "mwk", "/daten/v1.2/kurve.mwk"},  // a "." of a directory is no extension
      {"a.b.c", "d", "a.b.d"},
      {"Daten/Wasser.XFL", "Tfl", "Daten/Wasser.Tfl"},
  };
  for (auto& c : ext) EXPECT_EQ(ChangeExt(Native(c.in), c.ext), Native(c.out)) << c.in;

  // JoinPath adds one separator unless the directory already ends in one, and an empty directory
  // leaves the name alone.
  struct {
    std::string dir, name, joined;
  } joins[] = {
      {"/dir", "a.xfl", "/dir/a.xfl"},
      {"/dir/", "a.xfl", "/dir/a.xfl"},
      {"/", "a.xfl", "/a.xfl"},
      {"/dir", "/d/a.xfl", "/d/a.xfl"},  // an absolute name stays as it is
      {"", "a.xfl", "a.xfl"},
  };
  for (auto& c : joins) EXPECT_EQ(JoinPath(Native(c.dir), Native(c.name)), Native(c.joined)) << c.dir;

  // The § is converted with Ansi so the expected byte matches the single-byte form held in the
  // lock name.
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
  // Both names keep the first two characters of the extension after a mark, so k1.mwk gives k1.§mw
  // and k1._mw; a name with no or an empty extension gets the bare mark after a dot.
  for (auto& c : marked) {
    EXPECT_EQ(LockFileName(Native(c.in)), Native(c.lock)) << c.in;
    EXPECT_EQ(BackupName(Native(c.in)), Native(c.backup)) << c.in;
  }
  // ExtractDir keeps the separator when the directory is the root, and a bare name has no
  // directory.
  EXPECT_EQ(ExtractDir(Native("/a/b/c.txt")), Native("/a/b"));
  EXPECT_EQ(ExtractDir(Native("/c.txt")), Native("/"));
  EXPECT_EQ(ExtractDir("c.txt"), "");
  EXPECT_EQ(ExtractName(Native("/a/b/c.txt")), "c.txt");

  // Case: kept and minded on Linux; on Windows ignored, and kept in lower case.
  const std::string mixed = Native("/Data/Wasser.xfl"), lower = Native("/data/wasser.xfl");
  EXPECT_TRUE(SamePath(mixed, mixed));
  // Comparison and the case-folded form follow platform::kCaseInsensitiveNames, so the same lines
  // check both platforms.
  EXPECT_EQ(SamePath(mixed, lower), platform::kCaseInsensitiveNames);
  EXPECT_EQ(PathCase(mixed), platform::kCaseInsensitiveNames ? lower : mixed);
  EXPECT_FALSE(SamePath(mixed, Native("/Data/Wasser.xfm")));
}

TEST(FileNames, ValidDirAndDirOK) {
  ScratchDir dir;
  const std::string root = Native("/");
  // ValidDir drops repeated trailing separators but keeps a lone root; a missing directory or an
  // empty name gives an empty result.
  EXPECT_EQ(ValidDir(dir.Dir() + root + root + root), dir.Dir());
  EXPECT_EQ(ValidDir(dir.Dir()), dir.Dir());
  EXPECT_EQ(ValidDir(root), root);
  EXPECT_EQ(ValidDir(root + root), root);
  EXPECT_EQ(ValidDir(dir.File("fehlt")), "");
  EXPECT_EQ(ValidDir(""), "");
  // An empty name passes DirOK even though ValidDir returns empty for it.
  EXPECT_TRUE(DirOK(""));
  EXPECT_TRUE(DirOK(dir.Dir()));
  EXPECT_FALSE(DirOK(dir.File("fehlt")));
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
  // Shortened to 30, the path keeps its drive root in front and its last separator and file name
  // at the end, with "..." between.
  const std::string shortened = AbbrevPath("C:\\LABOR\\QUALITAET\\KARTEN\\2024\\ABLAUF\\NITRAT.MWK", 30);
  EXPECT_EQ(shortened.substr(0, 3), "C:\\");
  EXPECT_NE(shortened.find("..."), std::string::npos);
  EXPECT_EQ(shortened.substr(shortened.size() - 11), "\\NITRAT.MWK");
}

// Paths beyond the old limit of 260 characters work through every file operation.
TEST(FileNames, LongPaths) {
  ScratchDir dir;
  std::string deep = dir.Dir();
  // Each step adds a 40-character directory plus a separator, 41 characters, until the directory
  // passes 300, so the file path is surely over 260.
  while (deep.size() < 300) {
    deep = JoinPath(deep, std::string(40, 'v'));
    ASSERT_TRUE(platform::DirCreate(deep)) << deep.size();
  }
  const std::string f = JoinPath(deep, "karte.mwk");
  ASSERT_GT(f.size(), 260u);
  ASSERT_TRUE(ReplaceFileWhole(f, {"eins"}));
  ASSERT_TRUE(ReplaceFileWhole(f, {"zwei"}));  // with a backup and a rename
  TTxtRFile r;
  r.Open(f, kShareExclusive);
  EXPECT_EQ(r.ReadLn(), "zwei");
  r.Close();
  // The second rewrite left a backup beside the file.
  EXPECT_TRUE(FileExists(BackupName(f)));
  EXPECT_TRUE(SetLock(f));
  EXPECT_TRUE(IsLocked(f));
  ReleaseLock(f);
  std::vector<platform::DirEntry> entries;
  ASSERT_TRUE(platform::ListDir(deep, entries));
  // Only the file and its backup remain, so ReleaseLock removed the lock file.
  EXPECT_EQ(entries.size(), 2u);
  EXPECT_TRUE(RemoveFile(f));
  EXPECT_TRUE(RemoveFile(BackupName(f)));
}

TEST(FileNames, AbbrevPath) {
  // A path that fits comes back as it is, and so does a bare name, however narrow the width.
  EXPECT_EQ(AbbrevPath(Native("/daten/wasser.xfl"), 40), Native("/daten/wasser.xfl"));
  EXPECT_EQ(AbbrevPath("wasser.xfl", 5), "wasser.xfl");
  std::string longPath = Native("/labor/qualitaet/kontrollkarten/2024/wasser/ablauf/nitrat.mwk");
  std::string a = AbbrevPath(longPath, 40);
  // The middle directories go: /labor/qualitaet/ plus .../ plus ablauf/nitrat.mwk makes 38
  // characters, within 40.
  EXPECT_EQ(a, Native("/labor/qualitaet/.../ablauf/nitrat.mwk"));
  EXPECT_LE(a.size(), 40u);
  // The width never drops below 28 or the file name.
  EXPECT_EQ(AbbrevPath(longPath, 10), Native("/labor/.../nitrat.mwk"));
  // Here the name alone is longer than 28 and there is no middle directory to drop, so the
  // 47-character path comes back whole.
  std::string b = AbbrevPath(Native("/a/" + std::string(40, 'n') + ".mwk"), 10);
  EXPECT_EQ(b, Native("/a/" + std::string(40, 'n') + ".mwk"));
}

TEST(FileHelpers, SmallFilesAndBackups) {
  ScratchDir dir;
  std::string f = dir.File("kurve");
  // A missing file reads as an empty first line.
  EXPECT_EQ(ReadFirstLine(f), "");
  WriteLineFile(f, "Erste Zeile");
  // WriteLineFile ends its line with CR LF; ReadFirstLine also accepts a bare LF.
  EXPECT_EQ(ReadRaw(f), "Erste Zeile\r\n");
  EXPECT_EQ(ReadFirstLine(f), "Erste Zeile");
  WriteRaw(f, "nur LF\nzweite\n");
  EXPECT_EQ(ReadFirstLine(f), "nur LF");

  // MakeBackup copies rather than moves; for a name without extension the backup is kurve._.
  MakeBackup(f);
  EXPECT_EQ(ReadRaw(dir.File("kurve._")), "nur LF\nzweite\n");
  EXPECT_EQ(ReadRaw(f), "nur LF\nzweite\n");  // still in place until it is rewritten
  TTxtWFile w;
  w.Open(f, kShareShared);  // recreating the file must not touch the backup
  w.WriteLn("neu");
  w.Close();
  EXPECT_EQ(ReadRaw(dir.File("kurve._")), "nur LF\nzweite\n");
  MakeBackup(f);
  EXPECT_EQ(ReadRaw(dir.File("kurve._")), "neu\r\n");
  // A missing file makes no backup.
  MakeBackup(dir.File("fehlt.mwk"));
  EXPECT_FALSE(std::filesystem::exists(dir.File("fehlt._mw")));

  // CreateEmptyFile cuts an existing file to zero bytes.
  EXPECT_TRUE(CreateEmptyFile(f));
  EXPECT_EQ(ReadRaw(f), "");
  // CanCreateFile leaves no file behind; a missing parent directory makes it and CreateEmptyFile
  // fail.
  EXPECT_TRUE(CanCreateFile(f));
  EXPECT_TRUE(CanCreateFile(dir.File("probe")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("probe")));
  EXPECT_FALSE(CanCreateFile(dir.File("fehlt/probe")));
  EXPECT_FALSE(CreateEmptyFile(dir.File("fehlt/probe")));
  EXPECT_TRUE(RemoveFile(f));
  EXPECT_FALSE(FileExists(f));
  // An empty name never exists.
  EXPECT_FALSE(FileExists(""));
}

TEST(FileHelpers, FileAgeAndUniqueName) {
  ScratchDir dir;
  std::string f = dir.File("t");
  WriteRaw(f, "");
  // A leap day at 23:59:58 comes back field by field from the packed int32 age; a missing file
  // gives 0.
  ASSERT_TRUE(platform::SetFileModified(f, {2024, 2, 29, 23, 59, 58, 0}));
  int32_t age = FileAgeOrZero(f);
  platform::LocalTime t = FileAgeToTime(age);
  EXPECT_EQ(t.year, 2024);
  EXPECT_EQ(t.month, 2);
  EXPECT_EQ(t.day, 29);
  EXPECT_EQ(t.hour, 23);
  EXPECT_EQ(t.minute, 59);
  EXPECT_EQ(t.second, 58);
  EXPECT_EQ(FileAgeOrZero(dir.File("fehlt")), 0);

  std::string u = UniqueName();
  ASSERT_EQ(u.size(), 8u);
  EXPECT_TRUE(u[0] >= 'A' && u[0] <= 'Z');
  // Eight characters, a capital letter first and from the third on only digits and A to L; the
  // second one is not checked.
  for (char c : u.substr(2)) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'L')) << u;
}

TEST(FileHelpers, DelayMsWaitsLongerThanAsked) {
  auto t0 = std::chrono::steady_clock::now();
  // DelayMs may overshoot but must not return before the 30 ms asked for, measured on the steady
  // clock.
  DelayMs(30);
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(30));
}
