// Runs the real quintrel-batch on a fresh copy of the demo workspace. The build
// gives the tool's path and the demo directory (QUINTREL_BATCH_EXE, QUINTREL_DEMO_DIR).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "platform/cp1252.h"
#include "platform/platform.h"
#include "support/chart_fixture.h"
#include "support/demo_workspace.h"
#include "support/batch_tool.h"
#include "support/child_process.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;
using quintrel::test::Args;
using quintrel::test::Count;
using quintrel::test::Printed;
using quintrel::test::RunTool;
using quintrel::test::ScratchDir;
using quintrel::test::operator+;
using Result = quintrel::test::ToolResult;

namespace {

// Reads a file's bytes as they are, with no decoding.
std::string Read(const std::string& path) { return quintrel::test::ReadRaw(path); }

// ASCII lower case, for paths a case-insensitive platform gives back in lower case.
std::string Lower(std::string s) {
  // Only A to Z change; bytes above 127 stay as they are, so Windows-1252 or UTF-8 letters keep
  // their case.
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Each test copies the demo workspace afresh into its own scratch directory, so a test that
// changes charts, filter or export file cannot affect another.
class BatchCli : public ::testing::Test {
protected:
  void SetUp() override {
    bin = QUINTREL_BATCH_EXE;
    // Stops the test at once if the build produced no tool.
    ASSERT_TRUE(fs::exists(bin)) << bin << " is not built";
    home = scratch.File("demo");
    quintrel::test::PrepareDemoWorkspace(QUINTREL_DEMO_DIR, home, bin);
    filter = home + "/filter/wasser.xfl";
    exportFile = home + "/export/labor_2024-03.csv";
  }

  // Runs the tool as a child process with the given standard input and returns its exit code,
  // standard output and standard error.
  Result Run(const Args& args, const std::string& input = "") { return RunTool(bin, args, input, scratch); }

  // The password goes in as the first line of standard input, where the tool reads it; more
  // appends options such as --user, --yes or --wait.
  Result Transfer(const std::string& password, const Args& more = {}) {
    return Run(Args{"transfer", "--filter", filter, "--export", exportFile, "--home", home} + more, password + "\n");
  }

  std::string Chart(const std::string& name) const { return home + "/karten/" + name; }

  // Decodes the chart and returns the lines below a section header such as "[DATA]" or "[LIMITS]".
  std::vector<std::string> Section(const std::string& chart, const std::string& header) const {
    return quintrel::test::SectionLines(quintrel::test::ReadEncodedLines(Chart(chart)), header);
  }

  // Everything of the charts directory, to prove that a refused run touched nothing.
  // Everything of the charts directory (with the charts' history below it), to prove
  // that a refused run touched nothing.
  std::string ChartsSnapshot() const {
    // Each entry adds its path relative to home and, for a file, its whole content, so any change
    // of a name, a count or a byte changes the string.
    std::string all;
    for (const auto& e : fs::recursive_directory_iterator(home + "/karten"))
      all += fs::relative(e.path(), home).string() + ":" + (e.is_regular_file() ? Read(e.path().string()) : "") + "|";
    return all;
  }

  // Lock files ("§" in the name) and hand-over files left anywhere in the workspace.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(home)) {
      // The name is taken as UTF-8 bytes, so "§" (C2 A7) can be searched for as a byte string on
      // every platform.
      const std::u8string u8 = e.path().filename().u8string();
      const std::string n(u8.begin(), u8.end());
      // Lock files carry "§" in their name, such as "sulfat.§mw"; hand-over files end in ".tfl".
      if (n.find("\xC2\xA7") != std::string::npos || e.path().extension() == ".tfl") found.push_back(n);
    }
    return found;
  }

  // Two runs of the same transfer started together.
  std::array<Result, 2> TwoRunsAtOnce(const Args& more = {}) {
    const Args args = Args{"transfer", "--filter", filter, "--export", exportFile, "--home", home} + more;
    // Both children read the password from the same file, as they run at the same time.
    const std::string in = scratch.File("password");
    quintrel::test::WriteRaw(in, "LABOR\n");
    quintrel::test::ChildProcess runs[2];
    for (int i = 0; i < 2; ++i) {
      const std::string tag = "run" + std::to_string(i);
      // Each child writes to its own output files; neither is waited for until both are started,
      // so the runs overlap.
      EXPECT_TRUE(runs[i].Start(bin, args, {in, scratch.File(tag + ".out"), scratch.File(tag + ".err"), {}}));
    }
    std::array<Result, 2> results;
    for (int i = 0; i < 2; ++i) {
      const std::string tag = "run" + std::to_string(i);
      // The output files are read only after Wait, when the child has finished writing them.
      results[i].rc = runs[i].Wait();
      results[i].out = Read(scratch.File(tag + ".out"));
      results[i].err = Read(scratch.File(tag + ".err"));
    }
    return results;
  }

