/*
 * Checks the lines a filter printout is built from, and one print job sent to a recording canvas.
 * Show turns the layout bytes in a line into readable marks, so whole lines can be compared as
 * text. SampleFilter fills every field and two transfer entries. The last test runs PrintFilter
 * through a TPrnManager with the canvas and clock replaced. It also switches the global PrintReady
 * off and must switch it back on before its last checks, so it does not stay off.
 */
#include <gtest/gtest.h>

#include "app/filter_printout.h"
#include "core/cp1252.h"
#include "core/paths.h"
#include "support/fake_messages.h"
#include "support/platform_paths.h"
#include "support/recording_canvas.h"

using namespace quintrel;
using test::CanvasEvent;
using test::RecordingCanvas;

namespace {

// Readable markup: tab "<n>" (column), right "R", left-with-digits "L", centre "C", rule "|".
std::string Show(const std::string& line) {
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    // A tab mark takes two bytes. The second byte's distance from '0' is the column, so a byte of
    // '0'+16 shows as "<16>". A tab mark that is the line's last byte is shown like any other
    // byte.
    if (c == 0xBC && i + 1 < line.size()) {
      out += "<" + std::to_string(static_cast<unsigned char>(line[++i]) - '0') + ">";
    } else if (c == 0xBF) {
      out += "R";
    } else {
      // Other bytes are converted one at a time from the single-byte charset to UTF-8, so expected
      // lines can be written in UTF-8.
      out += Utf8(std::string(1, line[i]));
    }
  }
  return out;
}

std::vector<std::string> Shown(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& l : lines) out.push_back(Show(l));
  return out;
}

EditorModel SampleFilter() {
  EditorModel e;
  e.EFiBez = Ansi("Blei ICP-MS Wasserproben");
  e.ESBG = "PB208";
  e.EdSPC = ";";
  e.CBxDFormat.Select(3);
  e.CBxSBG.Select(2);   // C
  e.CBxBem.Select(5);   // E
  e.CBxDatum.Select(0); // A
  e.CBxZeit.Select(0);  // keine
  e.CBxOFS.Select(6);   // F (entry 0 is blank)
  e.CBxOFZ.Select(2);   // 2
  e.CBxabNr.Select(1);  // 2
  e.CBxnpd.Select(0);   // alle
  e.FSG.SetCell(fsgValue, 1, "G");
  e.FSG.SetCell(fsgCondition, 1, "");
  e.FSG.SetCell(fsgChart, 1, "/labor/karten/pb.mwk");
  e.FSG.SetCell(fsgValue, 2, "AB");
  // Entry 2's condition and chart carry surrounding spaces. The expected printout shows "[D:MÜLL]"
  // and the chart path without them.
  e.FSG.SetCell(fsgCondition, 2, Ansi("D:MÜLL  "));
  e.FSG.SetCell(fsgChart, 2, "  /labor/karten/pb2.mwk ");
  return e;
}

} // namespace

TEST(FilterPrintout, LinesOfAFilledFilter) {
  const auto lines = Shown(FilterPrintLines(SampleFilter(), "/labor/filter/blei.xfl"));
  const std::vector<std::string> expected = {
      "",
      "Datei: /labor/filter/blei.xfl",
      "|",
      "Filterbezeichnung : Blei ICP-MS Wasserproben",
      "|",
      "<16>RAuswahlbegriff : <50>PB208",
      "<16>RTrennzeichen : <5>;",
      "<16>RDatumformat : <12>TTMMJJJJ",
      "|",
      " Spaltenzuordnung ",
      "<16>RAuswahlbegriff : <6>C",
      "<16>RBemerkung : <6>E",
      "<16>RDatum : <6>A",
      "<16>RZeit : <6>keine",
      "Name Ursprungsdatei in Feld : F2",
      "|",
      "<16>Rab lfd. Nr. : <6>2",
      "<16>RWerte pro Tag : <6>alle",
      "|",
      "Übertragungsliste :",
      "",
      "<4> Sp.<26>Bedingung [Spalte:Inhalt]<50> ---> Kontrollkarte",
      "<4>RG  <26><50> /labor/karten/pb.mwk",
      "<4>RAB  <26>[D:MÜLL]<50> /labor/karten/pb2.mwk",
      "|",
  };
  EXPECT_EQ(lines, expected);
}

TEST(FilterPrintout, NewFilterWithEmptyTransferList) {
  EditorModel e;
  const auto lines = Shown(FilterPrintLines(e, ""));
  // An empty filter still prints the full frame, which is 23 lines: the header, the settings, and
  // the transfer-list heading with its closing rule. SampleFilter's two entries bring this to 25.
  ASSERT_EQ(lines.size(), 23u);
  EXPECT_EQ(lines[1], "Datei: ");
  EXPECT_EQ(lines[7], "<16>RDatumformat : <12>TT.MM.JJJJ");
  EXPECT_EQ(lines[14], "Name Ursprungsdatei in Feld : ");
  EXPECT_EQ(lines[21], "<4> Sp.<26>Bedingung [Spalte:Inhalt]<50> ---> Kontrollkarte");
  EXPECT_EQ(lines[22], "|");
}

