/*
 * Exercises the platform layer the program uses for files, directories, time and processes. File
 * handles are opened with access and share flags, then read, written, synced, reserved and sized.
 * Whole-file calls rename, copy, link, list and set permissions, taking names in Windows-1252 and
 * storing them on disk in UTF-8. A fault counter fails or kills at the Nth mutating call, and
 * RunProgram must pass awkward arguments and the exit status. Child processes run a named
 * QUINTREL_CHILD_ACTION of this binary, and the action's return value becomes their exit status.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/cp1252.h"
#include "support/scratch_dir.h"
#include "platform/platform.h"
#include "support/child_process.h"

using namespace quintrel;
using namespace quintrel::platform;
using quintrel::test::kKilledExitCode;
using quintrel::test::ReadRaw;
using quintrel::test::RunChildAction;
using quintrel::test::ScratchDir;
using quintrel::test::WriteRaw;

namespace {

// Reads a handle to its end through a 7-byte buffer, so 'Hallo Welt' takes reads of 7 and 3 bytes.
// It stops on an error or on a read that returns no bytes.
std::string ReadAllVia(FileHandle h) {
  std::string text;
  char buf[7];
  std::size_t done = 0;
  while (FileRead(h, buf, sizeof buf, done) == 0 && done > 0) text.append(buf, done);
  return text;
}

// Child processes: 0 when the file opens with the mode given (decimal), else 1.
QUINTREL_CHILD_ACTION(OpenFile) {
  FileHandle h = kNoFile;
  // The mode arrives as decimal text and is parsed back with stoi. The exit status tells the
  // parent whether the open was allowed.
  return FileOpen(args.at(0), std::stoi(args.at(1)), h) == 0 ? 0 : 1;
}

QUINTREL_CHILD_ACTION(KilledOnSecondOperation) {
  const std::string a = args.at(0), b = args.at(1);
  // Kill at the second counted operation: the rename moves a to b, the delete removes b, and the
  // process dies there. The final write never recreates a, so the parent finds neither file.
  SetFault(2, FaultMode::Kill);
  WriteRaw(a, "x");
  FileRename(a, b);  // 1
  FileDelete(b);     // 2, then killed
  WriteRaw(a, "never");
  return 0;
}

QUINTREL_CHILD_ACTION(ExitAtOnce) { return 0; }

// The id of a child process that has ended.
std::uint32_t ExitedChildId() {
  quintrel::test::ChildProcess child;
  // Returns 0 if the child cannot start, which the caller treats as failure.
  if (!child.StartAction("ExitAtOnce", {})) return 0;
  // The id is taken before Wait; afterwards that process has ended, which AliveStartTimeAndHost
  // relies on.
  const std::uint32_t pid = child.Id();
  child.Wait();
  return pid;
}

} // namespace

TEST(Platform, CreateWriteReadAndErrors) {
  ScratchDir dir;
  std::string f = dir.File("a.txt");
  FileHandle h = kNoFile;
  ASSERT_EQ(FileCreate(f, h), 0);
  std::size_t done = 0;
  ASSERT_EQ(FileWrite(h, "Hallo Welt", 10, done), 0);
  EXPECT_EQ(done, 10u);
  EXPECT_EQ(FileSync(h), 0);
  EXPECT_EQ(FileClose(h), 0);
  EXPECT_EQ(FileSize(f), 10);

  ASSERT_EQ(FileOpen(f, kAccessRead, h), 0);
  EXPECT_EQ(ReadAllVia(h), "Hallo Welt");
  FileClose(h);

  EXPECT_NE(FileOpen(dir.File("fehlt.txt"), kAccessRead, h), 0);
  EXPECT_EQ(h, kNoFile);
  EXPECT_NE(FileOpen(dir.Dir(), kAccessRead, h), 0);  // a directory is no file
  EXPECT_EQ(FileCreateNew(f, h), ExistsErrorCode());
  EXPECT_EQ(FileSize(dir.File("fehlt.txt")), -1);

  // Creating anew empties the file but leaves a second link to it alone.
  ASSERT_TRUE(FileLink(f, dir.File("b.txt")));
  // A second link of the same name fails, since b.txt now exists.
  EXPECT_FALSE(FileLink(f, dir.File("b.txt")));
  ASSERT_EQ(FileCreate(f, h), 0);
  FileClose(h);
  EXPECT_EQ(FileSize(f), 0);
  // b.txt keeps its 10 bytes while f reads 0, so FileCreate must not truncate the data the two
  // links share.
  EXPECT_EQ(ReadRaw(dir.File("b.txt")), "Hallo Welt");
}

TEST(Platform, RoomReservedAheadLeavesTheSizeAndWhatIsAppended) {
  ScratchDir dir;
  const std::string f = dir.File("journal.jnl");
  WriteRaw(f, "Kopf\r\n");
  FileHandle h = kNoFile;
  ASSERT_EQ(FileOpen(f, kAccessAppend, h), 0);
  // Reserving 1 MiB ahead leaves the size at the 6 bytes of the head. A larger reserve between the
  // writes does not move where appends go, so 6 + 8 + 8 gives 22.
  FileReserve(h, 1 << 20);
  EXPECT_EQ(FileSize(f), 6);
  std::size_t done = 0;
  ASSERT_EQ(FileWrite(h, "Satz 1\r\n", 8, done), 0);
  FileReserve(h, 1 << 21);
  ASSERT_EQ(FileWrite(h, "Satz 2\r\n", 8, done), 0);
  EXPECT_EQ(FileSync(h), 0);
  EXPECT_EQ(FileClose(h), 0);
  EXPECT_EQ(FileSize(f), 22);
  EXPECT_EQ(ReadRaw(f), "Kopf\r\nSatz 1\r\nSatz 2\r\n");
}

TEST(Platform, ExistsDeleteRenameCopy) {
  ScratchDir dir;
  std::string a = dir.File("a"), b = dir.File("b");
  WriteRaw(a, "alt");
  WriteRaw(b, "neu");
  EXPECT_TRUE(FileExists(a));
  EXPECT_FALSE(FileExists(dir.Dir()));
  EXPECT_TRUE(DirExists(dir.Dir()));
  EXPECT_FALSE(DirExists(a));
  EXPECT_FALSE(DirExists(""));
  // Rename replaces an existing target: a now holds b's text and b is gone.
  EXPECT_TRUE(FileRename(b, a));  // replaces the target
  EXPECT_EQ(ReadRaw(a), "neu");
  EXPECT_FALSE(FileExists(b));
  EXPECT_TRUE(FileCopy(a, b));
  EXPECT_EQ(ReadRaw(b), "neu");
  EXPECT_TRUE(FileDelete(b));
  EXPECT_FALSE(FileDelete(b));
  EXPECT_FALSE(FileRename(b, a));
}

TEST(Platform, ShareFlagsWithinAndAcrossProcesses) {
  ScratchDir dir;
  std::string f = dir.File("k.mwk");
  WriteRaw(f, "x");
  FileHandle one = kNoFile, two = kNoFile;

  // While one handle holds the file exclusively, every further open or create of it fails, in this
  // process as well as in others.
  ASSERT_EQ(FileOpen(f, kAccessRead | kShareExclusive, one), 0);
  EXPECT_NE(FileOpen(f, kAccessRead, two), 0);
  EXPECT_NE(FileOpen(f, kAccessReadWrite | kShareExclusive, two), 0);
  FileHandle created = kNoFile;
  EXPECT_NE(FileCreate(f, created), 0);  // no recreating under an exclusive holder
  // Another process is refused as well.
  EXPECT_EQ(RunChildAction("OpenFile", {f, std::to_string(kAccessRead)}), 1);
  FileClose(one);
  EXPECT_EQ(ReadRaw(f), "x");  // (Windows lets nobody read it while it is held)
  // With the holder closed, the child's exclusive open succeeds and it exits 0.
  EXPECT_EQ(RunChildAction("OpenFile", {f, std::to_string(kAccessRead | kShareExclusive)}), 0);

  // Shared holders admit each other but not an exclusive opener.
  ASSERT_EQ(FileOpen(f, kAccessRead, one), 0);
  ASSERT_EQ(FileOpen(f, kAccessReadWrite, two), 0);
  FileHandle three = kNoFile;
  EXPECT_NE(FileOpen(f, kAccessRead | kShareExclusive, three), 0);
  FileClose(one);
  FileClose(two);
  ASSERT_EQ(FileOpen(f, kAccessRead | kShareExclusive, three), 0);
  FileClose(three);
}

TEST(Platform, NamesAreWindows1252InsideAndUtf8OnDisk) {
  ScratchDir dir;
  // Ansi gives the Windows-1252 bytes that FileCreate is handed, yet the file must appear on disk
  // under the UTF-8 spelling of the same name.
  std::string name = Ansi("Kürve.§MW");
  std::string f = dir.Dir() + "/" + name;
  FileHandle h = kNoFile;
  ASSERT_EQ(FileCreate(f, h), 0);
  FileClose(h);
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dir.Dir()) / quintrel::test::U8Path("Kürve.§MW")));
  std::vector<DirEntry> entries;
  ASSERT_TRUE(ListDir(dir.Dir(), entries));
  std::filesystem::create_directory(std::filesystem::path(dir.Dir()) / "unter");
  // The second listing, after 'unter' is created, yields 2 entries rather than 3. So ListDir
  // replaces the vector instead of appending, and it leaves out '.' and '..'.
  ASSERT_TRUE(ListDir(dir.Dir(), entries));
  ASSERT_EQ(entries.size(), 2u);
  std::sort(entries.begin(), entries.end(), [](auto& x, auto& y) { return x.name < y.name; });
  EXPECT_EQ(entries[0].name, name);
  EXPECT_FALSE(entries[0].isDir);
  EXPECT_EQ(entries[1].name, "unter");
  EXPECT_TRUE(entries[1].isDir);
  EXPECT_FALSE(ListDir(dir.File("fehlt"), entries));
}

TEST(Platform, ModificationTimeRoundTrip) {
  ScratchDir dir;
  std::string f = dir.File("t");
  WriteRaw(f, "");
  LocalTime set{2023, 3, 26, 1, 30, 20, 0};
  ASSERT_TRUE(SetFileModified(f, set));
  LocalTime got;
  ASSERT_TRUE(FileModified(f, got));
  EXPECT_EQ(got.year, 2023);
  EXPECT_EQ(got.month, 3);
  EXPECT_EQ(got.day, 26);
  // Hour and minute are compared together as 90 minutes after midnight, the 01:30 that was set.
  EXPECT_EQ(got.hour * 60 + got.minute, 90);
  EXPECT_EQ(got.second, 20);
  EXPECT_FALSE(FileModified(dir.File("fehlt"), got));

  // Size and time in one look, as each would give them; none for a directory.
  WriteRaw(f, "zwölf Zeichen");
  ASSERT_TRUE(SetFileModified(f, set));
  std::int64_t size = -1;
  LocalTime both;
  // Size and time are fetched in one call and must match FileSize and the time set just before.
  ASSERT_TRUE(FileSizeAndModified(f, size, both));
  EXPECT_EQ(size, FileSize(f));
  EXPECT_EQ(both.hour * 60 + both.minute, 90);
  EXPECT_EQ(both.second, 20);
  EXPECT_FALSE(FileSizeAndModified(dir.File("fehlt"), size, both));
  EXPECT_FALSE(FileSizeAndModified(dir.Dir(), size, both));

  // The size of an open file follows what is written to it.
  FileHandle h = kNoFile;
  ASSERT_EQ(FileOpen(f, kAccessAppend, h), 0);
  EXPECT_EQ(OpenFileSize(h), FileSize(f));
  std::size_t done = 0;
  ASSERT_EQ(FileWrite(h, "abc", 3, done), 0);
  // After appending 3 bytes through the open handle, its size is the earlier size plus 3, without
  // closing first.
  EXPECT_EQ(OpenFileSize(h), size + 3);
  FileClose(h);
}

TEST(Platform, ClockProgramAndDirectories) {
  LocalTime now = Now();
  EXPECT_GE(now.year, 2020);
  EXPECT_TRUE(now.month >= 1 && now.month <= 12);
  std::uint32_t t0 = TickCount();
  SleepMs(40);
  // Only 15 of the 40 ms slept are required, leaving room for coarse timers; the unsigned
  // difference still holds if the tick count wraps.
  EXPECT_GE(TickCount() - t0, 15u);
  EXPECT_NE(ProgramPath().find("test_platform"), std::string::npos);
  EXPECT_TRUE(DirExists(CurrentDir()));
  EXPECT_TRUE(DirExists(TempDir()));
  EXPECT_EQ(ProcessId(), static_cast<std::uint32_t>(getpid()));
  WarningSound();  // must not fail without a terminal
}

TEST(Platform, FaultInjectionFailsTheNthMutatingOperation) {
  ScratchDir dir;
  std::string f = dir.File("f");
  // Fail mode makes only the third counted operation fail; counting continues, so the fourth write
  // succeeds.
  SetFault(3, FaultMode::Fail);
  FileHandle h = kNoFile;
  ASSERT_EQ(FileCreate(f, h), 0);                 // 1
  std::size_t done = 0;
  EXPECT_EQ(FileWrite(h, "ab", 2, done), 0);      // 2
  EXPECT_NE(FileWrite(h, "cd", 2, done), 0);      // 3 fails
  EXPECT_EQ(FileWrite(h, "ef", 2, done), 0);      // 4
  FileClose(h);
  // The create and three writes make 4, so FileClose is not counted.
  EXPECT_EQ(MutatingOpCount(), 4);
  ClearFault();
  // The failed write left nothing behind, so the file holds 'ab' followed by 'ef'.
  EXPECT_EQ(ReadRaw(f), "abef");
}

TEST(Platform, FaultInjectionKillsAfterTheNthOperation) {
  ScratchDir dir;
  std::string a = dir.File("a"), b = dir.File("b");
  EXPECT_EQ(RunChildAction("KilledOnSecondOperation", {a, b}), kKilledExitCode);
  EXPECT_FALSE(std::filesystem::exists(a));
  EXPECT_FALSE(std::filesystem::exists(b));
}

TEST(PlatformLinksAndModes, LinkTargetPermissionsAndDirectories) {
  ScratchDir dir;
  std::string file = dir.File("karte.mwk");
  WriteRaw(file, "x");
  std::error_code ec;
  std::filesystem::create_symlink("karte.mwk", dir.File("link.mwk"), ec);
  if (!ec) std::filesystem::create_symlink("link.mwk", dir.File("link2.mwk"), ec);
  if (!ec) {
    // link2 points to link, which points to karte.mwk, both by relative names; LinkTarget follows
    // the whole chain to the real file.
    EXPECT_TRUE(std::filesystem::equivalent(file, LinkTarget(dir.File("link2.mwk"))));
  } else if (kPathSep == '/') {
    ADD_FAILURE() << "no symbolic link: " << ec.message();
  }  // Windows makes symbolic links only with a privilege (and wine not at all)
  EXPECT_EQ(file, LinkTarget(file));

  // Windows keeps only the read-only flag: a file is 0444 or 0666 there.
  const std::uint32_t writable = kPathSep == '\\' ? 0666u : 0640u;
  std::uint32_t mode = 0;
  ASSERT_TRUE(SetFilePermissions(file, 0640));
  ASSERT_TRUE(FilePermissions(file, mode));
  EXPECT_EQ(writable, mode);
  EXPECT_TRUE(FileWritable(file));
  ASSERT_TRUE(SetFilePermissions(file, 0444));
  ASSERT_TRUE(FilePermissions(file, mode));
  EXPECT_EQ(0444u, mode);
  ASSERT_TRUE(SetFilePermissions(file, 0640));
  EXPECT_FALSE(FilePermissions(dir.File("fehlt"), mode));

  std::string sub = dir.File("verlauf");
  EXPECT_TRUE(DirCreate(sub));
  EXPECT_TRUE(DirCreate(sub));  // exists already: still fine
  EXPECT_TRUE(DirExists(sub));
  EXPECT_FALSE(DirCreate(file));  // a file of that name is no directory
  EXPECT_TRUE(DirDelete(sub));
  EXPECT_FALSE(DirExists(sub));
}

// Arguments that a command line must quote or escape to hand over unchanged.
std::vector<std::string> AwkwardArguments() {
  // Each needs quoting or escaping: an inner blank, an empty argument, inner quotes, a trailing
  // backslash that could escape a closing quote, backslashes right before a quote, and a tab.
  return {"plain", "two words", "", "say \"hi\"", "C:\\dir with blank\\", "back\\\\slashes\\\"quote", "tab\there"};
}

// Exit status 7 only for the exact list, so any changed, lost or extra argument shows as 1.
QUINTREL_CHILD_ACTION(ExpectAwkwardArguments) { return args == AwkwardArguments() ? 7 : 1; }

TEST(PlatformProcesses, RunProgramHandsOverEveryArgumentAndTheExitStatus) {
  std::vector<std::string> args = {"--quintrel-child", "ExpectAwkwardArguments"};
  for (const std::string& a : AwkwardArguments()) args.push_back(a);
  // The first two arguments make the child run ExpectAwkwardArguments, and 7 proves both the
  // arguments and the exit status came through.
  EXPECT_EQ(RunProgram(ProgramPath(), args), 7);
  EXPECT_EQ(RunProgram(ProgramPath(), {"--quintrel-child", "ExpectAwkwardArguments", "other"}), 1);
  // A program that does not exist gives -1 rather than an exit status.
  EXPECT_EQ(RunProgram(ProgramPath() + ".fehlt", {}), -1);
}

TEST(PlatformProcesses, AliveStartTimeAndHost) {
  EXPECT_TRUE(ProcessAlive(ProcessId()));
  EXPECT_NE(0u, ProcessStartTime(ProcessId()));
  const std::uint32_t pid = ExitedChildId();
  ASSERT_NE(0u, pid);
  EXPECT_FALSE(ProcessAlive(pid));
  EXPECT_EQ(0u, ProcessStartTime(pid));
  EXPECT_FALSE(HostName().empty());
}

TEST(Platform, Utf8OfEveryByteAndOfMixedRuns) {
  // Every byte alone, then the same bytes between ASCII runs: the appended form
  // gives what the byte-by-byte form gives.
  std::string all, perByte;
  for (int b = 1; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    const std::string utf8 = Utf8(one);
    if (b < 0x80) EXPECT_EQ(utf8, one);
    else EXPECT_GE(utf8.size(), 2u) << b;
    // Each byte sits after 'ab', so the whole string must convert exactly like its pieces one
    // after another.
    all += "ab" + one;
    perByte += "ab" + utf8;
  }
  EXPECT_EQ(Utf8(all), perByte);
  std::string appended = "x";
  AppendUtf8(appended, all);
  EXPECT_EQ(appended, "x" + perByte);
  // ASCII runs of every length around the sixteen characters looked at at once.
  std::string mixed, mixedPerByte;
  for (int b = 0x80; b < 256; ++b) {
    // Run lengths b % 37 range from 0 to 36, both shorter and longer than the sixteen characters
    // the comment names.
    const std::string run(static_cast<std::size_t>(b % 37), static_cast<char>('a' + b % 26));
    mixed += run + std::string(1, static_cast<char>(b));
    mixedPerByte += run + Utf8(std::string(1, static_cast<char>(b)));
  }
  EXPECT_EQ(Utf8(mixed + "tail of ascii only, longer than sixteen"), mixedPerByte + "tail of ascii only, longer than sixteen");
  // Umlauts, µ and the euro sign go from their Windows-1252 bytes to the same UTF-8 text.
  EXPECT_EQ(Utf8(Ansi("Größe 5 µg €")), "Größe 5 µg €");
  // 0x81 has no character in Windows-1252 and becomes U+FFFD, the replacement character.
  EXPECT_EQ(Utf8("\x81"), "\xEF\xBF\xBD");
}
