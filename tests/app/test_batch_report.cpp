// "quintrel-batch report" on a fresh copy of the demo workspace: the PDF read back
// with pdftotext, the CSV's columns, the chart sets and the exit codes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/batch_tool.h"
#include "support/demo_workspace.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;
using quintrel::test::Args;
using quintrel::test::Count;
using quintrel::test::RunTool;
using quintrel::test::ScratchDir;
using quintrel::test::operator+;
using Result = quintrel::test::ToolResult;

namespace {

// The two bounds are given in both date forms the tool accepts, day-first with dots and ISO; the
// CSV rows below must echo them as 2024-02-01 and 2024-02-29.
const Args kFebruary = {"--from", "01.02.2024", "--to", "2024-02-29"};

// The CSV's rows split into fields (no field of the demo is quoted).
std::vector<std::vector<std::string>> CsvRows(const std::string& csv) {
  std::vector<std::vector<std::string>> rows;
  // Starts at offset 3 to skip the three leading bytes that the first test asserts. Only lines
  // ended by "\r\n" are taken, so a last line without that ending is dropped.
  for (std::size_t at = 3, end; (end = csv.find("\r\n", at)) != std::string::npos; at = end + 2) {
    std::vector<std::string> fields;
    const std::string line = csv.substr(at, end - at);
    // Splits at every ';' and keeps empty fields. For example, "a;;b" gives "a" (f 0, semi 1), ""
    // (f 2, semi 2) and "b" (f 3, semi npos), and a trailing ';' yields a final empty field.
    for (std::size_t f = 0, semi;; f = semi + 1) {
      semi = line.find(';', f);
      fields.push_back(line.substr(f, semi == std::string::npos ? std::string::npos : semi - f));
      if (semi == std::string::npos) break;
    }
    rows.push_back(fields);
  }
  return rows;
}

class BatchReport : public ::testing::Test {
protected:
  // Every test gets its own copy of the demo workspace in a fresh scratch directory, so charts and
  // CSV files written by one test never reach another.
  void SetUp() override {
    bin = QUINTREL_BATCH_EXE;
    ASSERT_TRUE(fs::exists(bin)) << bin << " is not built";
    home = scratch.File("demo");
    quintrel::test::PrepareDemoWorkspace(QUINTREL_DEMO_DIR, home, bin);
    pdf = scratch.File("bericht.pdf");
    csv = scratch.File("bericht.csv");
  }

  // Each call is "report --home <workspace>" followed by the test's own arguments, with empty
  // standard input.
  Result Run(const Args& args) { return RunTool(bin, Args{"report", "--home", home} + args, "", scratch); }
  // Charts live in the workspace's "karten" folder; the CSV's "Karte" column must give this full
  // path.
  std::string Chart(const std::string& name) const { return home + "/karten/" + name; }

  ScratchDir scratch;
  std::string bin, home, pdf, csv;
};

} // namespace

