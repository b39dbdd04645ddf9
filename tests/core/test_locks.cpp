#include <gtest/gtest.h>


#include <chrono>
#include <filesystem>

#include "core/cp1252.h"
#include "core/file_objects.h"
#include "core/locks.h"
#include "core/section_list.h"
#include "support/child_process.h"
#include "support/scratch_dir.h"
#include "support/fake_messages.h"

using namespace quintrel;
using namespace std::chrono_literals;
using quintrel::test::AgeFile;
using quintrel::test::FakeMessages;
using quintrel::test::ReadRaw;
using quintrel::test::RunChildAction;
using quintrel::test::ScratchDir;
using quintrel::test::WriteRaw;

namespace {

// Another process asking about the lock of args[0]: exit code 1 when locked.
QUINTREL_CHILD_ACTION(IsLocked) { return IsLocked(args.at(0)) ? 1 : 0; }
// 0 when it could set the lock.
QUINTREL_CHILD_ACTION(SetLock) { return SetLock(args.at(0)) ? 0 : 1; }
// 0 when the file was free and the lock is now its.
QUINTREL_CHILD_ACTION(TakeLock) { return !IsLocked(args.at(0)) && SetLock(args.at(0)) ? 0 : 1; }

// Holds args[0] open exclusively and says so in the file args[1] ("o" opened,
// "f" failed) until the file args[2] appears.
QUINTREL_CHILD_ACTION(HoldExclusive) {
  TTxtRFile r;
  r.Open(args.at(0), kShareExclusive);
  quintrel::test::Signal(args.at(1), r.Failed ? "f" : "o");
  quintrel::test::AwaitSignal(args.at(2));
  r.Close();
  return 0;
}

platform::LocalTime At(int y, int mo, int d, int h, int mi, int s = 0) { return {y, mo, d, h, mi, s, 0}; }

} // namespace

TEST(Locks, StalenessRule) {
  struct {
    const char* what;
    platform::LocalTime lock, now;
    bool stale;
  } cases[] = {
      {"10 minutes", At(2024, 5, 10, 9, 50), At(2024, 5, 10, 10, 0), false},
      {"exactly 360 minutes", At(2024, 5, 10, 4, 0), At(2024, 5, 10, 10, 0), false},
      {"361 minutes", At(2024, 5, 10, 3, 59), At(2024, 5, 10, 10, 0), true},
      {"seconds are ignored", At(2024, 5, 10, 4, 0, 1), At(2024, 5, 10, 10, 0, 59), false},
      {"23:00 yesterday at 01:00", At(2024, 5, 9, 23, 0), At(2024, 5, 10, 1, 0), false},
      {"yesterday across a month end", At(2024, 2, 29, 22, 0), At(2024, 3, 1, 3, 0), false},
      {"yesterday morning", At(2024, 5, 9, 10, 0), At(2024, 5, 10, 1, 0), true},
      {"two days ago, later clock time", At(2024, 5, 8, 23, 59), At(2024, 5, 10, 0, 1), true},
      {"later today", At(2024, 5, 10, 18, 0), At(2024, 5, 10, 10, 0), false},
      {"tomorrow early", At(2024, 5, 11, 0, 5), At(2024, 5, 10, 23, 0), false},
      {"next year", At(2025, 1, 1, 0, 0), At(2024, 12, 31, 12, 0), false},
  };
  for (auto& c : cases) EXPECT_EQ(LockTimeStale(c.lock, c.now), c.stale) << c.what;
}

TEST(Locks, SetTestRelease) {
  ScratchDir dir;
  std::string f = dir.File("karte.mwk");
  std::string lock = dir.File("karte.§mw");  // UTF-8 on disk
  EXPECT_FALSE(IsLocked(f));
  EXPECT_TRUE(SetLock(f));
  EXPECT_EQ(ReadRaw(lock), "Locked\r\n");
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dir.Dir()) / quintrel::test::U8Path("karte.§mw")));
  EXPECT_EQ(dir.Count(), 1);  // the lock alone: the name it was written under first is gone
  EXPECT_TRUE(IsLocked(f));
  EXPECT_TRUE(SetLock(f));  // our own lock is renewed
  ReleaseLock(f);
  EXPECT_FALSE(quintrel::test::Exists(lock));
  EXPECT_FALSE(IsLocked(f));
  ReleaseLock(f);   // no lock file: no error
  ReleaseLock("");  // no name: nothing
  // Files that differ after the first "." of their directory have locks of their own.
  std::filesystem::create_directory(dir.File("v1.20"));
  EXPECT_TRUE(SetLock(dir.File("v1.20/K1.MWK")));
  EXPECT_FALSE(IsLocked(dir.File("v1.20/K2.MWK")));
  ReleaseLock(dir.File("v1.20/K1.MWK"));
  EXPECT_EQ(LockMessage("/d/k.mwk"),
            Ansi("Auf Datei /d/k.mwk\rkann momentan nicht zugegriffen werden, da sie\r"
                 "gerade von einem anderen Benutzer bearbeitet wird!"));
  EXPECT_EQ(LockMessage(std::string(300, 'x')).size(), 255u);
}

