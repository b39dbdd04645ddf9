/*
 * Tests for the gradient-control helpers, checked as plain values with no drawing. Each control's
 * property struct stores the settings, and its setters clamp the input and report whether anything
 * changed. ButtonLook picks the start and end colours from those settings, and GradientEndColour
 * derives the end colour by a percentage. GradientStrips turns the two colours into a sequence for
 * one of four effects, and GradientFill or ButtonBackground lays that sequence out as one-pixel
 * strips. The remaining tests cover the greyed glyph for a disabled button, placing the glyph and
 * caption, the panel's inner gradient rectangle, and accelerator keys.
 */
#include <gtest/gtest.h>

#include "controls/gradient.h"

namespace quintrel {
namespace {

// Shared start and end colours for the strip tests: 242 * 15 / 100 = 36.3 truncates to 36, so each
// channel of kE is 242 - 36.
const Rgb kS{242, 242, 242};
const Rgb kE{206, 206, 206}; // kS at -15 %

// Panel and image props have their own defaults for the shared percent and effect fields, so a
// change to one control's defaults does not carry over to the others.
TEST(GradProps, DefaultsOfTheThreeControls) {
  GradBtnProps b;
  EXPECT_EQ(b.colorBack, (Rgb{242, 242, 242}));
  EXPECT_EQ(b.colEffPercent, -15);
  EXPECT_EQ(b.colorCaption, (Rgb{0, 0, 128}));
  EXPECT_EQ(b.colorDisabled, (Rgb{215, 215, 215}));
  EXPECT_EQ(b.colorCaptDis, (Rgb{96, 96, 96}));
  EXPECT_EQ(b.colorHover, (Rgb{217, 246, 255}));
  EXPECT_EQ(b.colorEffect, 1);
  EXPECT_FALSE(b.colorEffectDir);
  EXPECT_EQ(b.glyphMargin, 6);
  EXPECT_EQ(b.glyphSpacing, -1);
  EXPECT_EQ(b.glyphsNum, 1);
  EXPECT_EQ(b.glyphLayout, 0);
  GradPanelProps p;
  EXPECT_EQ(p.colEffPercent, -40);
  EXPECT_EQ(p.colorEffect, 1);
  GradImageProps i;
  EXPECT_EQ(i.color, (Rgb{232, 246, 253}));
  EXPECT_EQ(i.colEffPercent, -25);
  EXPECT_EQ(i.colorEffect, 0);
  EXPECT_FALSE(i.parentColor);
}

// Limits shown here: percent -80..80, glyph margin at least 2, glyph count 1..2, effect at most 3,
// layout at most 1, colour channels 0..255. A setter returns true only when the clamped value
// differs from the stored one.
TEST(GradProps, SettersClampAndReportChanges) {
  GradBtnProps b;
  EXPECT_TRUE(b.SetColEffPercent(100));
  EXPECT_EQ(b.colEffPercent, 80);
  EXPECT_TRUE(b.SetColEffPercent(-90));
  EXPECT_EQ(b.colEffPercent, -80);
  EXPECT_FALSE(b.SetColEffPercent(-200)); // clamps to the stored value: no repaint
  EXPECT_TRUE(b.SetGlyphMargin(0));
  EXPECT_EQ(b.glyphMargin, 2);
  EXPECT_TRUE(b.SetGlyphsNum(3));
  EXPECT_EQ(b.glyphsNum, 2);
  EXPECT_TRUE(b.SetGlyphsNum(0));
  EXPECT_EQ(b.glyphsNum, 1);
  EXPECT_TRUE(b.SetColorEffect(9));
  EXPECT_EQ(b.colorEffect, 3);
  EXPECT_TRUE(b.SetGlyphLayout(5));
  EXPECT_EQ(b.glyphLayout, 1);
  EXPECT_FALSE(b.SetColorBack({242, 242, 242}));
  EXPECT_TRUE(b.SetColorBack({300, -4, 10}));
  EXPECT_EQ(b.colorBack, (Rgb{255, 0, 10}));
  EXPECT_TRUE(b.SetGlyphSpacing(-7)); // no limit: 0 or below centres the caption
  EXPECT_EQ(b.glyphSpacing, -7);

  GradPanelProps p;
  EXPECT_TRUE(p.SetColEffPercent(81));
  EXPECT_EQ(p.colEffPercent, 80);
  GradImageProps i;
  EXPECT_TRUE(i.SetColEffPercent(-81));
  EXPECT_EQ(i.colEffPercent, -80);
  EXPECT_FALSE(i.SetParentColor(false));
  EXPECT_TRUE(i.SetParentColor(true));
}

// Each channel gets channel * percent / 100 added, truncated toward zero and capped at 255. For
// example, 128 * 80 / 100 = 102 gives 230, 250 + 200 is cut to 255, and -500 is first clamped to
// -80.
TEST(GradientEndColour, PercentOfEachChannelCappedAt255) {
  EXPECT_EQ(GradientEndColour({242, 242, 242}, -15), kE);   // 242 - 36
  EXPECT_EQ(GradientEndColour({200, 100, 7}, 10), (Rgb{220, 110, 7})); // 7 * 10 / 100 = 0
  EXPECT_EQ(GradientEndColour({250, 128, 0}, 80), (Rgb{255, 230, 0}));
  EXPECT_EQ(GradientEndColour({99, 99, 99}, -80), (Rgb{20, 20, 20})); // 99 - 79
  EXPECT_EQ(GradientEndColour({99, 99, 99}, -500), (Rgb{20, 20, 20})); // percent clamped
}

// Linear spreads the difference over n - 1 steps so the last strip is exactly the end colour: 100
// / 4 = 25 per strip in the single-channel case.
TEST(GradientStrips, LinearEndsOnEndColour) {
  for (int n : {2, 3, 10, 25, 200}) {
    auto s = GradientStrips(kS, kE, gsLinear, n);
    ASSERT_EQ(s.size(), size_t(n));
    EXPECT_EQ(s.front(), kS) << n;
    EXPECT_EQ(s.back(), kE) << n;
    for (size_t i = 1; i < s.size(); ++i) EXPECT_LE(s[i].r, s[i - 1].r) << n; // monotone
  }
  // A rising gradient on one channel only.
  auto up = GradientStrips({0, 10, 20}, {100, 10, 20}, gsLinear, 5);
  EXPECT_EQ(up, (std::vector<Rgb>{{0, 10, 20}, {25, 10, 20}, {50, 10, 20}, {75, 10, 20}, {100, 10, 20}}));
}

// For an odd count the sequence mirrors around the middle strip, which holds the end colour. With
// five strips from 0 to 100, strips 1 and 3 are halfway at 50.
TEST(GradientStrips, ToEndAndBackOddCountPeaksInTheMiddle) {
  for (int n : {3, 5, 25, 199}) {
    auto s = GradientStrips(kS, kE, gsToEndAndBack, n);
    ASSERT_EQ(s.size(), size_t(n));
    EXPECT_EQ(s.front(), kS) << n;
    EXPECT_EQ(s.back(), kS) << n;
    EXPECT_EQ(s[size_t(n / 2)], kE) << n;
    for (int i = 0; i < n; ++i) EXPECT_EQ(s[size_t(i)], s[size_t(n - 1 - i)]) << n << " " << i;
  }
  auto five = GradientStrips({0, 0, 0}, {100, 100, 100}, gsToEndAndBack, 5);
  EXPECT_EQ(five[1], (Rgb{50, 50, 50}));
  EXPECT_EQ(five[3], (Rgb{50, 50, 50}));
}

// Whatever the rounding, no strip may leave the range between start and end on any channel, and a
// channel that is equal at both ends stays fixed.
TEST(GradientStrips, EvenCountsStayBetweenStartAndEnd) {
  for (int effect : {gsLinear, gsGlassEdge, gsPlateau}) {
    for (int n : {2, 4, 6, 24, 200}) {
      auto s = GradientStrips({10, 200, 60}, {250, 0, 60}, effect, n);
      EXPECT_EQ(s.front(), (Rgb{10, 200, 60}));
      for (const Rgb& c : s) {
        EXPECT_GE(c.r, 10) << effect << " " << n;
        EXPECT_LE(c.r, 250) << effect << " " << n;
        EXPECT_GE(c.g, 0);
        EXPECT_LE(c.g, 200);
        EXPECT_EQ(c.b, 60);
      }
    }
  }
}

TEST(GradientStrips, ToEndAndBackEvenCountIsLimitedToChannelRange) {
  // Even count: one step more on the way back than on the way up; the overshoot past
  // the start colour is cut at 0..255.
  auto s = GradientStrips({10, 200, 60}, {250, 0, 60}, gsToEndAndBack, 4);
  EXPECT_EQ(s, (std::vector<Rgb>{{10, 200, 60}, {170, 67, 60}, {10, 200, 60}, {0, 255, 60}}));
}

TEST(GradientStrips, GlassEdgeJumpsAfterTheMiddleStrip) {
  // 13 strips: d = 12, D = 14, mid = 6; normal step -70/14 = -5, jump -70/7 = -10.
  auto s = GradientStrips({170, 170, 170}, {100, 100, 100}, gsGlassEdge, 13);
  EXPECT_EQ(s[0].r, 170);
  // Before the middle the normal step applies: 170 - 5 * 5 = 145.
  EXPECT_EQ(s[5].r, 145);
  EXPECT_EQ(s[6].r, 140);
  EXPECT_EQ(s[7].r, 130); // the glass edge
  EXPECT_EQ(s[8].r, 125);
  EXPECT_EQ(s[12].r, 105);
}

TEST(GradientStrips, PlateauRisesHoldsAndFalls) {
  // 11 strips: d = 10, q = 4, D = 4: up over strips 0..4, flat, down from strip 6 on.
  auto s = GradientStrips({0, 0, 0}, {200, 200, 200}, gsPlateau, 11);
  std::vector<int> r;
  for (const Rgb& c : s) r.push_back(c.r);
  EXPECT_EQ(r, (std::vector<int>{0, 50, 100, 150, 200, 200, 200, 150, 100, 50, 0}));
}

// One strip, or equal start and end colours, gives only the start colour for every effect. A count
// of zero or below yields no strips.
TEST(GradientStrips, NoStepGivesStartColour) {
  for (int effect = 0; effect <= 3; ++effect) {
    EXPECT_EQ(GradientStrips(kS, kE, effect, 1), (std::vector<Rgb>{kS})) << effect;
    EXPECT_EQ(GradientStrips(kS, kS, effect, 4), (std::vector<Rgb>(4, kS))) << effect;
  }
  EXPECT_TRUE(GradientStrips(kS, kE, gsLinear, 0).empty());
  EXPECT_TRUE(GradientStrips(kS, kE, gsLinear, -3).empty());
}

// GradRect is left, top, width, height. Without the direction flag each strip is one pixel high
// and as wide as the rect (tops 3..6); with it each is one pixel wide (lefts 2..11). Equal colours
// collapse to a single fill of the whole rect, and a zero width yields nothing.
TEST(GradientFill, StripDirectionAndSingleFill) {
  GradRect r{2, 3, 10, 4};
  auto rows = GradientFill(r, kS, kE, gsLinear, false);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].rect.top, 3);
  EXPECT_EQ(rows[3].rect.top, 6);
  EXPECT_EQ(rows[3].rect.width, 10);
  EXPECT_EQ(rows[3].rect.height, 1);
  EXPECT_EQ(rows[3].colour, kE);
  auto cols = GradientFill(r, kS, kE, gsLinear, true);
  ASSERT_EQ(cols.size(), 10u);
  EXPECT_EQ(cols[9].rect.left, 11);
  EXPECT_EQ(cols[9].rect.height, 4);
  EXPECT_EQ(cols[9].colour, kE);
  auto flat = GradientFill(r, kS, kS, gsGlassEdge, false);
  ASSERT_EQ(flat.size(), 1u);
  EXPECT_EQ(flat[0].rect.height, 4);
  EXPECT_TRUE(GradientFill({0, 0, 0, 5}, kS, kE, gsLinear, false).empty());
}

