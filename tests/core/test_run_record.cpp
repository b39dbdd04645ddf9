// The record a run keeps of its locks and generated files, and what the next start
// of the same installation clears of a run whose process is gone.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "core/cp1252.h"
#include "core/file_objects.h"
#include "core/locks.h"
#include "core/paths.h"
#include "core/run_record.h"
#include "core/section_list.h"
#include "platform/platform.h"
#include "support/child_process.h"
#include "support/fake_messages.h"
#include "support/scratch_dir.h"

using namespace quintrel;
using namespace std::chrono_literals;
using quintrel::test::AgeFile;
using quintrel::test::ChildProcess;
using quintrel::test::Exists;
using quintrel::test::kKilledExitCode;
using quintrel::test::ReadRaw;
using quintrel::test::RunChildAction;
using quintrel::test::ScratchDir;
using quintrel::test::WriteRaw;

namespace {

// The runs of these tests are child processes of the test program. One that dies
// ends with std::_Exit: no clean-up of its own, as a killed run.

// args: home, then files to lock.
QUINTREL_CHILD_ACTION(DieHoldingLocks) {
  StartRunRecord(args.at(0));
  for (std::size_t i = 1; i < args.size(); ++i) SetLock(args[i]);
  std::_Exit(0);
}

// args: home, chart, filter. Dies with both locked, a hand-over file and a chart
// rewrite cut short, whose temporary file stays.
QUINTREL_CHILD_ACTION(DieInTheMiddleOfARun) {
  const std::string& home = args.at(0);
  StartRunRecord(home);
  SetLock(args.at(1));
  SetLock(args.at(2));
  CreateUniqueFile(home, "", ".tfl");
  TTxtWFile w;
  w.OpenReplace(args.at(1), kShareExclusive);
  w.WriteLn("halb");
  std::_Exit(0);
}

// args: home, chart, the file operation of the lock's renewal to be killed after.
QUINTREL_CHILD_ACTION(DieRenewingALock) {
  StartRunRecord(args.at(0));
  SetLock(args.at(1));
  platform::SleepMs(5);
  platform::SetFault(std::stoi(args.at(2)), platform::FaultMode::Kill);
  SetLock(args.at(1));  // renewed: the lock gets a new date
  std::_Exit(0);
}

// args: home, file to lock, ready signal, release signal.
QUINTREL_CHILD_ACTION(HoldALock) {
  StartRunRecord(args.at(0));
  SetLock(args.at(1));
  quintrel::test::Signal(args.at(2));
  quintrel::test::AwaitSignal(args.at(3));
  std::_Exit(0);
}

// args: home, report file. A start that writes how many notices it gave.
QUINTREL_CHILD_ACTION(StartAndCountNotices) {
  int notices = 0;
  SetRunNoticeSink([&](const std::string&) { ++notices; });
  StartRunRecord(args.at(0));
  EndRunRecord();
  WriteRaw(args.at(1), std::to_string(notices));
  return 0;
}

// A run that holds what it made until it is told to let go.
class LiveRun {
public:
  LiveRun(const std::string& home, const std::string& file)
      : ready_(signals_.File("bereit")), release_(signals_.File("los")) {
    started_ = child_.StartAction("HoldALock", {home, file, ready_, release_}) &&
               quintrel::test::AwaitSignal(ready_);
  }
  ~LiveRun() {
    quintrel::test::Signal(release_);
    child_.Wait();
  }
  bool Started() const { return started_; }
  std::uint32_t Pid() const { return child_.Id(); }

private:
  ScratchDir signals_;
  std::string ready_, release_;
  ChildProcess child_;
  bool started_ = false;
};

// Collects the start's notices and ends this process's record afterwards.
class Notices {
public:
  Notices() {
    previous_ = SetRunNoticeSink([this](const std::string& t) { lines.push_back(Utf8(t)); });
  }
  ~Notices() {
    EndRunRecord();
    SetRunNoticeSink(previous_);
  }
  std::vector<std::string> lines;

private:
  RunNoticeSink previous_;
};

// A folder that is gone has no entries: the last record's end removes the records' folder.
std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> out;
  if (!std::filesystem::exists(dir)) return out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
  return out;
}

} // namespace

