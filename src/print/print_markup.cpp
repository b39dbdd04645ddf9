/*
 * Builds and draws the one-line print markup, in which control characters split a line into
 * fields, each with an optional tab column, an alignment code and its text. MarkupField writes one
 * field. RenderMarkupLine strips two drop codes, then walks the line left to right, each field
 * spanning from one past the previous field's end to its tab column or the right margin. It draws
 * the text clipped at the margin, or a rule. PrintableText turns reserved and control characters
 * in plain text into harmless ones, so user text is never read as markup.
 */
#include "print/print_markup.h"

#include <algorithm>

#include "core/text_util.h"

namespace quintrel {

namespace {

// A field's text runs until one of these, which starts the next field.
bool EndsFieldText(char c) {
  switch (c) {
  case kPmTab:
  case kPmLeft:
  case kPmRightDigits:
  case kPmCentre:
  case kPmRight:
  case kPmRule:
  case kPmDashedRule:
  case kPmSpaced:
    return true;
  default:
    return false;
  }
}

// Width of d character columns, relative to a field position.
int Columns(const PrintMetrics& m, int d) { return m.charWidth8 * d / 8; }

// Anything but a digit counts as 0.
int DigitOf(char c) { return (c >= '0' && c <= '9') ? c - '0' : 0; }

} // namespace

std::string MarkupField(std::string_view text, int tab, int align, int digits) {
  std::string out;
  if (tab > 0) {
    out += kPmTab;
    // The tab column is stored as '0' plus the column, capped at 207 so it stays within one byte:
    // 48 + 207 = 255.
    out += static_cast<char>('0' + std::min(tab, 207));
  }
  // A lone rule mark is a whole field and gets no alignment code or trimming.
  if (text == std::string_view(&kPmRule, 1) || text == std::string_view(&kPmDashedRule, 1)) {
    out += text;
    return out;
  }
  digits = std::clamp(digits, 0, 9);
  int trim = kTrimEnd;
  if (align >= kAlignRight) {
    if (digits > 0) {
      out += kPmRightDigits;
      out += static_cast<char>('0' + digits);
    } else {
      out += kPmRight;
    }
    trim = kTrimStart;
  } else if (align == kAlignCentre) {
    out += kPmCentre;
    trim = kTrimBoth;
  } else if (align <= kAlignSpaced) {
    out += kPmSpaced;
  } else if (digits > 0) {
    out += kPmLeft;
    out += static_cast<char>('0' + digits);
  } else if (tab <= 0) {
    out += kPmTab;
    out += '0';
  }
  // Right fields lose leading blanks, centred fields lose both ends, and all others lose trailing
  // blanks.
  out += TrimText(text, trim);
  return out;
}

std::string RemovePrintControls(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  for (char c : line)
    if (c != kPmDrop1 && c != kPmDrop2) out += c;
  return out;
}

std::string PrintableText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == kPmRule)
      out += kPmRuleStandIn;
    else if (IsReservedPrintChar(c) || static_cast<unsigned char>(c) < 32)
      out += '.';
    else
      out += c;
  }
  return out;
}

PrintMetrics MeasurePrinterFont(PrinterCanvas& canvas) {
  PrintMetrics m;
  // The width of eight characters, so Columns and ColumnX divide by 8.
  m.charWidth8 = canvas.TextWidth("WMAE KII");
  m.textH = canvas.TextHeight("Ep");
  return m;
}

// Rounds up slightly: with left 100, charWidth8 30 and column 10, this gives 100 + 308 / 8 = 138.
int ColumnX(int left, int charWidth8, int column) { return left + (charWidth8 * column + 8) / 8; }

