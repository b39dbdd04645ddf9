/*
 * Drives the print manager against a recording canvas and checks what reaches it. Documents given
 * to AddDoc wait in a ring of slots until one of these sends them out: PrintIfAny, PrintAll, a
 * full page of waiting lines, a fifth document, or the print-at-once setting. Each printed page
 * becomes a canvas job of its own, with a page header, an optional bold heading and a heading
 * rule. SetUp fixes the font, page size and clock, so every position can be checked against
 * LineTop and the metrics that follow from a character width of 10. Pages and YOf read the
 * recorded text events back per job.
 */
#include <gtest/gtest.h>

#include "core/cp1252.h"
#include "print/print_manager.h"
#include "support/fake_messages.h"
#include "support/recording_canvas.h"

using namespace quintrel;
using test::CanvasEvent;
using test::RecordingCanvas;

namespace {

// Character width 10 and text height 20 give "WMAE KII" = 80, LinePitch 28, BaseOfs 24,
// XLeft = PageW / 16, XRight = PageW - 20, YTop 28, YBottom = PageH - 56.
constexpr int kPitch = 28;
constexpr int kBaseOfs = 24;
constexpr int kPageW = 1600;
constexpr int kXLeft = 100, kXRight = 1580;
// (PageH - 56 - 28 + 1) / 28 lines per page.
constexpr int kPageH50 = 1484;  // 50 lines
// Worked: (336 - 84 + 1) / 28 = 253 / 28 = 9. After the two header lines and one heading line, 6
// lines are left for text.
constexpr int kPageH9 = 336;    // 9 lines

// Top y of page line n, counting from 1, so LineTop(3) = 84. This holds only while YTop equals one
// pitch, which is not so in landscape.
int LineTop(int n) { return kPitch + (n - 1) * kPitch; }

// Makes the lines prefix1 to prefixcount; a count of 0 gives no lines.
std::vector<std::string> Numbered(int count, const std::string& prefix = "Zeile ") {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back(prefix + std::to_string(i));
  return lines;
}

// Both parts go through Ansi because the canvas records the manager's Windows-1252 bytes; the
// tests convert them back with Utf8.
PrnDoc Heading(const std::string& left, const std::string& right = "") {
  PrnDoc doc;
  doc.HeadCount = 1;
  doc.HeadLeft[0] = Ansi(left);
  doc.HeadRight[0] = Ansi(right);
  return doc;
}

class PrintManagerTest : public ::testing::Test {
protected:
  // Every test starts from the 50-line page. The fixed clock makes the page header text
  // predictable, and the canvas is attached before any print.
  void SetUp() override {
    canvas.pageWidth = kPageW;
    canvas.pageHeight = kPageH50;
    PrintSettings s;
    s.baseName = "quintrel";
    s.font.name = "Courier New";
    s.font.size = 10;
    mgr.SetSettings(s);
    mgr.SetCanvas(&canvas);
    mgr.SetClock([] { return std::string("01.02.2024 10:30"); });
  }

  // Texts printed on each job (page), in order.
  std::vector<std::vector<std::string>> Pages() const {
    // Makes one entry per job, so a job without text still shows as an empty page. Recorded job
    // numbers start at 1, hence e.job - 1, and at() throws for an event from a job beyond Jobs().
    std::vector<std::vector<std::string>> pages(canvas.Jobs());
    for (const CanvasEvent& e : canvas.Of(CanvasEvent::Text)) pages.at(e.job - 1).push_back(Utf8(e.text));
    return pages;
  }
  // The y of the text event `text` on job `job`; -1 when not there.
  int YOf(int job, const std::string& text) const {
    // Compares in Windows-1252, the form in which the canvas stores text.
    for (const CanvasEvent& e : canvas.TextsOfJob(job))
      if (e.text == Ansi(text)) return e.y;
    return -1;
  }

  // Collects the dialogs the manager shows; tests read them and preset answers through it.
  test::FakeMessages messages;
  RecordingCanvas canvas;
  // Declared after the canvas, so it is destroyed before the canvas it points to.
  TPrnManager mgr;
};

} // namespace

