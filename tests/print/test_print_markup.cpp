#include <gtest/gtest.h>

#include "core/cp1252.h"
#include "print/print_markup.h"
#include "support/recording_canvas.h"

using namespace quintrel;
using test::CanvasEvent;
using test::RecordingCanvas;

namespace {

// Character width 10: "WMAE KII" is 80 wide, a column 10; text height 20.
// The rectangle 100..1580 is narrowed by 80 / 20 = 4 on each side for ordinary lines.
constexpr int kLeft = 100, kRight = 1580, kTop = 200, kBottom = 220;
constexpr int kInLeft = 104, kInRight = 1576;

struct Drawn {
  std::string text;
  int x;
  int clipLeft;
};

std::vector<Drawn> Render(const std::string& line, RecordingCanvas& canvas) {
  const PrintMetrics m = MeasurePrinterFont(canvas);
  RenderMarkupLine(canvas, line, kLeft, kTop, kRight, kBottom, m);
  std::vector<Drawn> out;
  for (const CanvasEvent& e : canvas.Of(CanvasEvent::Text)) out.push_back({Utf8(e.text), e.x, e.clipLeft});
  return out;
}

std::vector<Drawn> Render(const std::string& line) {
  RecordingCanvas canvas;
  return Render(line, canvas);
}

} // namespace

TEST(PrintMarkup, MeasuresTheSampleTexts) {
  RecordingCanvas canvas;
  canvas.charWidth = 7;
  canvas.lineHeight = 33;
  const PrintMetrics m = MeasurePrinterFont(canvas);
  EXPECT_EQ(m.charWidth8, 56);
  EXPECT_EQ(m.textH, 33);
  EXPECT_EQ(ColumnX(100, 80, 16), 100 + (80 * 16 + 8) / 8);
}

TEST(PrintMarkup, MarkupFieldCodes) {
  struct Case {
    std::string text;
    int tab, align, digits;
    std::string expected;
  } cases[] = {
      {"  Datum : ", 16, kAlignRight, 0, "\xBC@\xBF" "Datum : "},      // right: trimmed at the start
      {"  ABC  ", 50, kAlignLeft, 0, "\xBC" "b  ABC"},                 // left: trimmed at the end
      {"  ABC  ", 0, kAlignLeft, 0, "\xBC" "0  ABC"},                  // left without tab
      {"12.5 ", 0, kAlignLeft, 3, "\xBB" "312.5"},                     // left with digits, no "¼0"
      {"  12.50", 10, kAlignRight, 2, "\xBC:\xAB" "212.50"},           // right with hanging digits
      {"  x  ", 5, kAlignCentre, 0, "\xBC" "5\xC7x"},                  // centred: both ends
      {"ab  ", 0, kAlignSpaced, 0, "\x83" "ab"},                       // spaced
      {"ab", 0, -7, 0, "\x83" "ab"},                                   // anything below -2 is spaced
      {"|", 4, kAlignLeft, 0, "\xBC" "4|"},                            // rules pass through
      {"|", 0, kAlignRight, 0, "|"},
      {"\xB3", 2, kAlignLeft, 0, "\xBC" "2\xB3"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MarkupField(c.text, c.tab, c.align, c.digits), c.expected) << c.text << " tab " << c.tab;
}

TEST(PrintMarkup, RemovesTheDroppedBytesOnly) {
  EXPECT_EQ(RemovePrintControls("a\xF7" "b\xAC" "c|\xBC"), "abc|\xBC");
  const auto drawn = Render("a\xF7" "b\xAC");
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].text, "ab");
}

// Label flush right ending at column 16, value left aligned from there up to column 50.
TEST(PrintMarkup, LabelAndValueColumns) {
  const std::string line = MarkupField(Ansi("Bemerkung : "), 16, kAlignRight) + MarkupField("ABC", 50, kAlignLeft);
  RecordingCanvas canvas;
  const auto drawn = Render(line, canvas);
  ASSERT_EQ(drawn.size(), 2u);
  const int col16 = kInLeft + (80 * 16 + 8) / 8;
  EXPECT_EQ(drawn[0].text, "Bemerkung : ");
  EXPECT_EQ(drawn[0].x + 120, col16);  // ends at column 16
  EXPECT_EQ(drawn[1].text, "ABC");
  EXPECT_EQ(drawn[1].x, col16 + 1);     // starts right behind it
  EXPECT_EQ(drawn[1].clipLeft, col16 + 1);
  // Text is centred in the line rectangle, which is exactly one text high.
  EXPECT_EQ(canvas.Of(CanvasEvent::Text)[0].y, kTop);
}

