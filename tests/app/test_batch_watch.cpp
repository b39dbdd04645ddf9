// The unattended import run for real: quintrel-batch watch over a folder of the
// demo workspace, in single passes and as a running loop, killed and started again.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "core/cp1252.h"
#include "platform/platform.h"
#include "support/batch_tool.h"
#include "support/chart_fixture.h"
#include "support/child_process.h"
#include "support/demo_workspace.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;
using quintrel::test::Args;
using quintrel::test::Count;
using quintrel::test::Printed;
using quintrel::test::ReadRaw;
using quintrel::test::WriteRaw;
using quintrel::test::operator+;
using Result = quintrel::test::ToolResult;

namespace {

// An export of the demo's newer instrument with the control standard measured on
// day (of March 2024) at the given hours; nitrate as given (25 is in control).
std::string Export(int day, std::vector<int> hours, const std::string& nitrate = "25,2") {
  // The header names the columns the instrument filter expects. Each hour gives one
  // control-standard row with a nitrate and a sulfate value; for example, Export(12, {8}) adds
  // "QK-12-08;QS-KS;2024-03-12T08:05:00Z;25,2;50,2;".
  std::string text = "Probe;Typ;Zeitpunkt;Nitrat [mg/l];Sulfat [mg/l];Bemerkung\n";
  for (int h : hours) {
    // 160 bytes is ample for the fixed row with a short nitrate text; snprintf cuts a longer one.
    char line[160];
    std::snprintf(line, sizeof line, "QK-%02d-%02d;QS-KS;2024-03-%02dT%02d:05:00Z;%s;50,2;\n", day, h, day, h,
                  nitrate.c_str());
    text += line;
  }
  return text;
}

class BatchWatch : public ::testing::Test {
protected:
  void SetUp() override {
    bin = QUINTREL_BATCH_EXE;
    ASSERT_TRUE(fs::exists(bin)) << bin << " is not built";
    Prepare(scratch.File("demo"));
  }

  // Also called again with a new directory, which resets the workspace, inbox, password and
  // configuration, so a loop can start each round from a fresh demo.
  void Prepare(const std::string& dir) {
    home = dir;
    quintrel::test::PrepareDemoWorkspace(QUINTREL_DEMO_DIR, home, bin);
    inbox = home + "/eingang";
    fs::create_directories(quintrel::test::U8Path(inbox));
    password = home + "/passwort";
    SetPassword("LABOR");
    WriteConfig("");
  }

  // The watcher's password: a file only its owner can read; on Windows kept with the
  // data protection for the user running the tests.
  void SetPassword(const std::string& text) {
    WriteRaw(password, text + "\n");
    // Owner-only permissions; the test of password-file permissions shows the watcher refuses a
    // file that others may read.
    fs::permissions(quintrel::test::U8Path(password), fs::perms::owner_read | fs::perms::owner_write);
#ifdef _WIN32
    const Result stored = quintrel::test::RunTool(bin, {"passwort-speichern", "--home", home}, text + "\n", scratch);
    ASSERT_EQ(stored.rc, 0) << stored.err;
#endif
  }

  // The configuration: one source on the inbox with the instrument's filter.
  void WriteConfig(const std::string& general, const std::string& source = "Ruhezeit=0\n") {
    config = home + "/beobachtung.ini";
    // The password file is named in the configuration only where the path separator is '/'. On
    // Windows the watcher relies on the password stored by "passwort-speichern".
    const std::string passwordLine = quintrel::platform::kPathSep == '/' ? "Passwortdatei=" + password + "\n" : "";
    // The general lines go into [Allgemein] and the source lines are appended after the instrument
    // source, so a caller can also add further sections there. The default "Ruhezeit=0" lets a
    // pass take files at once.
    WriteRaw(config, "; Testkonfiguration\n[Allgemein]\nProgrammverzeichnis=" + home + "\n" + passwordLine + general +
                         "\n[Quelle Gerät]\nVerzeichnis=" + inbox +
                         "\nMuster=*.csv\nFilter=" + home + "/filter/geraet.xfl\n" + source);
  }