TEST(Locks, RenewingOurLockNeverLeavesTheFileWithoutOne) {
  ScratchDir dir;
  std::string f = dir.File("filter.xfl");
  std::string lock = Utf8(LockFileName(f));
  ASSERT_TRUE(SetLock(f));
  // A second name for the lock file shows whether renewing deleted and recreated it:
  // in between, another process would have found no lock and taken it as well.
  std::string probe = dir.File("probe");
  std::filesystem::create_hard_link(quintrel::test::U8Path(lock), quintrel::test::U8Path(probe));
  AgeFile(lock, 7h);
  EXPECT_TRUE(SetLock(f));
  EXPECT_TRUE(std::filesystem::equivalent(quintrel::test::U8Path(lock), quintrel::test::U8Path(probe)));
  EXPECT_EQ(ReadRaw(lock), "Locked\r\n");
  // Renewed: another process finds it fresh, not stale.
  EXPECT_EQ(RunChildAction("IsLocked", {f}), 1);
  ReleaseLock(f);
}

TEST(Locks, AgeOfTheLockFileDecides) {
  ScratchDir dir;
  std::string f = dir.File("filter.xfl");
  std::string lock = Utf8(LockFileName(f));
  struct {
    std::chrono::minutes age;
    bool locked;
  } cases[] = {{10min, true}, {-3h, true}, {361min, false}, {48h, false}, {-48h, true}};
  for (auto& c : cases) {
    WriteRaw(lock, "Locked\r\n");
    AgeFile(lock, c.age);
    EXPECT_EQ(IsLocked(f), c.locked) << c.age.count();
    EXPECT_EQ(quintrel::test::Exists(lock), c.locked) << "a stale lock is deleted";
  }
}

TEST(Locks, ALockOfAnotherProcessKeepsUsOut) {
  ScratchDir dir;
  std::string f = dir.File("k.mwk");
  ASSERT_EQ(RunChildAction("SetLock", {f}), 0);
  EXPECT_TRUE(IsLocked(f));
  // Set between our test and our SetLock: create-new fails, we count it as locked.
  EXPECT_FALSE(SetLock(f));
  EXPECT_EQ(ReadRaw(Utf8(LockFileName(f))), "Locked\r\n");
  // A child sees our lock likewise.
  ReleaseLock(f);
  ASSERT_TRUE(SetLock(f));
  EXPECT_EQ(RunChildAction("IsLocked", {f}), 1);
  // Once it is older than six hours another process takes it over.
  AgeFile(Utf8(LockFileName(f)), 7h);
  EXPECT_EQ(RunChildAction("TakeLock", {f}), 0);
  EXPECT_TRUE(IsLocked(f));
  ReleaseLock(f);
}

TEST(Locks, SectionFileLoadRespectsTheLock) {
  ScratchDir dir;
  FakeMessages fake;
  std::string f = dir.File("karte.mwk");
  WriteRaw(f, "Titel\r\n[HEAD]\r\nx\r\n");
  std::string lock = Utf8(LockFileName(f));
  WriteRaw(lock, "Locked\r\n");
  AgeFile(lock, 10min);

  TSList list;
  EXPECT_FALSE(list.LoadFromFile(f, 0, 2));
  ASSERT_EQ(fake.dialogs.size(), 1u);
  EXPECT_EQ(fake.dialogs[0].kind, dkError);
  EXPECT_TRUE(fake.dialogs[0].beepBefore);
  EXPECT_EQ(fake.dialogs[0].text, LockMessage(f));
  EXPECT_EQ(list.SectCount, 0);
  // Lock modes 0 and 1 do not look at lock files.
  EXPECT_TRUE(list.LoadFromFile(f, 0, 1));
  EXPECT_EQ(list.SectCount, 1);

  AgeFile(lock, 400min);
  fake.Clear();
  EXPECT_TRUE(list.LoadFromFile(f, 0, 2));
  EXPECT_TRUE(fake.dialogs.empty());
  EXPECT_EQ(list.Title, "Titel");
  EXPECT_TRUE(IsLocked(f));  // now ours
  EXPECT_EQ(RunChildAction("IsLocked", {f}), 1);
  // Saving with lock mode 2 releases it, mode 1 keeps it.
  EXPECT_TRUE(list.SaveToFile(f, 0, 1));
  EXPECT_TRUE(IsLocked(f));
  EXPECT_TRUE(list.SaveToFile(f, 0, 2));
  EXPECT_FALSE(quintrel::test::Exists(lock));
}

TEST(Locks, ExclusiveOpenKeepsASecondProcessOut) {
  ScratchDir dir;
  FakeMessages fake;
  std::string f = dir.File("k.mwk");
  WriteRaw(f, "eins\r\n");
  const std::string opened = dir.File("opened"), release = dir.File("release");
  quintrel::test::ChildProcess holder;
  ASSERT_TRUE(holder.StartAction("HoldExclusive", {f, opened, release}));
  ASSERT_TRUE(quintrel::test::AwaitSignal(opened));
  ASSERT_EQ(ReadRaw(opened), "o");
  TTxtRFile r;
  r.Open(f, kShareShared);
  EXPECT_TRUE(r.Failed);
  EXPECT_EQ(fake.LastText(), f + ": Datei kann nicht geöffnet werden!");
  EXPECT_EQ(fake.dialogs.back().position, 4);
  TSList list;
  EXPECT_FALSE(list.LoadFromFile(f, 0, 2));  // refused, and its lock is not left behind
  EXPECT_FALSE(quintrel::test::Exists(Utf8(LockFileName(f))));
  EXPECT_FALSE(list.SaveToFile(f, 0, 1));

  quintrel::test::Signal(release);
  EXPECT_EQ(holder.Wait(), 0);
  EXPECT_EQ(ReadRaw(f), "eins\r\n");  // (Windows lets nobody read it while it was held)
  fake.Clear();
  r.Open(f, kShareShared);
  EXPECT_FALSE(r.Failed);
  EXPECT_EQ(r.ReadLn(), "eins");
  r.Close();
}