// Hover swaps the start colour for colorHover and derives its end with the same -15 %. A disabled
// button gets a flat colorDisabled fill and the disabled caption colour.
TEST(ButtonLook, EnabledHoverAndDisabled) {
  GradBtnProps p;
  BtnLook normal = ButtonLook(p, true, false);
  EXPECT_TRUE(normal.gradient);
  EXPECT_EQ(normal.start, p.colorBack);
  EXPECT_EQ(normal.end, kE);
  EXPECT_EQ(normal.caption, p.colorCaption);
  BtnLook hover = ButtonLook(p, true, true);
  EXPECT_EQ(hover.start, p.colorHover);
  EXPECT_EQ(hover.end, GradientEndColour(p.colorHover, -15));
  BtnLook off = ButtonLook(p, false, true);
  EXPECT_FALSE(off.gradient);
  EXPECT_EQ(off.start, p.colorDisabled);
  EXPECT_EQ(off.caption, p.colorCaptDis);

  // The third argument chooses enabled: disabled gives one flat strip, while enabled gives one
  // strip per pixel row (25), or per column (89) once the effect direction is set.
  auto bg = ButtonBackground(p, {0, 0, 89, 25}, false, false);
  ASSERT_EQ(bg.size(), 1u);
  EXPECT_EQ(bg[0].colour, (Rgb{215, 215, 215}));
  EXPECT_EQ(ButtonBackground(p, {0, 0, 89, 25}, true, false).size(), 25u);
  p.SetColorEffectDir(true);
  EXPECT_EQ(ButtonBackground(p, {0, 0, 89, 25}, true, false).size(), 89u);
}