  Result Watch(const Args& more = {"--once"}, const quintrel::test::ChildIo& io = {}) {
    // Without environment variables the tool runs through RunTool. With them it runs as a child
    // process whose streams go to files, because only ChildProcess is given an environment here.
    if (io.env.empty()) return quintrel::test::RunTool(bin, Args{"watch", "--config", config} + more, "", scratch);
    const std::string out = scratch.File("w.out"), err = scratch.File("w.err"), in = scratch.File("w.in");
    WriteRaw(in, "");
    quintrel::test::ChildProcess p;
    Result r;
    // If the child does not start, the Result is returned as default-constructed.
    if (!p.Start(bin, Args{"watch", "--config", config} + more, {in, out, err, io.env})) return r;
    r.rc = p.Wait();
    r.out = ReadRaw(out);
    r.err = ReadRaw(err);
    return r;
  }

  std::vector<std::string> Data(const std::string& chart) const {
    // Only the lines of the chart's [DATA] section, decoded, are compared.
    return quintrel::test::SectionLines(quintrel::test::ReadEncodedLines(home + "/karten/" + chart), "[DATA]");
  }

  // No value of a chart stands twice.
  void ExpectNoValueTwice() const {
    for (const char* chart : {"nitrat.mwk", "sulfat.mwk"}) {
      const std::vector<std::string> data = Data(chart);
      // A set of the lines is smaller than the list exactly when some line occurs twice.
      EXPECT_EQ(std::set<std::string>(data.begin(), data.end()).size(), data.size()) << chart;
    }
  }

  void Drop(const std::string& name, const std::string& text) { WriteRaw(inbox + "/" + name, text); }