TEST(RunRecord, UniqueFilesNeverShareAName) {
  ScratchDir dir;
  WriteRaw(dir.File("AB000001.tfl"), "fremd\r\n");
  // The name drawn first is taken: another one is drawn, the file there is left alone.
  std::vector<std::string> draws = {"AB000001", "AB000001", "CD000002", "CD000002", "EF000003"};
  std::size_t next = 0;
  auto draw = [&] { return draws[next++]; };
  const std::string first = CreateUniqueFile(dir.Dir(), "", ".tfl", draw);
  const std::string second = CreateUniqueFile(dir.Dir(), "", ".tfl", draw);
  EXPECT_EQ(first, dir.File("CD000002.tfl"));
  EXPECT_EQ(second, dir.File("EF000003.tfl"));
  EXPECT_EQ(ReadRaw(dir.File("AB000001.tfl")), "fremd\r\n");
  EXPECT_EQ(ReadRaw(first), "");

  // A directory that cannot take the file: no name.
  EXPECT_EQ(CreateUniqueFile(dir.File("fehlt"), "", ".tfl"), "");
}

TEST(RunRecord, CleanEndLeavesNothing) {
  ScratchDir home, data;
  Notices notices;
  StartRunRecord(home.Dir());
  // Made with the first thing to keep.
  EXPECT_FALSE(Exists(home.File("laeufe")));
  const std::string chart = data.File("karte.mwk");
  WriteRaw(chart, "x");
  ASSERT_TRUE(SetLock(chart));
  ASSERT_TRUE(Exists(RunRecordFile()));
  ASSERT_TRUE(ReplaceFileWhole(chart, {"neu"}));
  const std::string temp = CreateUniqueFile(home.Dir(), "", ".tfl");
  RemoveFile(temp);
  RecordTempGone(temp);
  ReleaseLock(chart);
  EndRunRecord();
  EXPECT_FALSE(Exists(home.File("laeufe")));
  EXPECT_EQ(Entries(data.Dir()).size(), 2u);  // the chart and its backup
  EXPECT_TRUE(notices.lines.empty());
}

TEST(RunRecord, NextStartClearsWhatADeadRunLeft) {
  ScratchDir home, data;
  const std::string chart = data.File("karte.mwk"), filter = data.File("wasser.xfl");
  WriteRaw(chart, "x");
  WriteRaw(filter, "f");
  ASSERT_EQ(RunChildAction("DieInTheMiddleOfARun", {home.Dir(), chart, filter}), 0);
  ASSERT_TRUE(Exists(Utf8(LockFileName(chart))));
  ASSERT_EQ(Entries(data.Dir()).size(), 5u);  // chart, filter, two locks, temporary file
  ASSERT_EQ(Entries(home.Dir()).size(), 2u);  // record folder, hand-over file

  Notices notices;
  StartRunRecord(home.Dir());
  EXPECT_FALSE(IsLocked(chart));
  EXPECT_FALSE(IsLocked(filter));
  EXPECT_EQ(Entries(data.Dir()).size(), 2u);
  EXPECT_EQ(Entries(home.Dir()).size(), 1u);
  EXPECT_EQ(Entries(home.File("laeufe")).size(), 1u);  // this run's own record
  EXPECT_EQ(ReadRaw(chart), "x");
  ASSERT_EQ(notices.lines.size(), 4u);
  int locks = 0;
  for (const std::string& l : notices.lines) {
    EXPECT_NE(l.find("eines abgebrochenen Laufs (Rechner "), std::string::npos) << l;
    locks += l.rfind("Sperre ", 0) == 0;
  }
  EXPECT_EQ(locks, 2);
}