TEST(PrintMarkup, AlignmentsInAField) {
  const int col5 = kInLeft + (80 * 5 + 8) / 8;    // 155
  const int col10 = kInLeft + (80 * 10 + 8) / 8;  // 205
  struct Case {
    const char* name;
    std::string line;
    std::vector<std::pair<std::string, int>> expected;  // text, x
  } cases[] = {
      {"left", "\xBC" "5abc", {{"abc", kInLeft}}},
      {"right", "\xBC" "5\xBF" "abc", {{"abc", col5 - 30}}},
      {"centred", "\xBC" "5\xC7" "ab", {{"ab", kInLeft + (col5 - kInLeft - 20) / 2}}},
      // the last two characters hang right of the field end minus two columns
      {"right digits", "\xBC:\xAB" "212.50", {{"12.", col10 - 20 - 30}, {"50", col10 - 20}}},
      {"right digits short", "\xBC:\xAB" "25", {{"5", col10 - 20}}},
      // the first three characters end three columns from the field start
      {"left digits", "\xBB" "3123.45", {{"123", kInLeft}, {".45", kInLeft + 30}}},
      {"left digits padded", "\xBB" "3  7.5", {{"  7", kInLeft}, {".5", kInLeft + 30}}},
      {"left digits short", "\xBB" "35", {{"5  ", kInLeft}}},
      {"spaced", "\x83" "ab", {{"a", kInLeft}, {"b", kInLeft + 11}}},
      // a tab left of the current position moves the next start back; left text still shows
      {"tab back", "\xBC" "5abc\xBC" "3def\xBC" "9ghi",
       {{"abc", kInLeft}, {"def", col5 + 1}, {"ghi", kInLeft + (80 * 3 + 8) / 8 + 1}}},
      // right and centred text need a field end right of the start
      {"right in empty field", "\xBC" "5abc\xBC" "3\xBF" "def", {{"abc", kInLeft}}},
      {"centre in empty field", "\xBC" "5abc\xBC" "3\xC7" "def", {{"abc", kInLeft}}},
      // no tab: the field runs to the right edge, nothing follows
      {"no tab ends the line", "abc\xBC" "5def", {{"abc", kInLeft}}},
      {"tab 0 is the right edge", "\xBC" "0\xBF" "x", {{"x", kInRight - 10}}},
  };
  for (const Case& c : cases) {
    const auto drawn = Render(c.line);
    ASSERT_EQ(drawn.size(), c.expected.size()) << c.name;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      EXPECT_EQ(drawn[i].text, c.expected[i].first) << c.name;
      EXPECT_EQ(drawn[i].x, c.expected[i].second) << c.name << " " << drawn[i].text;
      EXPECT_GE(drawn[i].x + 10 * static_cast<int>(drawn[i].text.size()), drawn[i].clipLeft) << c.name;
    }
  }
}

TEST(PrintMarkup, RightTextWiderThanItsFieldIsClippedAtTheFieldStart) {
  const auto drawn = Render("\xBC" "2\xBF" "abcdefgh");
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_LT(drawn[0].x, kInLeft);
  EXPECT_EQ(drawn[0].clipLeft, kInLeft);
}

TEST(PrintMarkup, Rules) {
  const int mid = kTop + 10;
  struct Case {
    const char* name;
    std::string line;
    int x1, x2, y;
    PenStyle style;
  } cases[] = {
      {"full-width rule", "|", kLeft, kRight, mid, PenStyle::Solid},
      {"dashed rule (narrowed)", "\xB3", kInLeft, kInRight, mid, PenStyle::Dashed},
      {"rule to a column", "\xBC" "5|", kInLeft, kInLeft + 51, mid, PenStyle::Solid},
      {"bottom rule", "\xBD", kLeft, kRight, kBottom, PenStyle::Solid},
      {"rule limited to the right edge", "\xBC\xF0|", kInLeft, kInRight, mid, PenStyle::Solid},
  };
  for (const Case& c : cases) {
    RecordingCanvas canvas;
    Render(c.line, canvas);
    const auto lines = canvas.Of(CanvasEvent::Line);
    ASSERT_EQ(lines.size(), 1u) << c.name;
    EXPECT_EQ(lines[0].x, c.x1) << c.name;
    EXPECT_EQ(lines[0].x2, c.x2) << c.name;
    EXPECT_EQ(lines[0].y, c.y) << c.name;
    EXPECT_EQ(lines[0].y2, c.y) << c.name;
    EXPECT_EQ(lines[0].pen.style, c.style) << c.name;
    EXPECT_EQ(lines[0].pen.width, 1) << c.name;
  }
}

TEST(PrintMarkup, BottomRuleKeepsTheFieldText) {
  RecordingCanvas canvas;
  const auto drawn = Render("\xBD" "Summe", canvas);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].text, "Summe");
  EXPECT_EQ(drawn[0].x, kLeft);  // a line starting with the bottom rule is not narrowed
  EXPECT_EQ(canvas.Of(CanvasEvent::Line).size(), 1u);
}

TEST(PrintMarkup, EmptyLineDrawsNothing) {
  RecordingCanvas canvas;
  Render("", canvas);
  Render("\xF7\xAC", canvas);
  EXPECT_TRUE(canvas.events.empty());
}

TEST(PrintMarkup, PrintableTextKeepsUserTextOutOfTheMarkup) {
  EXPECT_EQ(Utf8(PrintableText(Ansi("a|b ½ «c» ¿ Ç ƒ ÷ ¬ ³ ¼\tÄö"))), "a¦b . .c. . . . . . . ..Äö");
  // What comes out renders as one plain left-aligned field.
  const auto drawn = Render(PrintableText(Ansi("x|y«z")));
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].text, "x¦y.z");
}