  quintrel::test::ScratchDir scratch;
  std::string bin, home, inbox, password, config;
};

TEST_F(BatchWatch, EachContentTakenOnceWhateverItsName) {
  const std::size_t before = Data("nitrat.mwk").size();
  Drop("a.csv", Export(12, {8, 9}));
  Drop("b.csv", Export(13, {8}));
  Result first = Watch();
  ASSERT_EQ(first.rc, 0) << first.err;
  EXPECT_EQ(Count(first.out, "a.csv: übernommen"), 1) << first.out;
  EXPECT_EQ(Count(first.out, "b.csv: übernommen"), 1) << first.out;
  // a.csv carries two values and b.csv one, so nitrate grows by three.
  EXPECT_EQ(Data("nitrat.mwk").size(), before + 3);

  Result second = Watch();
  EXPECT_EQ(second.rc, 0);
  EXPECT_EQ(Count(second.out, ": übernommen"), 0) << second.out;

  // Renamed, copied and touched: the same contents, nothing taken.
  fs::rename(quintrel::test::U8Path(inbox + "/a.csv"), quintrel::test::U8Path(inbox + "/a-umbenannt.csv"));
  fs::copy_file(quintrel::test::U8Path(inbox + "/b.csv"), quintrel::test::U8Path(inbox + "/b-kopie.csv"));
  // Changing only b.csv's modification time must not make it count as new.
  quintrel::test::AgeFile(inbox + "/b.csv", std::chrono::minutes(-3));
  Result third = Watch();
  EXPECT_EQ(Count(third.out, ": übernommen"), 0) << third.out;
  // Twice, once for the renamed file and once for the copy; the touched b.csv is not read as new
  // at all.
  EXPECT_EQ(Count(third.out, "gleicher Inhalt wie"), 2) << third.out;
  EXPECT_EQ(Count(Watch().out, "gleicher Inhalt"), 0) << "known names are not read again";

  // A file replaced by a changed one is new.
  Drop("b.csv", Export(13, {8, 14}));
  Result fourth = Watch();
  EXPECT_EQ(Count(fourth.out, "b.csv: übernommen"), 1) << fourth.out;
  // The export feeds nitrate and sulfate, so the message appears once for each chart: hour 14 is
  // new, and hour 8 was already taken.
  EXPECT_EQ(Count(fourth.out, "1 von 2 Werten übernommen"), 2) << "the value taken before is not taken twice";
  EXPECT_EQ(Data("nitrat.mwk").size(), before + 4);
  ExpectNoValueTwice();

  Result status = Watch({"--status"});
  EXPECT_EQ(status.rc, 0);
  // Five taken entries: a.csv, the first b.csv, a-umbenannt.csv, b-kopie.csv and the changed
  // b.csv.
  EXPECT_NE(status.out.find("Übernommen (5):"), std::string::npos) << status.out;
  EXPECT_NE(status.out.find("Ausstehend (0):"), std::string::npos) << status.out;
  EXPECT_NE(status.out.find("Zurückgestellt (0):"), std::string::npos) << status.out;
  for (const char* name : {"a-umbenannt.csv", "b-kopie.csv", "/b.csv"})
    EXPECT_NE(status.out.find(Printed(name)), std::string::npos) << name;
}

TEST_F(BatchWatch, RefusedExportParkedWithReasonUntilItChanges) {
  Drop("kaputt.csv", "Probe;Typ\nnichts;zu übernehmen\n");
  // A nitrate of 2500 is out of control, yet the file is still taken; only the export without
  // values is refused.
  Drop("gut.csv", Export(12, {8}, "2500"));
  Result first = Watch();
  ASSERT_EQ(first.rc, 0) << first.err;
  EXPECT_EQ(Count(first.out, "kaputt.csv: abgelehnt und zurückgestellt: "), 1) << first.out;
  EXPECT_EQ(Count(first.out, "gut.csv: übernommen"), 1) << first.out;

  Result status = Watch({"--status"});
  const std::size_t parked = status.out.find("Zurückgestellt (1):");
  ASSERT_NE(parked, std::string::npos) << status.out;
  EXPECT_NE(status.out.find("kaputt.csv", parked), std::string::npos);

  // A parked file is passed over silently for as long as its content stays the same.
  EXPECT_EQ(Count(Watch().out, "kaputt.csv"), 0) << "a parked file is left alone while it stays as it is";
  Drop("kaputt.csv", Export(14, {8}));
  EXPECT_EQ(Count(Watch().out, "kaputt.csv: übernommen"), 1);

  // The day's log holds every pass's lines with the transfer log and its notes, in
  // the program's code page.
  std::string log;
  for (const auto& e : fs::directory_iterator(quintrel::test::U8Path(home + "/protokolle"))) log += ReadRaw(e.path().string());
  EXPECT_NE(log.find("kaputt.csv: abgelehnt und zur\xFC" "ckgestellt"), std::string::npos);
  EXPECT_NE(log.find("\xFC" "ber der oberen Kontrollgrenze (Nordtest CL) \x96 au\xDF" "er Kontrolle"), std::string::npos);
  EXPECT_NE(log.find(" Export-Datei: "), std::string::npos);
  // The watcher's own folders are never taken for exports.
  WriteConfig("", "Ruhezeit=0\n[Quelle Protokolle]\nVerzeichnis=" + home + "/protokolle\nFilter=" + home +
                      "/filter/geraet.xfl\n");
  Result own = Watch();
  EXPECT_EQ(own.rc, 0);
  EXPECT_NE(own.out.find("wird nicht als Export gelesen"), std::string::npos) << own.out;
}

TEST_F(BatchWatch, ArchiveTakesTakenFilesOnly) {
  const std::string archive = home + "/archiv";
  WriteConfig("Archiv=" + archive);
  Drop("gut.csv", Export(12, {8}));
  Drop("kaputt.csv", "kein Export\n");
  fs::create_directories(quintrel::test::U8Path(archive));
  // An older file of the same name already in the archive must be kept, so the moved file gets the
  // suffix ".2".
  WriteRaw(archive + "/gut.csv", "ein älterer gleichen Namens\n");
  Result r = Watch();
  EXPECT_EQ(Count(r.out, "gut.csv ins Archiv verschoben: " + Printed(archive + "/gut.csv.2")), 1) << r.out;
  EXPECT_FALSE(quintrel::test::Exists(inbox + "/gut.csv"));
  EXPECT_EQ(ReadRaw(archive + "/gut.csv.2"), Export(12, {8})) << "moved whole, the older one kept";
  EXPECT_TRUE(quintrel::test::Exists(inbox + "/kaputt.csv")) << "a parked file stays where the instrument put it";
  // The parked kaputt.csv left in the inbox is not taken on a later pass either.
  EXPECT_EQ(Count(Watch().out, "übernommen"), 0);
}

TEST_F(BatchWatch, PassesOfTwoWatchersTakeTurns) {
  Drop("a.csv", Export(12, {8}));
  ASSERT_EQ(Watch().rc, 0);  // creates the pass's guard file
  Drop("b.csv", Export(13, {8}));
  namespace platform = quintrel::platform;
  platform::FileHandle held = platform::kNoFile;
  // Holding the pass's guard file open with exclusive sharing stands in for a second watcher that
  // is in the middle of its pass.
  ASSERT_EQ(platform::FileOpen(quintrel::Ansi(home + "/beobachtung/durchgang.sperre"),
                               platform::kAccessReadWrite | platform::kShareExclusive, held),
            0);
  Result skipped = Watch();
  // The guard is released before any check, so the last Watch can run its pass.
  platform::FileClose(held);
  // A skipped pass still exits with 0.
  EXPECT_EQ(skipped.rc, 0);
  EXPECT_NE(skipped.out.find("Ein anderer Durchgang dieses Programmverzeichnisses läuft gerade"), std::string::npos)
      << skipped.out;
  EXPECT_EQ(Count(skipped.out, "übernommen"), 0);
  EXPECT_EQ(Count(Watch().out, "b.csv: übernommen"), 1);
}

TEST_F(BatchWatch, WrongPasswordParksNoFile) {
  // Not the exports' fault: they wait, uncounted, until the password is right.
  SetPassword("FALSCH");
  Drop("a.csv", Export(12, {8}));
  // Each pass must retry the file and never park it or count it against a limit.
  for (int pass = 0; pass < 3; ++pass) {
    Result r = Watch();
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(Count(r.out, "a.csv: nicht übernommen, Quelle wird im nächsten Durchgang wieder versucht: "), 1) << r.out;
    EXPECT_NE(r.out.find("Ungültiges Passwort!"), std::string::npos) << r.out;
  }
  EXPECT_NE(Watch({"--status"}).out.find("Ausstehend (1):"), std::string::npos);
  SetPassword("LABOR");
  EXPECT_EQ(Count(Watch().out, "a.csv: übernommen"), 1);
}

TEST_F(BatchWatch, LockedChartRetriedThenTakenOrParkedAfterTheLimit) {
  // "Versuche=2" allows two passes with the chart locked before a file is parked.
  WriteConfig("Versuche=2");
  const std::string lock = home + "/karten/sulfat.\xC2\xA7mw";
  WriteRaw(lock, "Locked\r\n");
  const std::size_t sulfate = Data("sulfat.mwk").size();
  Drop("a.csv", Export(12, {8}));
  Result first = Watch();
  // The lock on sulfat.mwk blocks the whole file, so its nitrate value waits as well.
  EXPECT_EQ(Count(first.out, "a.csv: wird im nächsten Durchgang wiederholt (Versuch 1 von 2)"), 1) << first.out;
  EXPECT_NE(Watch({"--status"}).out.find("Ausstehend (1):"), std::string::npos);
  fs::remove(quintrel::test::U8Path(lock));
  Result second = Watch();
  EXPECT_EQ(Count(second.out, "a.csv: übernommen"), 1) << second.out;
  EXPECT_EQ(Data("sulfat.mwk").size(), sulfate + 1);

  WriteRaw(lock, "Locked\r\n");
  Drop("b.csv", Export(13, {8}));
  EXPECT_EQ(Count(Watch().out, "b.csv: wird im nächsten Durchgang wiederholt"), 1);
  Result limit = Watch();
  // The second locked pass reaches the limit of 2 and parks b.csv.
  EXPECT_EQ(Count(limit.out, "b.csv: zurückgestellt nach 2 Versuchen: "), 1) << limit.out;
  EXPECT_NE(Watch({"--status"}).out.find("Zurückgestellt (1):"), std::string::npos);
  ExpectNoValueTwice();
}

TEST_F(BatchWatch, KilledInAPassLosesAndDoublesNothing) {
  // The number of file operations after which the watcher dies, spread over a
  // pass of three exports (a whole pass takes a little over 200).
  for (int killAt : {3, 20, 45, 80, 120, 160, 185, 200}) {
    SCOPED_TRACE("killed after operation " + std::to_string(killAt));
    Prepare(scratch.File("demo" + std::to_string(killAt)));
    const std::size_t before = Data("nitrat.mwk").size();
    Drop("a.csv", Export(12, {8, 9}));
    Drop("b.csv", Export(13, {8}));
    Drop("c.csv", Export(14, {8, 9, 10}));
    // The fault variables make the tool die after killAt file operations; only the environment
    // field of ChildIo is set.
    Result killed = Watch({"--once"}, {{}, {}, {}, {"QUINTREL_FAULT_AFTER=" + std::to_string(killAt), "QUINTREL_FAULT_MODE=kill"}});
    EXPECT_EQ(killed.rc, quintrel::test::kKilledExitCode) << killed.err;
    Result again = Watch();
    // The next pass must finish what the killed one left, and the pass after that must find
    // nothing to take.
    ASSERT_EQ(again.rc, 0) << again.err << again.out;
    EXPECT_EQ(Count(Watch().out, ": übernommen"), 0);
    // 2 + 1 + 3 values from the three exports, each taken exactly once.
    EXPECT_EQ(Data("nitrat.mwk").size(), before + 6);
    ExpectNoValueTwice();
    const Result status = Watch({"--status"});
    EXPECT_NE(status.out.find("Übernommen (3):"), std::string::npos) << status.out;
  }
}

// Waits until the file holds part: false after seconds.
bool AwaitText(const std::string& file, const std::string& part, int seconds, int times = 1) {
  // Polls every 100 ms, so it makes seconds × 10 attempts; times is how often part must occur at
  // least.
  for (int i = 0; i < seconds * 10; ++i) {
    if (Count(ReadRaw(file), part) >= times) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

TEST_F(BatchWatch, RunningWatcherWaitsForWritersAndOutlivesAMissingFolder) {
  // The folder is polled every second, and a file must stay unchanged for two seconds before it is
  // taken.
  WriteConfig("Abfrageintervall=1", "Ruhezeit=2\n");
  const std::string out = scratch.File("loop.out"), err = scratch.File("loop.err"), in = scratch.File("loop.in");
  WriteRaw(in, "");
  quintrel::test::ChildProcess watcher;
  ASSERT_TRUE(watcher.Start(bin, {"watch", "--config", config}, {in, out, err, {}}));

  // Written in pieces, each well within the settle time: taken once, whole.
  const std::string whole = Export(12, {8, 9, 10, 11});
  const std::string name = inbox + "/langsam.csv";
  // Each piece follows the last after 700 ms, well within the two-second settle time, so no
  // partial export can be taken.
  for (std::size_t cut : {70u, 120u, 170u}) {
    WriteRaw(name, whole.substr(0, cut));
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
  }
  WriteRaw(name, whole);
  EXPECT_TRUE(AwaitText(out, "langsam.csv: übernommen", 30)) << ReadRaw(out);
  EXPECT_NE(ReadRaw(out).find("4 von 4 Werten übernommen"), std::string::npos) << ReadRaw(out);

  // The folder goes away (a share disconnected) and comes back.
  fs::remove_all(quintrel::test::U8Path(inbox));
  EXPECT_TRUE(AwaitText(out, "nicht erreichbar", 30)) << ReadRaw(out);
  fs::create_directories(quintrel::test::U8Path(inbox));
  Drop("danach.csv", Export(13, {8}));
  EXPECT_TRUE(AwaitText(out, "wieder erreichbar", 30)) << ReadRaw(out);
  EXPECT_TRUE(AwaitText(out, "danach.csv: übernommen", 30)) << ReadRaw(out);

  // Creating the "beenden" file in the watcher's folder asks the running loop to end; it must then
  // exit with 0.
  WriteRaw(home + "/beobachtung/beenden", "");
  EXPECT_TRUE(AwaitText(out, "Beobachtung beendet", 30)) << ReadRaw(out);
  EXPECT_EQ(watcher.Wait(), 0) << ReadRaw(err);
  const std::string all = ReadRaw(out);
  // Exactly the two exports were taken, and nothing was parked on the way.
  EXPECT_EQ(Count(all, ": übernommen"), 2) << all;
  EXPECT_EQ(Count(all, "zurückgestellt"), 0) << all;
  ExpectNoValueTwice();
}

#ifndef _WIN32
// A local SMTP server (Debian's python3-aiosmtpd) on a free port of 127.0.0.1 that
// keeps each mail as a file, for at most the given seconds.
const char* const kSmtpServer = R"(import os, socket, sys, time
from aiosmtpd.controller import Controller
portfile, maildir, seconds = sys.argv[1], sys.argv[2], float(sys.argv[3])
class Keep:
    async def handle_DATA(self, server, session, envelope):
        name = os.path.join(maildir, "%d.eml" % len(os.listdir(maildir)))
        with open(name + ".tmp", "wb") as f:
            f.write(envelope.original_content or envelope.content)
        os.rename(name + ".tmp", name)
        return "250 OK"
s = socket.socket(); s.bind(("127.0.0.1", 0)); port = s.getsockname()[1]; s.close()
c = Controller(Keep(), hostname="127.0.0.1", port=port); c.start()
with open(portfile + ".tmp", "w") as f: f.write(str(port))
os.rename(portfile + ".tmp", portfile)
end = time.time() + seconds
while time.time() < end and not os.path.exists(portfile + ".stop"): time.sleep(0.1)
c.stop()
)";

TEST_F(BatchWatch, OutOfControlAndParkedFilesAreToldByCommandAndMail) {
  // Needs python3 with aiosmtpd. The script picks a free port, writes it to the port file by a
  // rename so it is never read half-written, and stores each mail the same way.
  if (quintrel::platform::RunProgram("/usr/bin/python3", {"-c", "import aiosmtpd"}) != 0)
    GTEST_SKIP() << "python3-aiosmtpd is not installed (scripts/install-deps.sh)";
  const std::string script = scratch.File("smtp.py"), portFile = scratch.File("smtp.port"), mails = scratch.File("mails");
  WriteRaw(script, kSmtpServer);
  fs::create_directories(mails);
  quintrel::test::ChildProcess server;
  ASSERT_TRUE(server.Start("/usr/bin/python3", {script, portFile, mails, "60"},
                           {"", scratch.File("smtp.out"), scratch.File("smtp.err"), {}}));
  // Waits until the server has written its port before the configuration uses it.
  ASSERT_TRUE(quintrel::test::AwaitSignal(portFile, 30)) << ReadRaw(scratch.File("smtp.err"));
  const std::string hookFile = scratch.File("hook.txt");
  // The hook appends its standard input and the sorted QUINTREL_ environment variables to one
  // file. Mail goes to the local server without STARTTLS, to two recipients separated by ';'.
  WriteConfig("Befehl=(cat; env | grep ^QUINTREL_ | sort) >> '" + hookFile + "'\n[E-Mail]\nServer=127.0.0.1\nPort=" +
              ReadRaw(portFile) + "\nSTARTTLS=nein\nAbsender=quintrel@labor.test\nEmpfaenger=qs@labor.test; leitung@labor.test\n");
  Drop("ausreisser.csv", Export(12, {8}, "2500"));
  Drop("kaputt.csv", "kein Export\n");
  Result pass = Watch();
  // The server is stopped and awaited before the mail folder is read, so every mail has been
  // written in full.
  quintrel::test::Signal(portFile + ".stop");
  server.Wait();
  EXPECT_EQ(pass.rc, 0) << pass.err;

  const std::string hook = ReadRaw(hookFile);
  EXPECT_NE(hook.find("Quintrel: Wert außer Kontrolle (Gerät)"), std::string::npos) << hook;
  EXPECT_NE(hook.find("nitrat.mwk: Wert 2500 vom 12.03.24 08:05: über der oberen Kontrollgrenze (Nordtest CL) – außer Kontrolle"), std::string::npos) << hook;
  EXPECT_NE(hook.find("QUINTREL_ANLASS=ausser-kontrolle"), std::string::npos);
  EXPECT_NE(hook.find("QUINTREL_ANLASS=zurueckgestellt"), std::string::npos);
  EXPECT_NE(hook.find("QUINTREL_DATEI=" + inbox + "/kaputt.csv"), std::string::npos);
  // One mail for the out-of-control value and one for the parked file.
  EXPECT_EQ(Count(pass.out, "E-Mail an qs@labor.test, leitung@labor.test gesendet"), 2) << pass.out << pass.err;

  std::string all;
  for (const auto& e : fs::directory_iterator(mails)) all += ReadRaw(e.path().string()) + "\n----\n";
  EXPECT_EQ(Count(all, "\n----\n"), 2) << all;
  EXPECT_NE(all.find("To: qs@labor.test, leitung@labor.test"), std::string::npos) << all;
  EXPECT_NE(all.find("Wert 2500 vom 12.03.24 08:05: über der oberen Kontrollgrenze (Nordtest CL) – außer Kontrolle"), std::string::npos) << all;
  EXPECT_NE(all.find("kaputt.csv zurückgestellt: "), std::string::npos) << all;
}

TEST_F(BatchWatch, ValuesOutOfControlHeldBackAreToldAndTheFileIsDone) {
  const std::string hookFile = scratch.File("hook.txt");
  // "Zurückhalten=ja" holds back values that are out of control and leaves them out of the chart.
  WriteConfig("Befehl=cat >> '" + hookFile + "'\n", "Ruhezeit=0\nZurückhalten=ja\n");
  const std::size_t before = Data("nitrat.mwk").size();
  Drop("ausreisser.csv", Export(12, {8, 9}, "2500"));
  Result pass = Watch();
  EXPECT_EQ(pass.rc, 0) << pass.err;
  EXPECT_EQ(Count(pass.out, "ausreisser.csv: übernommen"), 1) << pass.out;
  EXPECT_EQ(Data("nitrat.mwk").size(), before) << "both values held back";
  const std::string hook = ReadRaw(hookFile);
  // The prefix "12.03.24 0" matches both held-back values, 08:05 and 09:05.
  EXPECT_EQ(Count(hook, "nitrat.mwk: zurückgehalten: Wert 2500 vom 12.03.24 0"), 2) << hook;
  // Done: the next pass leaves the file alone.
  Result again = Watch();
  // A file whose values were all held back still counts as done and is not read again.
  EXPECT_EQ(Count(again.out, "ausreisser.csv"), 0) << again.out;
}

TEST_F(BatchWatch, PasswordFileOthersMayReadIsRefused) {
  const struct {
    fs::perms perms;
    bool used;
  } cases[] = {
      {fs::perms::owner_read, true},
      {fs::perms::owner_read | fs::perms::owner_write, true},
      {fs::perms::owner_read | fs::perms::group_read, false},
      {fs::perms::owner_read | fs::perms::others_read, false},
      {fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_write, false},
  };
  // a.csv stays in the inbox for every case; an accepted case still exits with 0 once the file has
  // been taken.
  Drop("a.csv", Export(12, {8}));
  for (const auto& c : cases) {
    fs::permissions(password, c.perms);
    Result r = Watch();
    EXPECT_EQ(r.rc, c.used ? 0 : 1) << static_cast<int>(c.perms) << r.err;
    EXPECT_EQ(r.err.find("wird nicht benutzt: außer ihrem Besitzer dürfen andere sie lesen") != std::string::npos,
              !c.used)
        << r.err;
    // The transfer command with --password-file must apply the same permission rule as the
    // watcher.
    Result t = quintrel::test::RunTool(bin, {"transfer", "--filter", home + "/filter/geraet.xfl", "--export",
                                             inbox + "/a.csv", "--home", home, "--password-file", password},
                                       "", scratch);
    EXPECT_EQ(t.rc, c.used ? 0 : 1) << t.err;
  }
  // A password given on the command line is a usage error, exit code 2.
  EXPECT_EQ(Watch({"--once", "--password", "LABOR"}).rc, 2) << "never a password in the arguments";
}
#endif

} // namespace