TEST_F(BatchReport, CsvHasAColumnPerFigureAndARowPerChart) {
  const Result r = Run(kFebruary + Args{"--filter", home + "/filter/wasser.xfl", "--csv", csv});
  ASSERT_EQ(r.rc, 0) << r.err;
  const std::string text = quintrel::test::ReadRaw(csv);
  ASSERT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
  const auto rows = CsvRows(text);
  // One header row plus one row for each of the five charts the water filter transfers.
  ASSERT_EQ(rows.size(), 6u);
  const std::vector<std::string> head = {"Labor", "Von", "Bis", "Karte", "Titel", "Art", "Parameter", "Einheit",
                                         "QC-Regeln", "Erster Wert", "Letzter Wert", "n", "Mittelwert", "s", "VK %",
                                         "mittlere Wiederfindung %", "Warnungen", "außer statistischer Kontrolle",
                                         "außer Kontrolle"};
  EXPECT_EQ(rows[0], head);
  // Every row, the header included, must have exactly as many fields as the header, so no value
  // may contain a ';'.
  for (const auto& row : rows) ASSERT_EQ(row.size(), head.size());
  // In the order of the filter's transfer list.
  const std::vector<std::string> charts = {"nitrat.mwk", "sulfat.mwk", "nitrat_blind.bwk", "nitrat_wfr.wfk",
                                           "sulfat_sw.spk"};
  for (std::size_t i = 0; i < charts.size(); ++i) {
    const auto& row = rows[i + 1];
    EXPECT_EQ(row[3], Chart(charts[i]));
    EXPECT_EQ(row[0], "Wasserlabor Musterstadt");
    EXPECT_EQ(row[1], "2024-02-01");
    EXPECT_EQ(row[2], "2024-02-29");
    EXPECT_TRUE(row[9].starts_with("2024-02-")) << row[9];
    EXPECT_NE(row[12].find(','), std::string::npos) << row[12];  // decimal comma
    // The mean recovery only on the recovery-rate chart, equal to its mean there.
    EXPECT_EQ(row[15], charts[i] == "nitrat_wfr.wfk" ? "97,8" : "") << charts[i];
  }
  // rows[2] is the second chart, sulfat.mwk, whose rule set differs from the others.
  EXPECT_EQ(rows[2][8], "Westgard");  // the sulfate chart's own rule set
}

TEST_F(BatchReport, PdfReadsBack) {
  const fs::path pdftotext = "/usr/bin/pdftotext";
  const Result r = Run(kFebruary + Args{"--folder", home + "/karten", "--pdf", pdf, "--user", "Berger"});
#ifdef _WIN32  // the Windows tool is built without Qt and draws no PDF
  // A Windows build that draws no PDF must fail with exit code 1 and not pretend to succeed, so
  // the test stops after that check.
  EXPECT_EQ(r.rc, 1);
  GTEST_SKIP();
#endif
  ASSERT_EQ(r.rc, 0) << r.err;
  // Reading the PDF back needs the external pdftotext. Without it the report is still checked to
  // succeed, but its text is not.
  if (!fs::exists(pdftotext)) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  const std::string text = scratch.File("bericht.txt");
  ASSERT_EQ(RunTool(pdftotext.string(), {"-enc", "UTF-8", pdf, text}, "", scratch).rc, 0);
  const std::string t = quintrel::test::ReadRaw(text);
  for (const char* part : {"QC-Bericht", "Labor: Wasserlabor Musterstadt", "Zeitraum: 01.02.2024 bis 29.02.2024",
                           "Erstellt von: Berger am", "Geprüft:", "Datum:", "mittl. WF %", "außer Kontrolle",
                           "Nitrat Kontrollstandard 25 mg/l", "Sulfat Doppelbestimmung Spannweite",
                           "QC-Regeln: Westgard", "Statistik: n 20", "mittlere Wiederfindung 97,8 %", "Grenzen:",
                           "Befunde: 2 (1 außer Kontrolle, 1 Warnung)"})
    EXPECT_NE(t.find(part), std::string::npos) << part << "\n" << t;
  // A cover page and a page per chart of the folder.
  EXPECT_EQ(Count(t, "\f"), 6);
}

TEST_F(BatchReport, NamedChartsAndChartsWithoutValues) {
  // A chart named directly, in place of --filter or --folder, gives a CSV of the header and that
  // one chart. The same csv path is overwritten by each run below.
  Result r = Run(kFebruary + Args{Chart("nitrat.mwk"), "--csv", csv});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(CsvRows(quintrel::test::ReadRaw(csv)).size(), 2u);
  // A month without values: the chart is listed with n 0.
  r = Run(Args{"--from", "01.06.2024", Chart("nitrat.mwk"), "--csv", csv});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_NE(r.out.find("01.06.2024 bis 30.06.2024"), std::string::npos) << r.out;
  const auto rows = CsvRows(quintrel::test::ReadRaw(csv));
  ASSERT_EQ(rows.size(), 2u);
  // Column 11 is "n" and column 12 "Mittelwert"; with no values the count is "0" and the mean
  // stays empty.
  EXPECT_EQ(rows[1][11], "0");
  EXPECT_EQ(rows[1][12], "");
  // --to alone: from the first of its month.
  r = Run(Args{"--to", "2024-02-10", Chart("nitrat.mwk"), "--csv", csv});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_NE(r.out.find("01.02.2024 bis 10.02.2024"), std::string::npos) << r.out;
}

