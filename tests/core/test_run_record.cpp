// the records are tested with fork and POSIX process ids: Linux only
#ifndef _WIN32
// The record a run keeps of its locks and generated files, and what the next start
// of the same installation clears of a run whose process is gone.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <vector>

#include "core/cp1252.h"
#include "core/file_unit.h"
#include "core/run_record.h"
#include "core/section_list.h"
#include "support/scratch_dir.h"
#include "platform/platform.h"
#include "support/fake_messages.h"

using namespace quintrel;
using namespace std::chrono_literals;
using quintrel::test::AgeFile;
using quintrel::test::Exists;
using quintrel::test::ReadRaw;
using quintrel::test::ScratchDir;
using quintrel::test::WriteRaw;

namespace {

// Runs body in a child that ends without any clean-up, as a killed run does.
template <class F>
void DieInChild(F body) {
  pid_t pid = fork();
  if (pid == 0) {
    body();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
}

// A child that holds what body made until it is told to let go.
class LiveChild {
public:
  template <class F>
  explicit LiveChild(F body) {
    int ready[2], release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(release[1]);
      body();
      char c = '1';
      (void)!write(ready[1], &c, 1);
      (void)!read(release[0], &c, 1);
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char c = 0;
    (void)!read(ready[0], &c, 1);
    close(ready[0]);
  }
  ~LiveChild() {
    close(release_);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  std::uint32_t Pid() const { return static_cast<std::uint32_t>(pid_); }

private:
  pid_t pid_ = -1;
  int release_ = -1;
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
  std::string handOver;
  DieInChild([&] {
    StartRunRecord(home.Dir());
    SetLock(chart);
    SetLock(filter);
    CreateUniqueFile(home.Dir(), "", ".tfl");
    TTxtWFile w;  // a chart rewrite cut short: its temporary file stays
    w.OpenReplace(chart, kShareExclusive);
    w.WriteLn("halb");
    _exit(0);
  });
  ASSERT_TRUE(Exists(Utf8(LockFileName(chart))));
  ASSERT_EQ(Entries(data.Dir()).size(), 5u);  // chart, filter, two locks, temporary file
  ASSERT_EQ(Entries(home.Dir()).size(), 2u);  // record folder, hand-over file

  Notices notices;
  StartRunRecord(home.Dir());
  EXPECT_FALSE(IsLocked(chart));
  EXPECT_FALSE(IsLocked(filter));
  EXPECT_EQ(Entries(data.Dir()).size(), 2u);
  EXPECT_EQ(Entries(home.Dir()).size(), 1u);
  EXPECT_EQ(Entries(home.Dir() + "/laeufe").size(), 1u);  // this run's own record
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

  LiveChild holder([&] {
    StartRunRecord(home.Dir());
    SetLock(live);
  });
  // A run that died, but whose lock was lifted and set again by someone else since.
  DieInChild([&] {
    StartRunRecord(home.Dir());
    SetLock(replaced);
  });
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
  WriteRaw(home.File("laeufe/anderer_999999_1.lauf"), "QUINTREL-LAUF 1\r\nRECHNER anderer-rechner\r\nPROZESS 999999\r\n"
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
  DieInChild([&] {
    StartRunRecord(home.Dir());
    for (const auto& c : charts) SetLock(c);
  });
  // Eight starts at once: every lock goes, each is reported by exactly one of them.
  std::vector<pid_t> pids;
  for (int i = 0; i < 8; ++i) {
    pid_t pid = fork();
    if (pid == 0) {
      std::vector<std::string> lines;
      SetRunNoticeSink([&](const std::string& t) { lines.push_back(t); });
      StartRunRecord(home.Dir());
      EndRunRecord();
      WriteRaw(data.File("bericht" + std::to_string(i)), std::to_string(lines.size()));
      _exit(0);
    }
    pids.push_back(pid);
  }
  for (pid_t p : pids) waitpid(p, nullptr, 0);
  int reported = 0;
  for (int i = 0; i < 8; ++i) reported += std::stoi(ReadRaw(data.File("bericht" + std::to_string(i))));
  EXPECT_EQ(reported, 6);
  for (const auto& c : charts) EXPECT_FALSE(Exists(Utf8(LockFileName(c)))) << c;
  EXPECT_TRUE(Entries(home.Dir() + "/laeufe").empty());
}

TEST(RunRecord, ARunKilledWhileRenewingItsLockIsRecognised) {
  // Killed right after the first and after the second file operation of the renewal.
  for (int killAfter : {1, 2}) {
    SCOPED_TRACE(killAfter);
    ScratchDir home, data;
    const std::string chart = data.File("karte.mwk");
    WriteRaw(chart, "x");
    DieInChild([&] {
      StartRunRecord(home.Dir());
      SetLock(chart);
      platform::SleepMs(5);
      platform::SetFault(killAfter, platform::FaultMode::Kill);
      SetLock(chart);  // renewed: the lock gets a new date
    });
    ASSERT_TRUE(IsLocked(chart));
    Notices notices;
    StartRunRecord(home.Dir());
    EXPECT_FALSE(Exists(Utf8(LockFileName(chart))));
    EXPECT_EQ(notices.lines.size(), 1u);
  }
}
#endif