  // Every value of the export file is in its chart once, and a further run finds nothing new.
  void ExpectEveryValueOnce() {
    // The 23 values of the demo chart plus the 7 of the export give 30.
    const std::vector<std::string> data = Section("nitrat.mwk", "[DATA]");
    EXPECT_EQ(data.size(), 30u);
    EXPECT_EQ(std::set<std::string>(data.begin(), data.end()).size(), data.size()) << "no value twice";
    EXPECT_EQ(Section("sulfat_sw.spk", "[DATA]").back(),
              "0,47^08.03.24  09:05^Dr. Anna Berger / LAUF0304.DAT^Brunnen 3 doppelt");
    Result again = Transfer("LABOR");
    EXPECT_EQ(again.rc, 0) << again.err;
    // On a further run each of the five filter entries reports nothing new.
    EXPECT_EQ(Count(again.out, "Keine Werte übernommen"), 5) << again.out;
  }

  ScratchDir scratch;
  std::string bin, home, filter, exportFile;
};

} // namespace

TEST_F(BatchCli, TransferTakesEveryValueOnce) {
  Result first = Transfer("LABOR");
  EXPECT_EQ(first.rc, 0) << first.err;
  EXPECT_EQ(first.err, "");
  // Printed gives the path in the form the tool writes it, so the check holds where the platform
  // writes paths differently.
  EXPECT_NE(first.out.find(" Export-Datei: " + Printed(exportFile) + "\n"), std::string::npos) << first.out;
  // Two entries take seven values and three take five: the five entries of the demo filter.
  EXPECT_EQ(Count(first.out, "7 von 7 Werten übernommen"), 2);
  EXPECT_EQ(Count(first.out, "5 von 5 Werten übernommen"), 3);
  EXPECT_TRUE(Leftovers().empty());
  // The backup carries "_" in place of the first letter of the chart's extension.
  EXPECT_TRUE(fs::exists(Chart("nitrat._mw"))) << "the chart was backed up";

  const std::vector<std::string> data = Section("nitrat.mwk", "[DATA]");
  ASSERT_EQ(data.size(), 30u);
  // A value taken by the run: value, date, two spaces and time, then user and export file name,
  // then the remark, empty or in Windows-1252 (ä and ü).
  EXPECT_EQ(data[23], "25,4^04.03.24  08:05^Dr. Anna Berger / LAUF0304.DAT^");
  EXPECT_EQ(data[25], "24,5^05.03.24  13:30^Dr. Anna Berger / LAUF0304.DAT^S\xE4ule gesp\xFClt");
  const std::vector<std::string> limits = Section("nitrat.mwk", "[LIMITS]");
  ASSERT_EQ(limits.size(), 2u);
  // The second limits line starts at entry 31, after the period the run completed.
  EXPECT_EQ(limits[1].substr(0, 5), "  31 ");

  Result second = Transfer("LABOR");
  EXPECT_EQ(second.rc, 0) << second.err;
  EXPECT_EQ(Count(second.out, "Keine Werte übernommen"), 5) << second.out;
  // The second run takes nothing, so data and limits stay exactly as after the first.
  EXPECT_EQ(Section("nitrat.mwk", "[DATA]"), data);
  EXPECT_EQ(Section("nitrat.mwk", "[LIMITS]"), limits);
  EXPECT_TRUE(Leftovers().empty());
}

TEST_F(BatchCli, TwoConcurrentRunsLoseAndDoubleNothing) {
  // Both runs take the same filter, export file and charts; each either gets a
  // chart or is refused with the lock message, which a third run then makes good.
  for (const Result& r : TwoRunsAtOnce()) {
    // A refused run ends with 1 or 3, names the lock, and never reports that a file could not be
    // opened.
    if (r.rc != 0) {
      // Refused by a lock (a chart's: 3, the other entries written; the filter's: 1);
      // two log-ons at the same moment both get in.
      EXPECT_TRUE(r.rc == 1 || r.rc == 3) << r.rc << r.err;
      EXPECT_NE(r.err.find("gerade von einem anderen Benutzer bearbeitet wird!"), std::string::npos) << r.err;
      EXPECT_EQ(r.err.find("Datei kann nicht ge"), std::string::npos) << r.err;
    } else if (!r.err.empty()) {
      EXPECT_NE(r.err.find("gerade von einem anderen Benutzer bearbeitet wird!"), std::string::npos) << r.err;
    }
  }
  EXPECT_TRUE(Leftovers().empty());
  // The third run takes whatever a refused run left, after which every value must be there exactly
  // once.
  Result last = Transfer("LABOR");
  EXPECT_EQ(last.rc, 0) << last.err;
  ExpectEveryValueOnce();
}