TEST(RunRecord, LocksOfLiveRunsOtherMachinesAndOthersStay) {
  ScratchDir home, data;
  const std::string live = data.File("live.mwk"), remote = data.File("fern.mwk"), replaced = data.File("neu.mwk");
  for (const auto& f : {live, remote, replaced}) WriteRaw(f, "x");

  LiveRun holder(home.Dir(), live);
  ASSERT_TRUE(holder.Started());
  // A run that died, but whose lock was lifted and set again by someone else since.
  ASSERT_EQ(RunChildAction("DieHoldingLocks", {home.Dir(), replaced}), 0);
  ReleaseLock(replaced);
  WriteRaw(Utf8(LockFileName(replaced)), "Locked\r\n");
  AgeFile(Utf8(LockFileName(replaced)), 5min);
  // A run of another machine whose process id means nothing here.
  WriteRaw(Utf8(LockFileName(remote)), "Locked\r\n");
  platform::LocalTime t;
  ASSERT_TRUE(platform::FileModified(LockFileName(remote), t));
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d%03d", t.year, t.month, t.day, t.hour, t.minute,
                t.second, t.millisecond);
  WriteRaw(home.File("laeufe") + kPathSep + "anderer_999999_1.lauf", "QUINTREL-LAUF 1\r\nRECHNER anderer-rechner\r\nPROZESS 999999\r\n"
                                                     "START 1\r\nL " + std::string(stamp) + " 8 " +
                                                         LockFileName(remote) + "\r\n");

  Notices notices;
  StartRunRecord(home.Dir());
  EXPECT_TRUE(notices.lines.empty()) << notices.lines.front();
  for (const auto& f : {live, remote, replaced}) EXPECT_TRUE(IsLocked(f)) << f;

  LockHolder who;
  ASSERT_TRUE(FindLiveHolder(home.Dir(), LockFileName(live), who));
  EXPECT_EQ(who.pid, holder.Pid());
  EXPECT_EQ(who.host, platform::HostName());
  EXPECT_FALSE(FindLiveHolder(home.Dir(), LockFileName(remote), who));
  EXPECT_FALSE(FindLiveHolder(home.Dir(), LockFileName(replaced), who));
}

TEST(RunRecord, ConcurrentStartsClearADeadRunOnce) {
  ScratchDir home, data;
  std::vector<std::string> charts;
  for (int i = 0; i < 6; ++i) {
    charts.push_back(data.File("k" + std::to_string(i) + ".mwk"));
    WriteRaw(charts.back(), "x");
  }
  std::vector<std::string> dying = {home.Dir()};
  dying.insert(dying.end(), charts.begin(), charts.end());
  ASSERT_EQ(RunChildAction("DieHoldingLocks", dying), 0);
  // Eight starts at once: every lock goes, each is reported by exactly one of them.
  std::vector<ChildProcess> starts(8);
  for (int i = 0; i < 8; ++i)
    ASSERT_TRUE(starts[i].StartAction("StartAndCountNotices", {home.Dir(), data.File("bericht" + std::to_string(i))}));
  for (ChildProcess& start : starts) EXPECT_EQ(start.Wait(), 0);
  int reported = 0;
  for (int i = 0; i < 8; ++i) reported += std::stoi(ReadRaw(data.File("bericht" + std::to_string(i))));
  EXPECT_EQ(reported, 6);
  for (const auto& c : charts) EXPECT_FALSE(Exists(Utf8(LockFileName(c)))) << c;
  EXPECT_TRUE(Entries(home.File("laeufe")).empty());
}

TEST(RunRecord, ARunKilledWhileRenewingItsLockIsRecognised) {
  // Killed right after the first and after the second file operation of the renewal.
  for (int killAfter : {1, 2}) {
    SCOPED_TRACE(killAfter);
    ScratchDir home, data;
    const std::string chart = data.File("karte.mwk");
    WriteRaw(chart, "x");
    EXPECT_EQ(RunChildAction("DieRenewingALock", {home.Dir(), chart, std::to_string(killAfter)}), kKilledExitCode);
    ASSERT_TRUE(IsLocked(chart));
    Notices notices;
    StartRunRecord(home.Dir());
    EXPECT_FALSE(Exists(Utf8(LockFileName(chart))));
    EXPECT_EQ(notices.lines.size(), 1u);
  }
}