void RenderMarkupLine(PrinterCanvas& canvas, std::string_view rawLine, int left, int top, int right, int bottom,
                      const PrintMetrics& m) {
  const std::string line = RemovePrintControls(rawLine);
  if (line.empty()) return;
  // Lines that start with a rule span the full margins; text lines are inset by charWidth8 / 20 on
  // each side.
  if (line[0] != kPmRule && line[0] != kPmBottomRule) {
    left += m.charWidth8 / 20;
    right -= m.charWidth8 / 20;
  }
  const int textY = top + (bottom - top - m.textH) / 2;
  const int midY = top + (bottom - top) / 2;

  auto clipped = [&](int from, int x, const std::string& text) {
    // The clip box runs from the field start to the right margin, so text can run over later
    // fields but never past the margin; empty text and fields starting beyond the margin draw
    // nothing.
    if (!text.empty() && from <= right) canvas.TextRect(from, top, right, bottom, x, textY, text);
  };
  auto rule = [&](int x1, int x2, int y, PenStyle style) {
    canvas.SetPen(PenSpec{m.fontColour, style, 1});
    canvas.MoveTo(x1, y);
    canvas.LineTo(std::min(x2, right), y);
  };

  std::size_t pos = 0;
  int start = left;
  while (pos < line.size() && start <= right) {
    bool bottomRule = false;
    if (line[pos] == kPmBottomRule) {
      bottomRule = true;
      ++pos;
    }
    int end = right;
    if (pos < line.size() && line[pos] == kPmTab) {
      ++pos;
      if (pos < line.size()) {
        const int column = static_cast<unsigned char>(line[pos]) - '0';
        // Column 0, or a byte below '0', keeps the field open to the right margin.
        if (column > 0) end = ColumnX(left, m.charWidth8, column);
        ++pos;
      }
    }
    char code = 0;
    int digits = 0;
    if (pos < line.size()) {
      const char c = line[pos];
      if (c == kPmLeft || c == kPmRightDigits) {
        code = c;
        ++pos;
        if (pos < line.size()) digits = DigitOf(line[pos++]);
      } else if (c == kPmRight || c == kPmCentre || c == kPmSpaced || c == kPmRule || c == kPmDashedRule) {
        code = c;
        ++pos;
      }
    }
    std::size_t textEnd = pos;
    while (textEnd < line.size() && !EndsFieldText(line[textEnd])) ++textEnd;
    const std::string text = line.substr(pos, textEnd - pos);
    pos = textEnd;

    if (bottomRule) rule(start, end, bottom, PenStyle::Solid);

    switch (code) {
    case kPmRule:
      rule(start, end, midY, PenStyle::Solid);
      break;
    case kPmDashedRule:
      rule(start, end, midY, PenStyle::Dashed);
      break;
    case kPmRight:
      if (end > start) clipped(start, end - canvas.TextWidth(text), text);
      break;
    case kPmRightDigits:
      if (end > start) {
        // The last `digits` characters hang to the right of the anchor, so values
        // with the same number of decimals line up at their point.
        const int anchor = end - Columns(m, digits);
        // With digits 2 and text "123,45", "123," ends at the anchor and "45" starts there; text
        // no longer than digits goes wholly to the right of the anchor.
        const std::size_t split = text.size() > static_cast<std::size_t>(digits) ? text.size() - digits : 0;
        const std::string head = text.substr(0, split);
        clipped(start, anchor - canvas.TextWidth(head), head);
        clipped(start, anchor, text.substr(split));
      }
      break;
    case kPmCentre:
      if (start < end) clipped(start, start + (end - start - canvas.TextWidth(text)) / 2, text);
      break;
    case kPmSpaced: {
      // Each character is centred in a cell of its own: charWidth8 32 gives cells 5 units wide.
      const int cell = m.charWidth8 / 8 + 1;
      for (std::size_t i = 0; i < text.size(); ++i) {
        const int cellX = start + static_cast<int>(i) * cell;
        if (cellX > right) break;
        const std::string ch(1, text[i]);
        clipped(start, cellX + (cell - canvas.TextWidth(ch)) / 2, ch);
      }
      break;
    }
    default:
      if (digits > 0) {
        // The first `digits` characters end at `digits` columns from the field start.
        std::string head = text.substr(0, digits);
        // Padding with blanks keeps short text left in the first columns: with digits 4, "12" is
        // measured as "12  ", so it ends at the anchor with its blanks.
        head.append(digits - head.size(), ' ');
        const int anchor = start + Columns(m, digits);
        clipped(start, anchor - canvas.TextWidth(head), head);
        if (text.size() > static_cast<std::size_t>(digits)) clipped(start, anchor, text.substr(digits));
      } else {
        clipped(start, start, text);
      }
      break;
    }
    // A field without a tab ends at the right margin, so start passes right and the loop ends.
    start = end + 1;
  }
}

} // namespace quintrel