// Init replaces earlier values with its defaults. The metrics are not yet measured from the
// canvas, so TextH 50 and CharWidth8 30 are defaults too.
TEST_F(PrintManagerTest, InitDefaults) {
  mgr.JobNo = 7;
  mgr.LinesPerPage = 3;
  mgr.Init();
  EXPECT_EQ(mgr.JobNo, 1000);
  EXPECT_EQ(mgr.TextH, 50);
  EXPECT_EQ(mgr.CharWidth8, 30);
  EXPECT_EQ(mgr.LinesPerPage, 50);
  EXPECT_EQ(mgr.LinePitch, 60);
  EXPECT_EQ(mgr.PageNo, 0);
  EXPECT_TRUE(mgr.PageHeader);
  EXPECT_FALSE(mgr.Printing);
  EXPECT_TRUE(mgr.HeaderTitle.empty());
  EXPECT_TRUE(mgr.IsEmpty());
}

// TotalLines 3 counts the heading line and the two text lines. The metrics are checked only after
// PrintIfAny, because printing is what measures the font.
TEST_F(PrintManagerTest, OnePageWithHeaderHeadingAndMetrics) {
  PrnDoc doc = Heading("Übernahme-Protokoll", "rechts");
  mgr.AddDoc(doc, {"erste", "zweite"});
  EXPECT_EQ(canvas.Jobs(), 0) << "collected, not printed yet";
  EXPECT_EQ(mgr.SlotAt(0).TotalLines, 3);
  mgr.PrintIfAny();
  EXPECT_TRUE(mgr.IsEmpty());
  EXPECT_TRUE(PrintReady);
  EXPECT_FALSE(mgr.Printing);

  EXPECT_EQ(mgr.CharWidth8, 80);
  EXPECT_EQ(mgr.TextH, 20);
  EXPECT_EQ(mgr.LinePitch, kPitch);
  EXPECT_EQ(mgr.BaseOfs, kBaseOfs);
  EXPECT_EQ(mgr.XLeft, kXLeft);
  EXPECT_EQ(mgr.XRight, kXRight);
  EXPECT_EQ(mgr.YTop, kPitch);
  EXPECT_EQ(mgr.LinesPerPage, 50);

  ASSERT_EQ(canvas.Jobs(), 1);
  EXPECT_EQ(canvas.JobNames(), std::vector<std::string>{"quintrel_P1000"});
  EXPECT_EQ(mgr.JobNo, 1001);
  const auto fonts = canvas.Of(CanvasEvent::Font);
  ASSERT_EQ(fonts.size(), 1u);
  EXPECT_EQ(fonts[0].font.name, "Courier New");
  EXPECT_EQ(fonts[0].job, 1);

  const auto texts = canvas.Of(CanvasEvent::Text);
  ASSERT_EQ(texts.size(), 6u) << canvas.Dump(1);
  // Page header on line 1: date without seconds, 24 hyphens; page number flush right.
  EXPECT_EQ(texts[0].text, "--- 01.02.2024 10:30------------------------");
  EXPECT_EQ(texts[0].x, kXLeft);
  EXPECT_EQ(texts[0].y, LineTop(1));
  EXPECT_EQ(texts[1].text, " - 1 - ");
  // " - 1 - " has 7 characters of width 10, so adding 70 reaches XRight exactly when the number is
  // flush right.
  EXPECT_EQ(texts[1].x + 70, kXRight);
  // Bold heading on line 3 (line 2 stays empty), right part flush right.
  EXPECT_EQ(Utf8(texts[2].text), "Übernahme-Protokoll");
  EXPECT_TRUE(texts[2].bold);
  EXPECT_EQ(texts[2].y, LineTop(3));
  // "rechts" has 6 characters, giving the 60.
  EXPECT_EQ(texts[3].x + 60, kXRight);
  // The lines follow, not bold.
  EXPECT_EQ(texts[4].text, "erste");
  EXPECT_FALSE(texts[4].bold);
  EXPECT_EQ(texts[4].y, LineTop(4));
  EXPECT_EQ(texts[5].y, LineTop(5));
  // Heading rule, width 2, BaseOfs below the top of the heading line.
  const auto rules = canvas.Of(CanvasEvent::Line);
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(rules[0].y, LineTop(3) + kBaseOfs);
  EXPECT_EQ(rules[0].x, kXLeft);
  EXPECT_EQ(rules[0].x2, kXRight);
  EXPECT_EQ(rules[0].pen.width, 2);
  EXPECT_EQ(rules[0].pen.style, PenStyle::Solid);
}

