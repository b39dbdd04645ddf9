#pragma once
// The print markup: single-byte control characters inside a print line that place
// fields at character columns, align them and draw rules. Lines are Windows-1252.
#include <string>
#include <string_view>

#include "core/print_chars.h"
#include "print/printer_canvas.h"

namespace quintrel {

// Broken bar: stands in for a "|" of plain text, which would print as a rule.
inline constexpr char kPmRuleStandIn = '\xA6';

// Alignments of MarkupField.
inline constexpr int kAlignRight = 1;
inline constexpr int kAlignCentre = 0;
inline constexpr int kAlignLeft = -1;
inline constexpr int kAlignSpaced = -2;

// One field in markup: tab to column `tab` (0 = none), then the alignment code, then
// the text trimmed on the side away from its alignment. digits: for right and left
// alignment the count of characters that hang past / line up at the anchor (0 = none).
// The texts "|" and the dashed-rule byte are passed through behind the tab unchanged.
std::string MarkupField(std::string_view text, int tab, int align, int digits = 0);

// The line without the two dropped bytes (247 and 172).
std::string RemovePrintControls(std::string_view line);

// A text taken from the user or a file, made safe to put into a print line: "|"
// becomes the broken bar, the other reserved print bytes and control characters
// become ".", so the text prints as it reads instead of turning into rules and tabs.
std::string PrintableText(std::string_view text);

// Measurements of the printer font the layout works with.
struct PrintMetrics {
  int charWidth8 = 30; // width of "WMAE KII"
  int textH = 50;      // height of "Ep"
  unsigned fontColour = 0;
};

// Measures the sample texts in the canvas's current font.
PrintMetrics MeasurePrinterFont(PrinterCanvas& canvas);

// x of the end of character column `column`, counted from `left`.
int ColumnX(int left, int charWidth8, int column);

// Renders one markup line into the rectangle (one text height high).
void RenderMarkupLine(PrinterCanvas& canvas, std::string_view line, int left, int top, int right, int bottom,
                      const PrintMetrics& metrics);

} // namespace quintrel
