// quintrel-batch unlock (an administrator lifts a lock on purpose) and
// transfer --wait (a scheduled run waits for a chart, filter or export file that
// another run holds instead of refusing it at once).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "batch_workspace.h"
#include "core/locks.h"
#include "core/run_record.h"
#include "support/scratch_dir.h"
#include "platform/platform.h"

namespace quintrel::test {
namespace {

bool Exited(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

struct ToolResult {
  int status = 0;
  std::string err;
};

// quintrel-batch with the given arguments; standard error is kept.
ToolResult RunTool(const std::vector<std::string>& args, const std::string& errFile) {
  const std::string program = BatchProgram();
  pid_t pid = fork();
  if (pid == 0) {
    int in = open("/dev/null", O_RDONLY);
    int e = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int o = open("/dev/null", O_WRONLY);
    dup2(in, 0);
    dup2(o, 1);
    dup2(e, 2);
    std::vector<std::string> all = {program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  ToolResult r;
  waitpid(pid, &r.status, 0);
  r.err = ReadRaw(errFile);
  return r;
}

// A process that holds something (a lock, an open file) until it is told to let go.
class Holder {
public:
  explicit Holder(const std::function<void()>& take) {
    // Close-on-exec: a run started meanwhile must not keep the pipe open.
    int ready[2], release[2];
    if (pipe2(ready, O_CLOEXEC) != 0 || pipe2(release, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(release[1]);
      take();
      char c = '1';
      (void)!write(ready[1], &c, 1);
      (void)!read(release[0], &c, 1);
      _exit(0);  // without clean-up: what it holds goes only with the process or by hand
    }
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char c = 0;
    (void)!read(ready[0], &c, 1);
    close(ready[0]);
  }
  ~Holder() { LetGo(); }
  void LetGo() {
    if (release_ < 0) return;
    close(release_);
    release_ = -1;
    waitpid(pid_, nullptr, 0);
  }

private:
  pid_t pid_ = -1;
  int release_ = -1;
};

TEST(BatchUnlock, ShowsTheAgeAsksAndLiftsOnlyWhatNoLiveRunHolds) {
  ScratchDir dir;
  BatchWorkspace w(dir.Dir());
  const std::string chart = w.ChartPath("nitrat.mwk"), other = w.ChartPath("sulfat.mwk");
  const std::string lock = Utf8(LockFileName(Ansi(chart)));
  const std::string err = dir.File("logs/unlock.err");
  auto unlock = [&](const std::string& file, bool yes) {
    std::vector<std::string> args = {"unlock", file, "--home", w.Dir()};
    if (yes) args.push_back("--yes");
    return RunTool(args, err);
  };

  // A lock nobody of this installation holds (another machine, the chart product).
  WriteRaw(lock, "Locked\r\n");
  AgeFile(lock, std::chrono::minutes(135));
  ToolResult r = unlock(chart, false);
  EXPECT_TRUE(Exited(r.status, 1)) << r.err;
  EXPECT_NE(r.err.find("Alter: 2 Std. 15 Min."), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Sperre aufheben?"), std::string::npos) << r.err;
  EXPECT_TRUE(Exists(lock));
  r = unlock(chart, true);
  EXPECT_TRUE(Exited(r.status, 0)) << r.err;
  EXPECT_NE(r.err.find("aufgehoben"), std::string::npos) << r.err;
  EXPECT_FALSE(Exists(lock));
  // Named by the lock file itself.
  WriteRaw(lock, "Locked\r\n");
  r = unlock(lock, true);
  EXPECT_TRUE(Exited(r.status, 0)) << r.err;
  EXPECT_FALSE(Exists(lock));

  // Nothing to lift.
  r = unlock(other, true);
  EXPECT_TRUE(Exited(r.status, 0)) << r.err;
  EXPECT_NE(r.err.find("Keine Sperre"), std::string::npos) << r.err;

  // A live run of this installation holds it: refused, even with --yes.
  {
    Holder run([&] {
      StartRunRecord(Ansi(w.Dir()));
      SetLock(Ansi(chart));
    });
    r = unlock(chart, true);
    EXPECT_TRUE(Exited(r.status, 1)) << r.err;
    EXPECT_NE(r.err.find("laufenden Programm"), std::string::npos) << r.err;
    EXPECT_TRUE(Exists(lock));
  }
  // Once that run is gone, the next start (here: of unlock) clears its lock.
  r = unlock(chart, false);
  EXPECT_TRUE(Exited(r.status, 0)) << r.err;
  EXPECT_NE(r.err.find("eines abgebrochenen Laufs"), std::string::npos) << r.err;
  EXPECT_FALSE(Exists(lock));

  EXPECT_TRUE(Exited(RunTool({"unlock"}, err).status, 2));
  EXPECT_TRUE(Exited(RunTool({"unlock", chart, "--weg"}, err).status, 2));
}

TEST(BatchWait, ABusyFileIsWaitedForOnlyWithWait) {
  const BatchJob job{1, 2};  // the two control-standard charts, all days
  struct Case {
    const char* what;
    bool wait;
    int exit;
    const char* nitrat;  // outcome of the nitrate chart, "" when the run is refused
  } cases[] = {
      {"chart locked", false, 3, "no access"},  // exit 3: an entry was refused
      {"chart locked", true, 0, "taken"},
      {"filter locked", false, 1, ""},
      {"filter locked", true, 0, "taken"},
      {"export file open", false, 1, ""},
      {"export file open", true, 0, "taken"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + (c.wait ? " with --wait" : " without --wait"));
    ScratchDir dir;
    BatchWorkspace w(dir.Dir());
    if (c.wait) w.SetExtraArgs({"--wait", "120"});
    const std::string what = c.what;
    platform::FileHandle held = platform::kNoFile;
    Holder holder([&] {
      if (what == "chart locked") SetLock(Ansi(w.ChartPath("nitrat.mwk")));
      if (what == "filter locked") SetLock(Ansi(w.FilterPath(job.filter)));
      if (what == "export file open")
        platform::FileOpen(Ansi(w.ExportPath(job.exportFile)), platform::kAccessRead | platform::kShareExclusive, held);
    });
    const pid_t run = w.Start(job, "lauf");
    if (c.wait) {
      // Let the run meet the busy file, then give it free.
      platform::SleepMs(2500);
      holder.LetGo();
      ReleaseLock(Ansi(w.ChartPath("nitrat.mwk")));
      ReleaseLock(Ansi(w.FilterPath(job.filter)));
    }
    int status = 0;
    waitpid(run, &status, 0);
    holder.LetGo();
    EXPECT_TRUE(Exited(status, c.exit)) << status << ReadRaw(w.LogPath("lauf", "err"));
    const auto outcomes = ChartOutcomes(w.LogLines("lauf"));
    if (*c.nitrat) {
      EXPECT_EQ(outcomes.at("nitrat.mwk"), c.nitrat);
      EXPECT_EQ(outcomes.at("sulfat.mwk"), "taken");
    } else {
      EXPECT_TRUE(outcomes.empty());
    }
  }
  ScratchDir dir;
  EXPECT_TRUE(Exited(RunTool({"transfer", "--filter", "f.xfl", "--export", "e.csv", "--wait", "bald"},
                             dir.File("err")).status, 2));
}

} // namespace
} // namespace quintrel::test
