/*
 * Checks the dialog layout helpers with plain numbers: DlgDisplayText turns every kind of line
 * break into LF, LayoutDlgBox turns a measured text size, an empty-text flag, a button set and a
 * help flag into label size, form width, client height and button left edges, and PlaceDlgBox and
 * PlaceDlgBoxOver turn a form size into screen coordinates. The last test runs two messages
 * through a recording MessagePort to show that the position DlgPos sets reaches only the first
 * request.
 */
#include <gtest/gtest.h>

#include "core/messages.h"
#include "dialogs/dlg_layout.h"

namespace quintrel {
namespace {

TEST(DlgDisplayText, EveryLineBreakKindStartsOneLine) {
  EXPECT_EQ(DlgDisplayText("a\rb"), "a\nb");
  EXPECT_EQ(DlgDisplayText("a\r\nb"), "a\nb");
  EXPECT_EQ(DlgDisplayText("a\nb"), "a\nb");
  // The file-name compositions: " :" CR LF CR LF gives one empty line between.
  EXPECT_EQ(DlgDisplayText("x :\r\n\r\nDatei"), "x :\n\nDatei");
  // LF followed by CR counts as two separate breaks, so it gives two LFs, not one.
  EXPECT_EQ(DlgDisplayText("a\n\rb"), "a\n\nb");
  EXPECT_EQ(DlgDisplayText("ende\r"), "ende\n");
  EXPECT_EQ(DlgDisplayText(""), "");
}

TEST(LayoutDlgBox, TwoLineErrorHasOneCentredOkButton) {
  // Two lines of 13 pixels, 150 wide.
  DlgLayout l = LayoutDlgBox(150, 26, false, dbOK, false);
  EXPECT_EQ(l.labelWidth, 157);  // 150 + 150/20
  EXPECT_EQ(l.labelHeight, 27);  // a little more than two lines
  EXPECT_EQ(l.buttonCount, 1);
  EXPECT_EQ(l.formWidth, 237);   // label + 80
  // The text area never drops below 60: 27 + 20 = 47 is under it, so 60 is added to the fixed 33.
  EXPECT_EQ(l.clientHeight, 33 + 60);
  // A lone OK button is centred: (237 - 89) / 2 = 74, with 89 as the button width.
  EXPECT_EQ(l.okLeft, (237 - 89) / 2);
  // -1 marks a button that is not on the form.
  EXPECT_EQ(l.yesLeft, -1);
  EXPECT_EQ(l.noLeft, -1);
  EXPECT_EQ(l.cancelLeft, -1);
  EXPECT_EQ(l.helpLeft, -1);
}

TEST(LayoutDlgBox, ShortTextKeepsButtonWidthAndTextAreaMinimum) {
  // With tiny text the buttons set the width, 99 for one, and OK sits at 5, half of the 10 left
  // over, whether or not the text is empty.
  for (bool empty : {true, false}) {
    DlgLayout l = LayoutDlgBox(3, 2, empty, dbOK, false);
    EXPECT_EQ(l.formWidth, 99) << empty;  // one button: 89 + 10
    EXPECT_EQ(l.clientHeight, 33 + 60) << empty;
    EXPECT_EQ(l.okLeft, 5) << empty;
  }
  // An empty text ignores its measured size, so the label is only 5 by 5 even for 400 by 300.
  DlgLayout e = LayoutDlgBox(400, 300, true, dbOK, false);
  EXPECT_EQ(e.labelWidth, 5);
  EXPECT_EQ(e.labelHeight, 5);
}

TEST(LayoutDlgBox, TallTextGrowsTextArea) {
  // Height grows by a twentieth, as width does: 200 + 200/20 = 210, and 210 + 20 = 230 passes the
  // 60 minimum.
  DlgLayout l = LayoutDlgBox(100, 200, false, dbOK, false);
  EXPECT_EQ(l.labelHeight, 210);
  EXPECT_EQ(l.clientHeight, 33 + 230);
  // Just below and above the minimum.
  EXPECT_EQ(LayoutDlgBox(100, 38, false, dbOK, false).clientHeight, 33 + 60);  // 39 + 20 < 60
  // 40 + 40/20 = 42, and 42 + 20 = 62 is just over the minimum.
  EXPECT_EQ(LayoutDlgBox(100, 40, false, dbOK, false).clientHeight, 33 + 62);
}

struct ButtonCase {
  int set;
  bool help;
  int count, yes, no, ok, cancel, helpLeft;
};

TEST(LayoutDlgBox, ButtonsLineUpFromTheRight) {
  // Short text: form width comes from the buttons, n*89 + 10n.
  const ButtonCase cases[] = {
      {dbOK, false, 1, -1, -1, 5, -1, -1},
      {dbOK, true, 2, -1, -1, 198 - 194, -1, 198 - 97},
      {dbOKCancel, false, 2, -1, -1, 198 - 194, 198 - 97, -1},
      {dbYesNo, false, 2, 198 - 194, 198 - 97, -1, -1, -1},
      {dbYesNoCancel, false, 3, 297 - 291, 297 - 194, -1, 297 - 97, -1},
      {dbYesNoCancel, true, 4, 396 - 388, 396 - 291, -1, 396 - 194, 396 - 97},
  };
  // Buttons line up from the right edge in steps of 97: help outermost, then cancel, then no or
  // OK, then yes; only a lone OK is centred.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "set " << c.set << " help " << c.help);
    DlgLayout l = LayoutDlgBox(10, 10, false, c.set, c.help);
    EXPECT_EQ(l.buttonCount, c.count);
    // The text needs 10 + 10/20 + 80 = 90, so the buttons decide here: 99, 198, 297 or 396.
    EXPECT_EQ(l.formWidth, std::max(99 * c.count, 10 + 10 / 20 + 80));
    EXPECT_EQ(l.yesLeft, c.yes);
    EXPECT_EQ(l.noLeft, c.no);
    EXPECT_EQ(l.okLeft, c.ok);
    EXPECT_EQ(l.cancelLeft, c.cancel);
    EXPECT_EQ(l.helpLeft, c.helpLeft);
  }
}

TEST(LayoutDlgBox, WideTextWidensFormAndButtonsFollowRightEdge) {
  // A 400-wide text gives a 420 label and a 500 form, wider than the 198 two buttons need, so the
  // buttons follow the new right edge.
  DlgLayout l = LayoutDlgBox(400, 13, false, dbYesNo, false);
  EXPECT_EQ(l.formWidth, 420 + 80);
  EXPECT_EQ(l.noLeft, 500 - 97);
  EXPECT_EQ(l.yesLeft, 500 - 194);
}

TEST(LayoutDlgBox, ButtonSetIsClamped) {
  EXPECT_EQ(LayoutDlgBox(10, 10, false, -3, false).okLeft, LayoutDlgBox(10, 10, false, dbOK, false).okLeft);
  // A set above the range becomes a three-button set that shows cancel.
  DlgLayout hi = LayoutDlgBox(10, 10, false, 9, false);
  EXPECT_EQ(hi.buttonCount, 3);
  EXPECT_NE(hi.cancelLeft, -1);
}

struct PlaceCase {
  int position;
  int left, top;
};

TEST(PlaceDlgBox, FivePositions) {
  // 1024 x 768 screen, 300 x 120 form: top margin 768/25 = 30.
  const PlaceCase cases[] = {
      {0, 362, 324},
      {1, 1024 * 19 / 20 - 300, 30},
      {2, 51, 30},
      {3, 51, 768 * 19 / 20 - 120},
      {4, 1024 * 19 / 20 - 300, 768 * 19 / 20 - 120},
      {7, 1024 * 19 / 20 - 300, 768 * 19 / 20 - 120},  // clamped to 4
      {-1, 362, 324},                                  // clamped to 0
  };
  // Position 0 centres, (1024 - 300)/2 = 362; 1 to 4 are top right, top left, bottom left and
  // bottom right, leaving a twentieth free at the sides and bottom (1024/20 = 51) and a
  // twenty-fifth at the top; other values are clamped into 0..4.
  for (const auto& c : cases) {
    DlgPlace p = PlaceDlgBox(1024, 768, 300, 120, c.position);
    EXPECT_EQ(p.left, c.left) << c.position;
    EXPECT_EQ(p.top, c.top) << c.position;
  }
}

TEST(PlaceDlgBox, TallFormGetsSmallTopMarginAndStaysOnScreenEdges) {
  // 768 - 8 < 740 + 30: the top margin shrinks to 6.
  EXPECT_EQ(PlaceDlgBox(1024, 768, 300, 740, 1).top, 6);
  EXPECT_EQ(PlaceDlgBox(1024, 768, 300, 740, 2).top, 6);
  // Exactly at the limit the normal margin holds.
  EXPECT_EQ(PlaceDlgBox(1024, 768, 300, 730, 1).top, 30);
  // 731 + 30 = 761 passes 768 - 8 = 760 by one, so the top margin drops to 6.
  EXPECT_EQ(PlaceDlgBox(1024, 768, 300, 731, 1).top, 6);
  // Larger than the screen: centred at 0, right and bottom never above/left of 4.
  DlgPlace c = PlaceDlgBox(800, 600, 1000, 900, 0);
  EXPECT_EQ(c.left, 0);
  EXPECT_EQ(c.top, 0);
  // Bottom right would be 760 - 1000 = -240 across and 570 - 900 = -330 down; both are held at 4.
  DlgPlace br = PlaceDlgBox(800, 600, 1000, 900, 4);
  EXPECT_EQ(br.left, 4);
  EXPECT_EQ(br.top, 4);
}

TEST(PlaceDlgBoxOver, CentredOnItsWindowAndKeptOnTheScreen) {
  const DlgRect screen{0, 0, 1280, 1024};
  struct Case {
    const char* what;
    DlgRect parent;
    int w, h;
    int left, top;
  } cases[] = {
      {"centred", {240, 180, 800, 660}, 300, 120, 490, 450},
      {"parent smaller than the form", {500, 400, 200, 100}, 300, 120, 450, 390},
      {"parent partly off the right and bottom", {1100, 900, 400, 300}, 300, 120, 980, 904},
      {"parent partly off the left and top", {-300, -200, 400, 300}, 300, 120, 0, 0},
      {"form larger than the screen", {0, 0, 1280, 1024}, 1500, 1100, 0, 0},
  };
  // The form is centred on the parent, 240 + (800 - 300)/2 = 490, then kept inside the screen:
  // 1100 + 50 = 1150 becomes 1280 - 300 = 980, and negative places become 0.
  for (const Case& c : cases) {
    const DlgPlace p = PlaceDlgBoxOver(c.parent, screen, c.w, c.h);
    EXPECT_EQ(p.left, c.left) << c.what;
    EXPECT_EQ(p.top, c.top) << c.what;
  }
  // A second screen to the right: the place is in its coordinates.
  const DlgPlace second = PlaceDlgBoxOver({1400, 100, 600, 400}, {1280, 0, 1920, 1080}, 300, 120);
  // The second screen starts at 1280, so 1400 + (600 - 300)/2 = 1550 already lies inside it and is
  // kept.
  EXPECT_EQ(second.left, 1550);
  EXPECT_EQ(second.top, 240);
}

TEST(PlaceDlgBox, PositionComesFromOneShotDlgPos) {
  // The message operations consume DlgPos; the layout places with what they hand over.
  struct Port : MessagePort {
    std::vector<int> positions;
    int ShowDialog(const DlgRequest& r) override {
      positions.push_back(r.position);
      return mrOK;
    }
    void Beep() override {}
  } port;
  // The recording port is set only around the two messages, and the previous port is put back
  // afterwards.
  MessagePort* old = SetMessagePort(&port);
  // DlgPos holds for one message only: ErrorMsg carries 4, InfoMsg after it carries 0 and is
  // centred.
  DlgPos = 4;
  ErrorMsg("x");
  InfoMsg("y");
  SetMessagePort(old);
  ASSERT_EQ(port.positions.size(), 2u);
  DlgPlace first = PlaceDlgBox(1024, 768, 200, 100, port.positions[0]);
  DlgPlace second = PlaceDlgBox(1024, 768, 200, 100, port.positions[1]);
  EXPECT_EQ(first.left, 1024 * 19 / 20 - 200);
  EXPECT_EQ(first.top, 768 * 19 / 20 - 100);
  EXPECT_EQ(second.left, (1024 - 200) / 2);
  EXPECT_EQ(second.top, (768 - 100) / 2);
  EXPECT_EQ(LastDlgPos, 0);
}

} // namespace
} // namespace quintrel