TEST_F(BatchCli, TwoConcurrentRunsThatMayWaitBothGoThrough) {
  // The later run waits for what the other holds instead of being refused: one
  // takes every value, the other finds nothing new.
  const std::array<Result, 2> runs = TwoRunsAtOnce({"--wait", "60"});
  for (const Result& r : runs) {
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.err, "");
  }
  // Across both runs each of the five entries takes its values once and finds nothing once,
  // however the entries are shared out.
  EXPECT_EQ(Count(runs[0].out + runs[1].out, "Werten übernommen"), 5) << runs[0].out << runs[1].out;
  EXPECT_EQ(Count(runs[0].out + runs[1].out, "Keine Werte übernommen"), 5) << runs[0].out << runs[1].out;
  EXPECT_TRUE(Leftovers().empty());
  ExpectEveryValueOnce();
}

TEST_F(BatchCli, LogOn) {
  const std::string before = ChartsSnapshot();
  // A wrong password ends with code 1, says whose password was checked and where it was read from,
  // and writes nothing to standard output or the charts.
  Result wrong = Transfer("FALSCH");
  EXPECT_EQ(wrong.rc, 1);
  EXPECT_EQ(wrong.err,
            "Fehler: Ungültiges Passwort!\n"
            "Fehler: Geprüft wurde das Passwort von \"Dr. Anna Berger\" (erster Benutzer der Liste); das Passwort "
            "wurde als erste Zeile von der Standardeingabe gelesen.\nEinen anderen Benutzer mit --user NAME angeben.\n");
  EXPECT_EQ(wrong.out, "");
  EXPECT_EQ(ChartsSnapshot(), before);

  // An unknown user is refused as well, and the error names them.
  Result unknown = Transfer("LABOR", {"--user", "Niemand"});
  EXPECT_EQ(unknown.rc, 1);
  EXPECT_NE(unknown.err.find("Niemand"), std::string::npos);
  EXPECT_EQ(ChartsSnapshot(), before);

  // A wrong password is told once: the run ends, no tries are offered.
  EXPECT_EQ(Count(wrong.err, "Versuch"), 0);

  // The name matches whatever its case; the chart line gets the stored spelling "Tom Schulz".
  Result other = Transfer("messen", {"--user", "tom schulz"});  // typed in the field's capitals
  EXPECT_EQ(other.rc, 0) << other.err;
  EXPECT_EQ(Section("sulfat_sw.spk", "[DATA]").back(),
            "0,47^08.03.24  09:05^Tom Schulz / LAUF0304.DAT^Brunnen 3 doppelt");
  EXPECT_TRUE(Leftovers().empty());
}