TEST_F(PrintManagerTest, HeadingRuleWithoutHeadingLinesLiesAboveTheFirstLine) {
  mgr.AddDoc(PrnDoc{}, {"a", "b"});
  mgr.PrintIfAny();
  const auto rules = canvas.Of(CanvasEvent::Line);
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(YOf(1, "a"), LineTop(3));
  EXPECT_EQ(rules[0].y, LineTop(2) + kBaseOfs);  // across line 2, above the first text line
  EXPECT_GT(rules[0].y, LineTop(2));
  EXPECT_LT(rules[0].y, LineTop(3));
}

TEST_F(PrintManagerTest, HeadNoteIsFlushRightWithItsOwnRule) {
  PrnDoc doc = Heading("Titel");
  doc.HeadNote = "Notiz";
  mgr.AddDoc(doc, {"a"});
  // The note takes a line of its own, so the count is heading, note and one text line.
  EXPECT_EQ(mgr.SlotAt(0).TotalLines, 3);
  mgr.PrintIfAny();
  const CanvasEvent* note = canvas.FindText("Notiz");
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->y, LineTop(4));
  // "Notiz" has 5 characters, giving the 50.
  EXPECT_EQ(note->x + 50, kXRight);
  EXPECT_TRUE(note->bold);
  EXPECT_EQ(YOf(1, "a"), LineTop(5));
  const auto rules = canvas.Of(CanvasEvent::Line);
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_EQ(rules[0].y, LineTop(3) + kBaseOfs);
  EXPECT_EQ(rules[1].y, LineTop(4) + kBaseOfs);
  EXPECT_FALSE(canvas.Bold()) << "bold is switched off again after the heading";
}

TEST_F(PrintManagerTest, DocumentOfExactlyOnePageIsPrintedAtOnce) {
  // 50 waiting lines reach LinesPerPage, so AddDoc flushes without being asked.
  mgr.AddDoc(PrnDoc{}, Numbered(50));
  EXPECT_TRUE(mgr.IsEmpty());
  // 48 lines fit under the page header; the last two go to a second page.
  ASSERT_EQ(canvas.Jobs(), 2);
  EXPECT_EQ(Pages()[0].size(), 2u + 48u);
  EXPECT_EQ(Pages()[1].size(), 2u + 2u);
  EXPECT_EQ(YOf(2, "Zeile 49"), LineTop(3));
}

TEST_F(PrintManagerTest, ShorterDocumentWaitsInTheBuffer) {
  mgr.AddDoc(PrnDoc{}, Numbered(49));
  EXPECT_FALSE(mgr.IsEmpty());
  EXPECT_EQ(canvas.Jobs(), 0);
  mgr.PrintIfAny();
  // A full page with one line left prints that line too.
  ASSERT_EQ(canvas.Jobs(), 1);
  EXPECT_EQ(YOf(1, "Zeile 49"), LineTop(51));
}