GlyphImage MakeImage(int w, int h, std::vector<Rgb> px) { return GlyphImage{w, h, std::move(px)}; }

// The transparent colour is taken from the bottom-left pixel, which is index 3 in this
// top-row-first 3x2 layout. Pixels of that colour are kept, and every other pixel becomes an
// equal-channel grey.
TEST(Glyph, DisabledPictureIsGreyAndKeepsTransparentPixels) {
  const Rgb t{255, 0, 255}; // bottom-left
  GlyphImage img = MakeImage(3, 2, {{200, 100, 0}, {20, 30, 40}, {255, 255, 255}, //
                                    t, {110, 110, 111}, t});
  GlyphImage d = MakeDisabledGlyph(img);
  EXPECT_EQ(d.At(0, 0), (Rgb{90, 90, 90})); // (150 + 60 + 60) / 3
  EXPECT_EQ(d.At(1, 0), (Rgb{60, 60, 60}));
  EXPECT_EQ(d.At(2, 0), (Rgb{205, 205, 205}));
  EXPECT_EQ(d.At(0, 1), t);
  EXPECT_EQ(d.At(1, 1), (Rgb{60, 60, 60}));
  EXPECT_EQ(d.At(2, 1), t);
}

TEST(Glyph, GreyThatWouldVanishIsLiftedByOne) {
  const Rgb t{100, 100, 100};
  GlyphImage img = MakeImage(2, 1, {{150, 150, 150}, t});
  // Bottom-left of a one-row image is the first pixel: make it the transparent one.
  img.pixels = {t, {150, 150, 150}};
  // The grey computed for 150 would equal the transparent colour and vanish, so it is raised by
  // one to 101.
  GlyphImage d = MakeDisabledGlyph(img);
  EXPECT_EQ(d.At(0, 0), t);
  EXPECT_EQ(d.At(1, 0), (Rgb{101, 101, 101}));
}