TEST_F(BatchCli, WithoutBaseDataTheUserIsToldWhereTheyWereLookedFor) {
  // Two homes without usable base data: one empty, and one whose link file "quintrel.fil" names a
  // base data file that does not exist.
  const std::string bare = scratch.File("ohne");
  fs::create_directories(bare);
  const std::string linked = scratch.File("verwaist");
  fs::create_directories(linked);
  quintrel::test::WriteRaw(linked + "/quintrel.fil", "/nirgends/orvbasis.dat\r\n");
  struct Case {
    std::string home;
    Args user;
    std::string looked;
  } cases[] = {
      {bare, {}, bare + "/quintrel.fil"},
      {bare, {"--user", "Dr. Anna Berger"}, bare + "/quintrel.fil"},
      {linked, {}, "/nirgends/orvbasis.dat"},
  };
  const std::string before = ChartsSnapshot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.home + (c.user.empty() ? "" : " " + c.user.back()));
    // Each case runs with its own home in place of the demo workspace.
    Result r = Run(Args{"transfer", "--filter", filter, "--export", exportFile, "--home", c.home} + c.user, "LABOR\n");
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.err.find("Keine Basisdaten gefunden!"), std::string::npos) << r.err;
    // Named by the platform's rules (on Windows with backslashes and in lower case), or
    // as the link file holds it.
    const std::string err = Lower(r.err);
    EXPECT_TRUE(err.find(Lower(Printed(c.looked))) != std::string::npos ||
                err.find(Lower(c.looked)) != std::string::npos)
        << r.err;
    // The run stops before it asks for a password.
    EXPECT_EQ(r.err.find("Passwort"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(ChartsSnapshot(), before);
}

TEST_F(BatchCli, AMissingExportFileIsToldOnce) {
  // The export path names a file that does not exist; the error must name it once.
  exportFile = home + "/export/fehlt.csv";
  Result r = Transfer("LABOR");
  EXPECT_EQ(r.rc, 1);
  // Compared in lower case, as the platform may give the path back in lower case.
  EXPECT_EQ(Lower(r.err), Lower("Fehler: " + Printed(exportFile) + ": Datei kann nicht geöffnet werden!\n"));
}

TEST_F(BatchCli, UsageErrors) {
  const Args files = {"--filter", filter, "--export", exportFile};
  // Usage errors: no command, an unknown command, only a filter, only an export, --password,
  // --user without a name, an unknown option, decode without a file and encode with only one; each
  // must end with code 2 and a "quintrel-batch: " message.
  const Args cases[] = {
      {},
      {"frobnicate"},
      {"transfer", "--filter", filter},
      {"transfer", "--export", exportFile},
      Args{"transfer"} + files + Args{"--password", "LABOR"},
      Args{"transfer"} + files + Args{"--user"},
      Args{"transfer"} + files + Args{"--verbose"},
      {"decode"},
      {"encode", "nur-eine"},
  };
  for (const Args& args : cases) {
    SCOPED_TRACE(args.empty() ? std::string() : args[0] + " ... " + args.back());
    Result r = Run(args, "LABOR\n");
    EXPECT_EQ(r.rc, 2);
    EXPECT_NE(r.err.find("quintrel-batch: "), std::string::npos);
    EXPECT_EQ(r.out, "");
  }
  // The usage errors leave the nitrate chart at its 23 demo values.
  EXPECT_TRUE(Section("nitrat.mwk", "[DATA]").size() == 23u);

  // An option where a value belongs is no value.
  const std::pair<Args, std::string> missingValues[] = {
      {{"transfer", "--filter", "--export", exportFile}, "quintrel-batch: --filter braucht einen Wert\n"},
      {{"transfer", "--filter", filter, "--export", "--yes"}, "quintrel-batch: --export braucht einen Wert\n"},
      {Args{"transfer"} + files + Args{"--home", "--yes"}, "quintrel-batch: --home braucht einen Wert\n"},
  };
  for (const auto& [args, message] : missingValues) {
    SCOPED_TRACE(message);
    Result r = Run(args, "LABOR\n");
    EXPECT_EQ(r.rc, 2);
    // Only the first line of standard error is compared.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), message);
  }

  Result help = Run({"--help"});
  EXPECT_EQ(help.rc, 0);
  EXPECT_NE(help.out.find("Aufruf:"), std::string::npos);
  EXPECT_NE(help.out.find("Standardeingabe"), std::string::npos);
  // The help lists the four exit codes 0 to 3.
  for (const char* code : {"  0  ", "  1  ", "  2  ", "  3  "}) EXPECT_NE(help.out.find(code), std::string::npos) << code;
}

TEST_F(BatchCli, RefusedExportFilesLeaveTheChartsUntouched) {
  // Header of the export: columns A to I, with Nitrat in column E.
  const std::string head = "Nr.;Art;Datum;Zeit;Nitrat;Sulfat;WFR;SW;Bemerkung\r\n";
  struct Case {
    std::string content, message;
  } cases[] = {
      {"", "Fehler: Datei ist leer!"},
      {"nur eine Spalte\r\nnoch eine\r\n", "Fehler: Datei enthält zu wenig Spalten!"},
      {head + "1;QS-KS;04.03.2024;08:05;n.b.;49,6;;;\r\n",
       "Fehler: Export-Datei enthält unzulässigen numerischen\nEintrag in Spalte/Zeile  E / 2"},
      {head + "1;QS-KS;04.03.2024;08:05;24,8;49,6;;;\r\n2;QS-KS;03.03.2024;08:05;24,9;49,7;;;\r\n",
       "Fehler: Zeitfolgefehler in der\nExport-Datei in Zeile 3"},
      {head + "1;QS-KS;31.02.2024;08:05;24,8;49,6;;;\r\n",
       "Fehler: Export-Datei enthält unzulässige\nDatum-/Zeit-Angabe in Zeile 2"},
      {head + "1;PROBE;04.03.2024;08:05;24,8;49,6;;;\r\n", "Fehler: Export-Datei enthält keine Daten zur Übernahme"},
  };
  const std::string before = ChartsSnapshot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    quintrel::test::WriteRaw(exportFile, c.content);
    Result r = Transfer("LABOR");
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ChartsSnapshot(), before);
    EXPECT_TRUE(Leftovers().empty());
  }
}