TEST_F(BatchReport, WrongCallsAndRefusalsWriteNothing) {
  struct Case {
    Args args;
    int rc;
    const char* message;
  };
  const std::string chart = Chart("nitrat.mwk");
  // Exit code 2 marks calls the tool cannot parse or that lack something, and 1 marks well-formed
  // calls it refuses. The csv path is shared by all cases, so it must stay absent after each one.
  const std::vector<Case> cases = {
      {{"--csv", csv}, 2, "report erwartet --filter, --folder oder Kontrollkarten"},
      {{chart}, 2, "--pdf fehlt"},
      {{"--folder", home + "/karten", chart, "--csv", csv}, 2, "nur eines von"},
      {{"--from", "30.02.2024", chart, "--csv", csv}, 2, "--from erwartet ein Datum"},
      {{"--to", "31.04.2024", chart, "--csv", csv}, 2, "--to erwartet ein Datum"},
      {{"--to", "2024-02", chart, "--csv", csv}, 2, "--to erwartet ein Datum"},
      {{"--pdf", "--csv", chart}, 2, "--pdf braucht einen Wert"},
      {{"--from", "01.03.2024", "--to", "01.02.2024", chart, "--csv", csv}, 1, "endet vor seinem Beginn"},
      {{"--filter", home + "/filter/fehlt.xfl", "--csv", csv}, 1, "Filterdatei ist nicht vorhanden"},
      {{"--folder", home + "/export", "--csv", csv}, 1, "keine Kontrollkarte"},
      {{chart, home + "/karten/fehlt.mwk", "--csv", csv}, 1, "Kontrollkarte nicht gefunden"},
      {{home + "/orv/orvbasis.dat", "--csv", csv}, 1, "Keine ORV-Kontrollkarte"},
  };
  // The message is matched as a substring of standard error, so the wording around it may change.
  for (const Case& c : cases) {
    const Result r = Run(c.args);
    EXPECT_EQ(r.rc, c.rc) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(quintrel::test::Exists(csv)) << r.err;
  }
}

TEST_F(BatchReport, LaboratoryFromTheCallTheBaseDataOrTheCharts) {
  // Base data whose firm differs from the charts' laboratory line.
  const std::string plain = scratch.File("basis.txt");
  // The firm in these base data differs on purpose from the laboratory line in the demo charts, so
  // each source of the laboratory name can be told apart.
  quintrel::test::WriteRaw(plain, "ORV Basisdaten\n[FIRMA]\nLabor Nord GmbH\nHafenstr. 2\n[PERSONEN]\n0LABOR     Dr. Anna Berger\n");
  // The tool's own "encode" command turns the plain text into the workspace's base-data file.
  ASSERT_EQ(RunTool(bin, {"encode", plain, home + "/orv/orvbasis.dat"}, "", scratch).rc, 0);
  struct Case {
    Args more;
    bool connected;
    std::string laboratory;
  };
  // The cases build on each other: --labor wins over the base data, the base data win over the
  // charts, and the charts are used only once the workspace's link to the base data is removed.
  // The removal lasts, so that case must come last.
  for (const Case& c : {Case{{"--labor", "Labor Süd"}, true, "Labor Süd"}, Case{{}, true, "Labor Nord GmbH"},
                        Case{{}, false, "Wasserlabor Musterstadt"}}) {
    // Removing quintrel.fil leaves only the charts' own laboratory line as a source.
    if (!c.connected) fs::remove(quintrel::test::U8Path(home + "/quintrel.fil"));
    const Result r = Run(kFebruary + Args{Chart("nitrat.mwk"), "--csv", csv} + c.more);
    ASSERT_EQ(r.rc, 0) << r.err;
    const auto rows = CsvRows(quintrel::test::ReadRaw(csv));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][0], c.laboratory);
  }
}
