#pragma once
// Geometry of the program's message dialog: how big it gets for a measured text and a
// button set, where its buttons sit, and where on the screen it goes. Pure arithmetic,
// so the window system only measures text and moves widgets.
#include <string>

namespace quintrel {

// Fixed parts of the dialog (pixels).
inline constexpr int kDlgLabelLeft = 59;
inline constexpr int kDlgLabelTop = 8;
inline constexpr int kDlgSymbolLeft = 8;
inline constexpr int kDlgSymbolTop = 8;
inline constexpr int kDlgButtonWidth = 89;
inline constexpr int kDlgButtonHeight = 25;
inline constexpr int kDlgButtonPanelHeight = 33;
inline constexpr int kDlgButtonTop = 4; // inside the button panel
inline constexpr int kDlgEmptyTextSize = 5;

struct DlgLayout {
  int labelWidth = 0;
  int labelHeight = 0;
  int formWidth = 0;    // F
  int clientHeight = 0; // button panel + text area
  int buttonCount = 0;  // n, the help button included when shown
  // Left edge of each button inside the button panel; -1 when the button is hidden.
  int yesLeft = -1;
  int noLeft = -1;
  int okLeft = -1;
  int cancelLeft = -1;
  int helpLeft = -1;
};

// The text as it is drawn: CR LF, a lone CR and a lone LF each start a new line;
// the result separates lines with LF only.
std::string DlgDisplayText(const std::string& text);

// Lays the dialog out for a text measured as width x height (as the window system
// measures multi-line text; pass textEmpty for an empty text, which counts as 5 x 5).
// The button set is clamped to 0..3; the help button is shown when showHelp is set.
DlgLayout LayoutDlgBox(int textWidth, int textHeight, bool textEmpty, int buttons, bool showHelp);

struct DlgPlace {
  int left = 0;
  int top = 0;
};

// Top-left corner of a form of formWidth x formHeight on a screen of
// screenWidth x screenHeight at position 0 centre, 1 top right, 2 top left,
// 3 bottom left, 4 bottom right (clamped to 0..4).
DlgPlace PlaceDlgBox(int screenWidth, int screenHeight, int formWidth, int formHeight, int position);

struct DlgRect {
  int left = 0, top = 0, width = 0, height = 0;
};

// Top-left corner of a form of formWidth x formHeight over its parent window:
// centred on it, moved back onto the screen where it would leave it.
DlgPlace PlaceDlgBoxOver(const DlgRect& parent, const DlgRect& screen, int formWidth, int formHeight);

} // namespace quintrel