TEST_F(PrintManagerTest, LongDocumentRepeatsHeaderAndHeading) {
  canvas.pageHeight = kPageH9;
  // lines in the document -> lines on each page (header 2 + heading 1 leave 6)
  struct Case {
    int lines;
    std::vector<int> perPage;
  } cases[] = {
      {20, {6, 6, 6, 2}},
      {19, {6, 6, 7}},  // the single last line stays on the full page
      {7, {7}},
      {8, {6, 2}},
  };
  // Counts on across the cases, as the manager's PageNo does between print-outs.
  int pageNo = 0;
  for (const Case& c : cases) {
    canvas.events.clear();
    const int jobsBefore = canvas.Jobs();
    mgr.AddDoc(Heading("Übernahme-Protokoll"), Numbered(c.lines));
    mgr.PrintIfAny();
    EXPECT_EQ(mgr.LinesPerPage, 9);
    ASSERT_EQ(canvas.Jobs() - jobsBefore, static_cast<int>(c.perPage.size())) << c.lines;
    int line = 1;
    for (std::size_t p = 0; p < c.perPage.size(); ++p) {
      const int job = jobsBefore + static_cast<int>(p) + 1;
      const auto texts = canvas.TextsOfJob(job);
      // Three texts besides the lines: header, page number and heading.
      ASSERT_EQ(texts.size(), 3u + c.perPage[p]) << c.lines << " page " << p + 1 << ": " << canvas.Dump(job);
      ++pageNo;
      EXPECT_EQ(texts[0].text.substr(0, 4), "--- ");
      EXPECT_EQ(texts[1].text, " - " + std::to_string(pageNo) + " - ");
      EXPECT_EQ(Utf8(texts[2].text), "Übernahme-Protokoll");
      EXPECT_EQ(texts[2].y, LineTop(3));
      EXPECT_EQ(texts[3].text, "Zeile " + std::to_string(line));
      EXPECT_EQ(texts[3].y, LineTop(4));
      line += c.perPage[p];
    }
    EXPECT_EQ(line, c.lines + 1);
    // The events are cleared per case, so this counts rules for this case only.
    EXPECT_EQ(canvas.Of(CanvasEvent::Line).size(), c.perPage.size()) << "one heading rule per page";
  }
  EXPECT_EQ(mgr.PageNo, pageNo);
  // Every page is a job of its own, numbered on.
  EXPECT_EQ(mgr.JobNo, 1000 + pageNo);
}

TEST_F(PrintManagerTest, PageNumbersCountOnAcrossPrintOuts) {
  mgr.AddDoc(PrnDoc{}, {"eins"});
  mgr.PrintIfAny();
  mgr.AddDoc(PrnDoc{}, {"zwei"});
  mgr.PrintIfAny();
  ASSERT_EQ(canvas.Jobs(), 2);
  EXPECT_EQ(canvas.TextsOfJob(2)[1].text, " - 2 - ");
  EXPECT_EQ(canvas.JobNames(), (std::vector<std::string>{"quintrel_P1000", "quintrel_P1001"}));
}

TEST_F(PrintManagerTest, FiveDocumentsFlushSoASixthNeverWaits) {
  for (int i = 1; i <= 4; ++i) mgr.AddDoc(PrnDoc{}, {"Dokument " + std::to_string(i)});
  EXPECT_EQ(mgr.DocCount, 4);
  EXPECT_EQ(canvas.Jobs(), 0);
  mgr.AddDoc(PrnDoc{}, {"Dokument 5"});
  EXPECT_TRUE(mgr.IsEmpty());
  // All five on one page, two empty lines between documents.
  ASSERT_EQ(canvas.Jobs(), 1);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(YOf(1, "Dokument " + std::to_string(i)), LineTop(3 + 3 * (i - 1)));
  mgr.AddDoc(PrnDoc{}, {"Dokument 6"});
  EXPECT_EQ(mgr.DocCount, 1);
  // The five printed documents used slots 0 to 4, so the sixth wraps back to slot 0.
  EXPECT_EQ(mgr.First, 0) << "the ring wrapped after slot 4";
}