TEST_F(BatchCli, LocksOfOtherUsersAreRespected) {
  // The lock file of sulfat.mwk, with "§" in UTF-8 as the file name holds it.
  const std::string chartLock = Chart("sulfat.\xC2\xA7mw");
  quintrel::test::WriteRaw(chartLock, "Locked\r\n");
  const std::string lockedChart = Read(Chart("sulfat.mwk"));
  Result r = Transfer("LABOR");
  // Exit code 3: one entry refused, the other four written.
  EXPECT_EQ(r.rc, 3) << "one entry refused, the others written: " << r.err;
  EXPECT_NE(r.out.find("Kein Zugriff auf Kontrollkarte. Datenübernahme nicht möglich!"), std::string::npos);
  EXPECT_EQ(Count(r.out, "Werten übernommen"), 4);
  EXPECT_NE(r.err.find("gerade von einem anderen Benutzer bearbeitet wird!"), std::string::npos);
  EXPECT_EQ(Read(Chart("sulfat.mwk")), lockedChart);
  EXPECT_TRUE(quintrel::test::Exists(chartLock)) << "another user's lock stays";
  // Removed so that the second half runs without the chart lock.
  fs::remove(quintrel::test::U8Path(chartLock));

  // A lock on the filter refuses the whole run with code 1 before any chart is touched.
  const std::string filterLock = home + "/filter/wasser.\xC2\xA7xf";
  quintrel::test::WriteRaw(filterLock, "Locked\r\n");
  const std::string before = ChartsSnapshot();
  Result refused = Transfer("LABOR");
  EXPECT_EQ(refused.rc, 1);
  EXPECT_NE(refused.err.find("gerade von einem anderen Benutzer bearbeitet wird!"), std::string::npos);
  EXPECT_EQ(ChartsSnapshot(), before);
  EXPECT_TRUE(quintrel::test::Exists(filterLock));
}