TEST(FilterPrintout, TransferListStopsAtTheFirstEmptyValue) {
  EditorModel e = SampleFilter();
  e.FSG.SetCell(fsgValue, 2, "   ");
  e.FSG.SetCell(fsgValue, 3, "H");
  e.FSG.SetCell(fsgChart, 3, "/x.mwk");
  const auto lines = Shown(FilterPrintLines(e, "f.xfl"));
  // Entry 2's value is only spaces, so the list ends there. Entry 3 is not printed even though its
  // value "H" is filled in, which leaves 23 lines plus entry 1.
  ASSERT_EQ(lines.size(), 23u + 1u);
  EXPECT_EQ(lines[22], "<4>RG  <26><50> /labor/karten/pb.mwk");
  EXPECT_EQ(lines[23], "|");
}

TEST(FilterPrintout, LongChartPathIsShortenedInTheMiddle) {
  EditorModel e;
  const std::string path =
      test::Native("/daten/labor/kontrollkarten/jahrgang-2024/abteilung-chemie/messplatz-7/blei-icp.mwk");
  ASSERT_GT(path.size(), 55u);
  e.FSG.SetCell(fsgValue, 1, "D");
  e.FSG.SetCell(fsgChart, 1, path);
  // Index 22 is the first entry line, right after the transfer-list heading.
  const std::string line = Show(FilterPrintLines(e, "").at(22));
  const std::string prefix = "<4>RD  <26><50> ";
  ASSERT_EQ(line.substr(0, prefix.size()), prefix);
  const std::string shown = line.substr(prefix.size());
  EXPECT_EQ(shown, AbbrevPath(path, kPrintChartPathWidth));
  EXPECT_NE(shown.find("..."), std::string::npos);
  // The shortened path keeps its first folder and its file name and puts "..." in between.
  EXPECT_EQ(shown.substr(0, 7), test::Native("/daten/"));
  EXPECT_EQ(shown.substr(shown.size() - 13), test::Native("/blei-icp.mwk"));
  EXPECT_LE(shown.size(), 55u);
}

TEST(FilterPrintout, UserTextCannotTurnIntoMarkup) {
  EditorModel e = SampleFilter();
  e.EdSPC = "|";                          // a pipe-separated export file
  e.EFiBez = Ansi("Zink ½ Ansatz «neu»");
  const auto raw = FilterPrintLines(e, "");
  // The test expects the pipe separator to print as a broken bar. In the filter name, "½" and the
  // guillemets are expected to print as dots, so that no text a user typed is read as layout.
  EXPECT_EQ(Show(raw[6]), "<16>RTrennzeichen : <5>¦");
  EXPECT_EQ(Show(raw[3]), "Filterbezeichnung : Zink . Ansatz .neu.");
}

TEST(FilterPrintout, PrintsAtOnceAndRefusesWhileBusy) {
  test::FakeMessages messages;
  RecordingCanvas canvas;
  canvas.pageHeight = 1484;
  TPrnManager manager;
  manager.SetCanvas(&canvas);
  manager.SetClock([] { return std::string("02.03.2024 08:15"); });

  EXPECT_TRUE(PrintFilter(manager, SampleFilter(), "/labor/filter/blei.xfl"));
  EXPECT_TRUE(manager.IsEmpty());
  ASSERT_EQ(canvas.Jobs(), 1);
  // No heading: the only bold output would be a heading line.
  for (const CanvasEvent& t : canvas.Of(CanvasEvent::Text)) EXPECT_FALSE(t.bold) << Utf8(t.text);
  // The label ends at column 16 and its value starts right behind it.
  const CanvasEvent* label = canvas.FindText("Werte pro Tag : ");
  const CanvasEvent* value = canvas.FindText("alle");
  ASSERT_NE(label, nullptr);
  ASSERT_NE(value, nullptr);
  const int left = manager.XLeft + manager.CharWidth8 / 20;
  // The column position is worked out as left + (CharWidth8 * n + 8) / 8. With CharWidth8 = 80,
  // column 16 lies 161 units right of left.
  const int col16 = left + (manager.CharWidth8 * 16 + 8) / 8;
  EXPECT_EQ(label->x + canvas.TextWidth(label->text), col16);
  EXPECT_EQ(value->x, col16 + 1);
  EXPECT_EQ(label->y, value->y);
  // The entry's column name ends two places before column 4.
  const CanvasEvent* column = canvas.FindText("G  ");
  ASSERT_NE(column, nullptr);
  // The entry's column name, printed right-aligned, is expected to end 30 units left of column 4.
  EXPECT_EQ(column->x + 30, left + (manager.CharWidth8 * 4 + 8) / 8);

  PrintReady = false;
  // While PrintReady is false, PrintFilter refuses with one beep and no dialog, and it neither
  // starts a new job nor leaves anything queued.
  EXPECT_FALSE(PrintFilter(manager, SampleFilter(), ""));
  PrintReady = true;
  EXPECT_EQ(messages.beeps, 1);
  EXPECT_TRUE(messages.dialogs.empty());
  EXPECT_TRUE(manager.IsEmpty());
  EXPECT_EQ(canvas.Jobs(), 1);
}