TEST_F(PrintManagerTest, FlushWithoutForceLeavesWhatDoesNotFitOnThePage) {
  canvas.pageHeight = kPageH9;
  mgr.AddDoc(PrnDoc{}, {"x"});
  mgr.PrintIfAny();  // measures: 9 lines per page from now on
  ASSERT_EQ(mgr.LinesPerPage, 9);
  canvas.events.clear();
  mgr.AddDoc(PrnDoc{}, Numbered(5, "A"));
  mgr.AddDoc(PrnDoc{}, Numbered(3, "B"));
  EXPECT_EQ(mgr.DocCount, 2);
  // 5 + 3 + 1 = 9 waiting lines equal LinesPerPage, which triggers the flush inside AddDoc.
  mgr.AddDoc(PrnDoc{}, Numbered(1, "C"));  // 9 lines waiting: flush
  // A fills the page (header 2 + 5 lines, 2 empty); B does not fit, and B and C
  // together are no reason to flush, so they wait.
  EXPECT_EQ(mgr.DocCount, 2);
  // "x" used the first slot, so A, B and C took slots 1 to 3; First 2 is B's slot.
  EXPECT_EQ(mgr.First, 2);
  EXPECT_EQ(canvas.Of(CanvasEvent::BeginDoc).size(), 1u);
  EXPECT_NE(canvas.FindText("A5"), nullptr);
  EXPECT_EQ(canvas.FindText("B1"), nullptr);
  mgr.PrintIfAny();
  EXPECT_TRUE(mgr.IsEmpty());
  EXPECT_EQ(YOf(canvas.Jobs(), "B1"), LineTop(3));
  EXPECT_EQ(YOf(canvas.Jobs(), "C1"), LineTop(8));
}

TEST_F(PrintManagerTest, ForcedPrintStartsANewPageForADocumentThatDoesNotFit) {
  canvas.pageHeight = kPageH9;
  mgr.AddDoc(PrnDoc{}, {"x"});
  mgr.PrintIfAny();
  canvas.events.clear();
  const int jobs = canvas.Jobs();
  mgr.AddDoc(PrnDoc{}, Numbered(4, "A"));
  mgr.AddDoc(PrnDoc{}, Numbered(2, "B"));
  mgr.PrintIfAny();
  EXPECT_EQ(canvas.Jobs() - jobs, 2);
  EXPECT_EQ(YOf(jobs + 2, "B1"), LineTop(3));
}

TEST_F(PrintManagerTest, PrintAtOnceSwitch) {
  PrintSettings s = mgr.Settings();
  s.printAtOnce = true;
  mgr.SetSettings(s);
  mgr.AddDoc(PrnDoc{}, {"sofort"});
  // With printAtOnce, AddDoc prints the document at once instead of collecting it.
  EXPECT_TRUE(mgr.IsEmpty());
  EXPECT_EQ(canvas.Jobs(), 1);
}

TEST_F(PrintManagerTest, PrintAllOnEmptyBufferBeepsAndTells) {
  mgr.PrintAll();
  ASSERT_EQ(messages.dialogs.size(), 1u);
  EXPECT_EQ(messages.dialogs[0].kind, dkInfo);
  EXPECT_TRUE(messages.dialogs[0].beepBefore);
  EXPECT_EQ(messages.LastText(), "Druckerpuffer ist leer!");
  EXPECT_EQ(canvas.Jobs(), 0);
  mgr.PrintIfAny();
  EXPECT_EQ(messages.dialogs.size(), 1u) << "PrintIfAny stays quiet";
}

TEST_F(PrintManagerTest, PrintReadyIsClearedWhilePrinting) {
  // Notes the global PrintReady at the moment the manager opens the canvas document.
  struct Probe : RecordingCanvas {
    std::vector<bool> seen;
    void BeginDoc() override {
      seen.push_back(PrintReady);
      RecordingCanvas::BeginDoc();
    }
  } probe;
  mgr.SetCanvas(&probe);
  mgr.AddDoc(PrnDoc{}, {"a"});
  mgr.PrintIfAny();
  EXPECT_EQ(probe.seen, std::vector<bool>{false});
  EXPECT_TRUE(PrintReady);
}

TEST_F(PrintManagerTest, LandscapeStartsTwoLinesDown) {
  canvas.orientation = PageOrientation::Landscape;
  mgr.AddDoc(PrnDoc{}, {"a"});
  mgr.PrintIfAny();
  EXPECT_EQ(mgr.YTop, 2 * kPitch);
  // YTop is 56, the page header sits there, and the text comes two lines lower at 112.
  EXPECT_EQ(YOf(1, "a"), 2 * kPitch + 2 * kPitch);
}

