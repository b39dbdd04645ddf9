/*
 * Works out the message dialog's geometry from numbers alone. DlgDisplayText normalises the line
 * ends before the window system measures the text. LayoutDlgBox sizes the label and form from that
 * measurement and places the buttons. PlaceDlgBox or PlaceDlgBoxOver then takes the finished form
 * size and returns its top-left corner.
 */
#include "dialogs/dlg_layout.h"

#include <algorithm>

#include "core/messages.h"

namespace quintrel {

std::string DlgDisplayText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r') {
      // The LF after a CR is skipped, so CR LF gives one line break rather than two.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += '\n';
    } else {
      out += c;
    }
  }
  return out;
}

DlgLayout LayoutDlgBox(int textWidth, int textHeight, bool textEmpty, int buttons, bool showHelp) {
  DlgLayout l;
  buttons = std::clamp(buttons, 0, 3);
  int w = textEmpty ? kDlgEmptyTextSize : std::max(textWidth, 0);
  int h = textEmpty ? kDlgEmptyTextSize : std::max(textHeight, 0);
  // The label gets a twentieth extra each way, e.g. 200 wide becomes 210.
  l.labelWidth = w + w / 20;
  l.labelHeight = h + h / 20;

  // Holds the number of buttons in each set, indexed by the clamped set number.
  static constexpr int kSetSize[4] = {1, 2, 2, 3};
  const int b = kDlgButtonWidth;
  l.buttonCount = kSetSize[buttons] + (showHelp ? 1 : 0);
  // For example, Yes/No/Cancel with help (n = 4) and a 210-wide label: max(4*89+40, 290) = 396.
  l.formWidth = std::max(l.buttonCount * b + 10 * l.buttonCount, l.labelWidth + 80);
  // The text area is at least 60 high, so a short text still leaves room for the symbol.
  l.clientHeight = kDlgButtonPanelHeight + std::max(60, l.labelHeight + 20);

  // Buttons are lined up from the right edge.
  int x = l.formWidth;
  // Each call steps one button width plus an 8-pixel gap to the left; for F = 396 the first button
  // sits at 299.
  auto next = [&]() {
    x = x - b - 8;
    return x;
  };
  if (showHelp) l.helpLeft = next();
  switch (buttons) {
  case dbOK:
    if (showHelp)
      l.okLeft = next();
    else
      l.okLeft = (l.formWidth - b) / 2;
    break;
  case dbOKCancel:
    l.cancelLeft = next();
    l.okLeft = next();
    break;
  case dbYesNo:
    l.noLeft = next();
    l.yesLeft = next();
    break;
  case dbYesNoCancel:
    l.cancelLeft = next();
    l.noLeft = next();
    l.yesLeft = next();
    break;
  }
  return l;
}

DlgPlace PlaceDlgBox(int sw, int sh, int w, int h, int position) {
  int p = std::clamp(position, 0, 4);
  int top = sh / 25;
  // When the form does not fit below the 1/25 margin, it moves up to 6 so its bottom stays on the
  // screen.
  if (sh - 8 < h + sh / 25) top = 6;
  // Right and bottom placements keep a twentieth of the screen as margin, but never go below 4.
  int right = std::max(4, sw * 19 / 20 - w);
  int bottom = std::max(4, sh * 19 / 20 - h);
  switch (p) {
  case 1: return {right, top};
  case 2: return {sw / 20, top};
  case 3: return {sw / 20, bottom};
  case 4: return {right, bottom};
  default: return {std::max(0, (sw - w) / 2), std::max(0, (sh - h) / 2)};
  }
}

DlgPlace PlaceDlgBoxOver(const DlgRect& parent, const DlgRect& screen, int w, int h) {
  auto keep = [](int pos, int size, int lo, int room) {
    // The start stays visible when the form is larger than the screen.
    return std::max(lo, std::min(pos, lo + room - size));
  };
  return {keep(parent.left + (parent.width - w) / 2, w, screen.left, screen.width),
          keep(parent.top + (parent.height - h) / 2, h, screen.top, screen.height)};
}

} // namespace quintrel