// With two glyphs the image is split into equal halves: the left half for the enabled state, the
// right half for the disabled one. With a single glyph the whole image is used, and the disabled
// state is greyed, so pixel 1 becomes 60.
TEST(Glyph, TwoPicturesSideBySide) {
  GlyphImage img = MakeImage(4, 1, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}});
  EXPECT_EQ(ButtonGlyph(img, 2, true).pixels, (std::vector<Rgb>{{1, 1, 1}, {2, 2, 2}}));
  EXPECT_EQ(ButtonGlyph(img, 2, false).pixels, (std::vector<Rgb>{{3, 3, 3}, {4, 4, 4}}));
  EXPECT_EQ(ButtonGlyph(img, 1, true).width, 4);
  EXPECT_EQ(ButtonGlyph(img, 1, false).pixels[1], (Rgb{60, 60, 60}));
  EXPECT_EQ(ButtonGlyph(GlyphImage{}, 2, false).width, 0);
  EXPECT_EQ(GlyphPart(MakeImage(1, 1, {{9, 9, 9}}), 2, 0).width, 0); // too narrow to split
}

TEST(PlaceButtonContent, GlyphLeftOrAboveWithSpacingOrCentredCaption) {
  GradBtnProps p; // margin 6, spacing -1, layout 0
  // Arguments after the props: button width and height, glyph width and height, caption width and
  // height, pressed. Layout 0 puts the glyph at the margin, centred vertically ((30 - 16) / 2 =
  // 7). A negative spacing lets the caption fill the rest: 100 - 22 = 78.
  BtnContent c = PlaceButtonContent(p, 100, 30, 16, 16, 40, 13, false);
  EXPECT_TRUE(c.hasGlyph);
  EXPECT_EQ(c.glyphLeft, 6);
  EXPECT_EQ(c.glyphTop, 7);
  EXPECT_EQ(c.caption.left, 22);       // centred in the space after the glyph
  EXPECT_EQ(c.caption.width, 78);

  p.SetGlyphSpacing(4);
  c = PlaceButtonContent(p, 100, 30, 16, 16, 40, 13, false);
  EXPECT_EQ(c.caption.left, 26);       // starts 4 after the glyph
  EXPECT_EQ(c.caption.width, 40);

  p.SetGlyphLayout(1);
  p.SetGlyphMargin(0);                 // stored as 2
  // Layout 1 centres the glyph horizontally ((100 - 16) / 2 = 42) at the top margin, and the
  // caption goes below it after the spacing. Being pressed shifts everything by one pixel.
  c = PlaceButtonContent(p, 100, 60, 16, 16, 40, 13, true);
  EXPECT_EQ(c.glyphLeft, 42 + 1);      // centred, pressed moves by one pixel
  EXPECT_EQ(c.glyphTop, 2 + 1);
  EXPECT_EQ(c.caption.top, 2 + 16 + 4 + 1);
  EXPECT_EQ(c.caption.height, 13);

  p.SetGlyphSpacing(0);
  c = PlaceButtonContent(p, 100, 60, 16, 16, 40, 13, false);
  // With spacing 0 the caption fills everything below the glyph: top 2 + 16, height 60 - 18.
  EXPECT_EQ(c.caption.top, 18);
  EXPECT_EQ(c.caption.height, 42);

  // A glyph of zero size counts as no glyph, so the caption spans the whole button.
  c = PlaceButtonContent(p, 89, 25, 0, 0, 40, 13, false);
  EXPECT_FALSE(c.hasGlyph);
  EXPECT_EQ(c.caption.left, 0);
  EXPECT_EQ(c.caption.width, 89);
}