TEST_F(PrintManagerTest, HeaderTitleAndEightyCharacters) {
  mgr.HeaderTitle = std::string(40, 'T');
  mgr.AddDoc(PrnDoc{}, {"a"});
  mgr.PrintIfAny();
  const std::string header = canvas.Of(CanvasEvent::Text)[0].text;
  // 45 characters of title part plus 35 of date part, "--- " + date + 15 hyphens, make 80.
  EXPECT_EQ(header.size(), 80u);
  EXPECT_EQ(header.substr(0, 45), "--- " + std::string(40, 'T') + "-");
  EXPECT_EQ(header.substr(45), "--- 01.02.2024 10:30" + std::string(15, '-'));
}

TEST_F(PrintManagerTest, FreeBuffersDropsWaitingDocuments) {
  mgr.AddDoc(PrnDoc{}, {"a"});
  mgr.AddDoc(PrnDoc{}, {"b"});
  mgr.FreeBuffers();
  EXPECT_TRUE(mgr.IsEmpty());
  mgr.PrintIfAny();
  EXPECT_EQ(canvas.Jobs(), 0);
}

TEST_F(PrintManagerTest, WithoutPrinterDocumentsAreKept) {
  // Without a canvas, printing shows an error dialog but keeps the documents and leaves PrintReady
  // true.
  mgr.SetCanvas(nullptr);
  mgr.AddDoc(PrnDoc{}, {"a"});
  mgr.PrintIfAny();
  EXPECT_FALSE(mgr.IsEmpty());
  EXPECT_EQ(messages.dialogs.size(), 1u);
  EXPECT_EQ(messages.dialogs[0].kind, dkError);
  EXPECT_TRUE(PrintReady);
  mgr.SetCanvas(&canvas);
  mgr.PrintAll();
  EXPECT_TRUE(mgr.IsEmpty());
  EXPECT_NE(canvas.FindText("a"), nullptr);
}

TEST_F(PrintManagerTest, CopyFileIsKeptInUpperCase) {
  mgr.SetCopyFile("/opt/quintrel/copy/quincopy");
  // The whole path is upper-cased, and CopyDir is the path without its last element.
  EXPECT_EQ(mgr.CopyFile(), "/OPT/QUINTREL/COPY/QUINCOPY");
  EXPECT_EQ(mgr.CopyDir(), "/OPT/QUINTREL/COPY");
}

TEST_F(PrintManagerTest, CallerKeepsItsOwnLines) {
  std::vector<std::string> lines{"a", "b"};
  mgr.AddDoc(PrnDoc{}, lines);
  // Changing the caller's vector after AddDoc does not change what is printed.
  lines[0] = "geändert";
  mgr.PrintIfAny();
  EXPECT_NE(canvas.FindText("a"), nullptr);
  EXPECT_EQ(lines.size(), 2u);
}

TEST_F(PrintManagerTest, BufferIsOfferedAtExitAndOnlyYesPrints) {
  struct Case {
    int answer;
    int jobs;
  } cases[] = {{mrYes, 1}, {mrNo, 0}, {mrCancel, 0}};
  for (const Case& c : cases) {
    messages.Clear();
    const int before = canvas.Jobs();
    mgr.AddDoc(PrnDoc{}, {"wartet"});
    // The answer is preset before the offer, so the confirmation returns it at once.
    messages.Answer(c.answer);
    OfferPrintBufferAtExit(mgr);
    ASSERT_EQ(messages.dialogs.size(), 1u);
    EXPECT_EQ(messages.dialogs[0].kind, dkConfirm);
    EXPECT_EQ(messages.dialogs[0].text, "Druckerpuffer ist nicht leer!\r\n\r\n   Ausdrucken?");
    EXPECT_EQ(canvas.Jobs() - before, c.jobs);
    // The buffer is empty after every answer, including No and Cancel, which print nothing.
    EXPECT_TRUE(mgr.IsEmpty());
  }
  messages.Clear();
  OfferPrintBufferAtExit(mgr);
  EXPECT_TRUE(messages.dialogs.empty()) << "an empty buffer is not offered";
}