TEST_F(BatchCli, AReadOnlyChartIsRefusedAndKeepsItsValuesForLater) {
  // Read-only as a lab closes a chart: on Windows the read-only flag.
  const std::string closed = Chart("sulfat.mwk");
  const std::string before = Read(closed);
  // Clearing every write bit makes the file read-only.
  fs::permissions(closed, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  Result r = Transfer("LABOR");
  EXPECT_EQ(r.rc, 3) << "one entry refused, the others written: " << r.err;
  // The refusal stands below the chart name, indented by 32 spaces like every entry result.
  EXPECT_NE(r.out.find("sulfat.mwk\n" + std::string(32, ' ') +
                       "Kein Zugriff auf Kontrollkarte. Datenübernahme nicht möglich!"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(Count(r.out, "Werten übernommen"), 4);
  EXPECT_EQ(Read(closed), before);
  EXPECT_EQ(fs::status(closed).permissions() & fs::perms::owner_write, fs::perms::none) << "still read-only";
  // A chart that could not be written gets no backup.
  EXPECT_FALSE(fs::exists(Chart("sulfat._mw")));
  EXPECT_TRUE(Leftovers().empty());

  // Opened again, the chart gets the values it was refused; no other value twice.
  fs::permissions(closed, fs::perms::owner_write, fs::perm_options::add);
  Result again = Transfer("LABOR");
  EXPECT_EQ(again.rc, 0) << again.err;
  EXPECT_EQ(Count(again.out, "Werten übernommen"), 1) << again.out;
  EXPECT_EQ(Count(again.out, "Keine Werte übernommen"), 4) << again.out;
  EXPECT_NE(Read(closed), before);
}

TEST_F(BatchCli, ConfirmationsCountAsNoUnlessYesIsGiven) {
  // The filter with an empty selection term.
  std::string text = Read(filter);
  // The filter's selection term "QS-*"; removing its four characters leaves the line empty.
  const std::size_t l3 = text.find("QS-*\r\n");
  ASSERT_NE(l3, std::string::npos);
  text.replace(l3, 4, "");
  quintrel::test::WriteRaw(filter, text);

  Result no = Transfer("LABOR");
  EXPECT_EQ(no.rc, 1);
  // Without --yes every confirmation is answered No, and the run ends with code 1.
  EXPECT_EQ(no.err, "Bestätigen: Auswahlbegriff ist leer. Richtig?\n  -> Nein (ohne --yes)\n");

  Result yes = Transfer("LABOR", {"--yes"});
  // With --yes the run goes on, but an empty term selects no line.
  EXPECT_EQ(yes.rc, 1) << "an empty selection term matches no line";
  EXPECT_NE(yes.err.find("-> Ja (--yes)"), std::string::npos);
  EXPECT_NE(yes.err.find("Fehler: Export-Datei enthält keine Daten zur Übernahme"), std::string::npos);
}

TEST_F(BatchCli, DecodeAndEncodeRoundTrip) {
  // Plain text in UTF-8 with umlauts and ß, five lines ending in LF.
  const std::string plain = "Bleikarte Brunnen 3\n[HEAD]\nÄrger mit Öl & Süßwasser\n[DATA]\n12,5^01.03.24  08:00^Meier / x.csv^\n";
  quintrel::test::WriteRaw(scratch.File("plain.txt"), plain);
  Result enc = Run({"encode", scratch.File("plain.txt"), scratch.File("karte.mwk")});
  EXPECT_EQ(enc.rc, 0) << enc.err;
  const std::string encoded = Read(scratch.File("karte.mwk"));
  // The encoded chart has five CRLF line ends and none of the plain text readable.
  EXPECT_EQ(Count(encoded, "\r\n"), 5);
  EXPECT_EQ(encoded.find("Bleikarte"), std::string::npos);
  // Decoded, the third line is in Windows-1252.
  EXPECT_EQ(quintrel::test::ReadEncodedLines(scratch.File("karte.mwk"))[2], "\xC4rger mit \xD6l & S\xFC\xDFwasser");

  Result dec = Run({"decode", scratch.File("karte.mwk")});
  EXPECT_EQ(dec.rc, 0);
  // decode gives back the plain text byte for byte, in UTF-8 with LF.
  EXPECT_EQ(dec.out, plain);

  Result base = Run({"decode", home + "/orv/orvbasis.dat"});
  EXPECT_NE(base.out.find("[PERSONEN]\n0LABOR     Dr. Anna Berger\n"), std::string::npos) << base.out;

  Result missing = Run({"decode", scratch.File("fehlt.mwk")});
  EXPECT_EQ(missing.rc, 1);
  EXPECT_NE(missing.err.find("Fehler: "), std::string::npos);

  // Files that are no encoded chart are refused instead of printed as garbage.
  quintrel::test::WriteRaw(scratch.File("leer.mwk"), "");
  // The export, the filter, a plain text file and an empty file are no encoded files, so each is
  // refused with code 1 and nothing printed.
  for (const std::string& file : {exportFile, filter, scratch.File("plain.txt"), scratch.File("leer.mwk")}) {
    SCOPED_TRACE(file);
    Result r = Run({"decode", file});
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Datei ist keine verschlüsselte Kontrollkarte oder Basisdatei!"), std::string::npos) << r.err;
  }
}

TEST_F(BatchCli, ARunWithARefusedEntryEndsWithThree) {
  // The other entries are written; the exit code tells the script that one was not.
  struct Case {
    std::string what, logLine;
    // Each case damages nitrat_blind.bwk in its own way: removed, or replaced with text that is no
    // chart.
    std::function<void()> breakChart;
  } cases[] = {
      {"chart missing", "Kein Zugriff auf Kontrollkarte.",
       [&] { fs::remove(quintrel::test::U8Path(Chart("nitrat_blind.bwk"))); }},
      {"no chart", "Keine ORV-Datei. Datenübernahme nicht möglich!",
       [&] { quintrel::test::WriteRaw(Chart("nitrat_blind.bwk"), "kaputt\r\n"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.breakChart();
    Result r = Transfer("LABOR");
    EXPECT_EQ(r.rc, 3) << r.err;
    EXPECT_NE(r.out.find(c.logLine), std::string::npos) << r.out;
    // The other four entries still report values taken or none.
    EXPECT_EQ(Count(r.out, "Werten übernommen") + Count(r.out, "Keine Werte übernommen"), 4) << r.out;
  }
}

TEST_F(BatchCli, ShowTellsEveryKindOfChartItsLimitsAndFindings) {
  struct Kind {
    const char* file;
    const char* kind;
    const char* values;
  };
  // Each chart kind with its number of values; each gets its first limits from entry 16.
  for (const Kind& k : {Kind{"nitrat.mwk", "Mittelwertkarte (Typ 1)", "23"},
                        Kind{"nitrat_blind.bwk", "Blindwertkarte (Typ 2)", "21"},
                        Kind{"nitrat_wfr.wfk", "Wiederauffindungsraten-Karte (Typ 3)", "22"},
                        Kind{"sulfat_sw.spk", "Spannweitenkarte (Typ 4)", "21"}}) {
    SCOPED_TRACE(k.file);
    Result r = Run({"show", Chart(k.file)});
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_NE(r.out.find("Art:           " + std::string(k.kind) + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Werte:         " + std::string(k.values) + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Grenzen:\n  ab Eintrag 1: keine Grenzen\n  ab Eintrag 16: Mittelwert "), std::string::npos);
  }
  // Hand-checked: mean 25.06, s 0.324698 give the lower warning limit 24.4106; 24,2
  // twice in a row is below it (but above the control limit 24.0859).
  Result nitrat = Run({"show", Chart("nitrat.mwk")});
  EXPECT_NE(nitrat.out.find("QC-Regeln:     Nordtest\n"), std::string::npos) << nitrat.out;
  // The second period holds entries 16 to 23; entries 17 and 18 are both 24,2, giving one warning
  // and then one finding out of control.
  EXPECT_NE(nitrat.out.find("  Einträge 16 bis 23: n 8, Mittelwert 24,79, s 0,42, VK 1,7 %\n"
                            "Befunde:       2 (1 außer Kontrolle, 1 Warnung)\n"
                            "  Eintrag 17: Wert 24,2 vom 20.02.24 08:15: unter der unteren Warngrenze (Nordtest WL) – "
                            "Warnung\n"
                            "  Eintrag 18: Wert 24,2 vom 21.02.24 08:25: zwei von drei Werten in Folge außerhalb derselben "
                            "Warngrenze (Nordtest 2 von 3) – außer Kontrolle\n"),
            std::string::npos)
      << nitrat.out;
  // Limits in German numbers, one decimal more than the values (0,35 -> 0,353).
  Result range = Run({"show", Chart("sulfat_sw.spk")});
  // The range chart's limits are checked from above only, and entry 21 (1,05) lies over the upper
  // warning limit 0,993.
  EXPECT_NE(range.out.find("ab Eintrag 16: Mittelwert 0,353, s 0,134, obere Warngrenze 0,993, obere Kontrollgrenze "
                           "1,154, Außengrenzen 1,154 (Periode 15)\n"),
            std::string::npos)
      << range.out;
  EXPECT_NE(range.out.find("QC-Regeln:     Nordtest (Spannweitenkarte: nur nach oben)\n"), std::string::npos);
  EXPECT_NE(range.out.find("Befunde:       1 (1 Warnung)\n  Eintrag 21: Wert 1,05 vom 26.02.24 08:25: über der "
                           "oberen Warngrenze (Nordtest WL) – Warnung\n"),
            std::string::npos)
      << range.out;
  // Low blanks are no finding; the recovery rates rise seven times in a row.
  Result blank = Run({"show", Chart("nitrat_blind.bwk")});
  EXPECT_NE(blank.out.find("QC-Regeln:     Nordtest (Blindwertkarte: nur nach oben)\n"), std::string::npos);
  EXPECT_NE(blank.out.find("Befunde:       keine\n"), std::string::npos) << blank.out;
  Result recovery = Run({"show", Chart("nitrat_wfr.wfk")});
  // Seven rising recovery rates count as out of statistical control, not as out of control.
  EXPECT_NE(recovery.out.find("Einträge 16 bis 22: n 7, mittlere Wiederfindung 97,01 %, s 1,36, VK 1,4 %\n"
                              "Befunde:       1 (1 außer statistischer Kontrolle)\n"),
            std::string::npos)
      << recovery.out;
}

// The rule set of a chart comes from the settings beside the program (the demo
// judges the sulfate chart by Westgard), --rules overrides it for one call, and
// --check tells a script whether a value shown is out of control.
TEST_F(BatchCli, ShowJudgesByTheChartsRuleSetAndChecks) {
  struct Case {
    std::vector<std::string> args;
    int rc;
    const char* text;
  };
  // The sulfate chart is judged by Westgard through the settings found with --home, and --check
  // makes a finding out of control exit with 4; --rules nordtest overrides that and finds nothing;
  // the nitrate chart, with no --home, is judged by Nordtest.
  const Case cases[] = {
      {{"show", Chart("sulfat.mwk"), "--home", home}, 0, "QC-Regeln:     Westgard\n"},
      {{"show", Chart("sulfat.mwk"), "--home", home, "--check"}, 4, "(Westgard 4-1s) – außer Kontrolle\n"},
      {{"show", Chart("sulfat.mwk"), "--home", home, "--rules", "nordtest", "--check"}, 0, "Befunde:       keine\n"},
      {{"show", Chart("nitrat.mwk"), "--check"}, 4, "(Nordtest 2 von 3)"},
      {{"show", Chart("nitrat.mwk"), "--rules", "Westgard"}, 0, "(Westgard 2-2s)"},
      // A warning or a trend alone is not out of control.
      {{"show", Chart("sulfat_sw.spk"), "--check"}, 0, "(Nordtest WL)"},
      {{"show", Chart("nitrat_wfr.wfk"), "--check"}, 0, "(Nordtest 7 Trend)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1] + " " + std::to_string(c.args.size()));
    Result r = Run(c.args);
    EXPECT_EQ(r.rc, c.rc) << r.err;
    EXPECT_NE(r.out.find(c.text), std::string::npos) << r.out;
  }
  // An unknown rule set and --rules without a value are usage errors (2); base data is no chart
  // (1).
  EXPECT_EQ(Run({"show", Chart("nitrat.mwk"), "--rules", "klinisch"}).rc, 2);
  EXPECT_EQ(Run({"show", Chart("nitrat.mwk"), "--rules"}).rc, 2);
  EXPECT_EQ(Run({"show", home + "/orv/orvbasis.dat", "--check"}).rc, 1);
}

TEST_F(BatchCli, ShowWritesThePictureAndRefusesOtherFiles) {
  const std::string pdf = scratch.File("karte.pdf"), png = scratch.File("karte.png");
  Result r = Run({"show", Chart("sulfat.mwk"), "--pdf", pdf, "--png", png});
#ifndef _WIN32  // the Windows tool is built without Qt and draws no pictures
  EXPECT_EQ(r.rc, 0) << r.err;
  // A PDF starts with "%PDF-", and bytes 1 to 3 of a PNG are "PNG".
  EXPECT_EQ(Read(pdf).substr(0, 5), "%PDF-");
  EXPECT_EQ(Read(png).substr(1, 3), "PNG");
#endif

  Result base = Run({"show", home + "/orv/orvbasis.dat"});
  EXPECT_EQ(base.rc, 1);
  EXPECT_NE(base.err.find("Keine ORV-Kontrollkarte:"), std::string::npos) << base.err;
  // A refused show writes no picture.
  EXPECT_FALSE(quintrel::test::Exists(scratch.File("x.png")));
  Result missing = Run({"show", scratch.File("fehlt.mwk"), "--png", scratch.File("x.png")});
  EXPECT_EQ(missing.rc, 1);
  EXPECT_NE(missing.err.find("Kontrollkarte nicht gefunden:"), std::string::npos);
  EXPECT_FALSE(quintrel::test::Exists(scratch.File("x.png")));
  // show without a chart and --pdf without a file are usage errors.
  EXPECT_EQ(Run({"show"}).rc, 2);
  EXPECT_EQ(Run({"show", Chart("sulfat.mwk"), "--pdf"}).rc, 2);
}

TEST_F(BatchCli, ShowWithoutThePictureProgramBesideItSaysItCannotDraw) {
  // The pictures are drawn by a program beside the tool; a tool copied alone
  // (as the Windows tool always is) still shows the chart's text.
  const std::string alone = scratch.File("allein");
  fs::create_directories(quintrel::test::U8Path(alone));
  // The copy keeps the tool's file name but has nothing beside it.
  const std::string copy = alone + "/" + fs::path(bin).filename().string();
  fs::copy_file(quintrel::test::U8Path(bin), quintrel::test::U8Path(copy));
  const std::string png = scratch.File("karte.png");
  Result r = quintrel::test::RunTool(copy, {"show", Chart("sulfat.mwk"), "--png", png}, "", scratch);
  // It ends with code 1, yet prints the chart's text before saying it cannot draw.
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.out.find("Kontrollkarte: "), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("kann keine Bilder schreiben"), std::string::npos) << r.err;
  EXPECT_FALSE(quintrel::test::Exists(png));
}

TEST_F(BatchCli, TransferLogNotesStandApartFromTheEntryLines) {
  Result r = Transfer("LABOR");
  ASSERT_EQ(r.rc, 0) << r.err;
  // The demo run completes the nitrate chart's second period (entries 16 to 30).
  EXPECT_NE(r.out.find("---> " + Chart("nitrat.mwk") + "\n" + std::string(32, ' ') + "7 von 7 Werten übernommen\n" +
                       std::string(36, ' ') + "Grenzen ab Eintrag 31 neu berechnet: Mittelwert 24,8133, s 0,38705\n"),
            std::string::npos)
      << r.out;
  // The 36-space indent occurs only once in the whole log, for this note.
  EXPECT_EQ(Count(r.out, std::string(36, ' ')), 1);
}