TEST(PanelGradientRect, ShrunkByBorderAndEachBevel) {
  // The inset is the border plus the bevel width for each enabled bevel, on every side: 2 + 1 + 1
  // = 4, giving 100 - 8 and 50 - 8. In the small case 4 - 2 * 5 is below zero and clamps to 0.
  GradRect r = PanelGradientRect(100, 50, 2, true, true, 1);
  EXPECT_EQ(r.left, 4);
  EXPECT_EQ(r.top, 4);
  EXPECT_EQ(r.width, 92);
  EXPECT_EQ(r.height, 42);
  r = PanelGradientRect(100, 50, 0, false, true, 3);
  EXPECT_EQ(r.left, 3);
  EXPECT_EQ(r.width, 94);
  r = PanelGradientRect(4, 4, 1, true, true, 2);
  EXPECT_EQ(r.width, 0);
  EXPECT_EQ(r.height, 0);
}

TEST(Accelerator, CharacterAfterSingleAmpersand) {
  struct Case {
    const char* caption;
    char key;
    const char* shown;
  } cases[] = {
      {"&Drucken", 'D', "Drucken"}, {"&Ja", 'J', "Ja"},         {"OK", 0, "OK"},
      {"Ab&brechen", 'B', "Abbrechen"}, {"A&&B", 0, "A&B"},      {"A&&B &C", 'C', "A&B C"},
      {"Ende&", 0, "Ende"},          {"", 0, ""},
  };
  // Only a single ampersand marks the key, returned in upper case. A doubled ampersand shows as
  // one literal ampersand, and a trailing ampersand gives no key and is dropped from the shown
  // text.
  for (const auto& c : cases) {
    EXPECT_EQ(AcceleratorChar(c.caption), c.key) << c.caption;
    EXPECT_EQ(StripAccelerator(c.caption), c.shown) << c.caption;
  }
  EXPECT_EQ(AcceleratorChar("&\xE4nderung"), '\xC4'); // ä -> Ä in Windows-1252
}

} // namespace
} // namespace quintrel
