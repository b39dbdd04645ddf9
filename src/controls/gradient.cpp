/*
 * Works out how gradient buttons, panels and images look, as pure functions over colours and
 * rectangles; nothing is drawn. The property setters clamp their input and report whether anything
 * changed. Button drawing goes from ButtonLook to its start and end colours, then through
 * GradientFill, which asks GradientStrips for one colour per pixel column or row. Glyph bitmaps
 * hold one or two glyphs side by side, and a greyed copy is made when no disabled glyph exists.
 * Caption helpers handle "&" accelerators, with "&&" standing for a literal ampersand.
 */
#include "controls/gradient.h"

#include <algorithm>
#include <cmath>

#include "core/text_util.h"

namespace quintrel {

namespace {

// Assigns only on a change, so a setter returns false when the clamped value equals the current
// one. For example, SetColorEffect(7) while colorEffect is 3 returns false.
template <typename T>
bool Store(T& field, T value) {
  if (field == value) return false;
  field = value;
  return true;
}

// lround rounds halves away from zero, and results outside 0 to 255, such as the negative values
// of a reversing effect, are clamped.
int Channel(double c) { return static_cast<int>(std::clamp<long>(std::lround(c), 0, 255)); }

Rgb ClampRgb(Rgb c) { return {std::clamp(c.r, 0, 255), std::clamp(c.g, 0, 255), std::clamp(c.b, 0, 255)}; }

} // namespace

// These limits are shared by the setters and by the drawing code, which clamps again on read.
int ClampColEffPercent(int percent) { return std::clamp(percent, -80, 80); }
int ClampColorEffect(int effect) { return std::clamp(effect, 0, 3); }
int ClampGlyphMargin(int margin) { return std::max(margin, 2); }
int ClampGlyphsNum(int num) { return std::clamp(num, 1, 2); }
int ClampGlyphLayout(int layout) { return std::clamp(layout, 0, 1); }

// Scales each channel by itself, with integer division toward zero. Red 200 at +30% gives 260,
// clamped to 255; 100 at -80% gives 20; a channel of 0 stays 0.
Rgb GradientEndColour(Rgb start, int colEffPercent) {
  int p = ClampColEffPercent(colEffPercent);
  auto ch = [p](int c) { return std::clamp(c + c * p / 100, 0, 255); };
  Rgb s = ClampRgb(start);
  return {ch(s.r), ch(s.g), ch(s.b)};
}

// Returns exactly count colours. In the linear case strip i is start + i·delta/d, so five strips
// from red 0 to 100 give 0, 25, 50, 75, 100.
std::vector<Rgb> GradientStrips(Rgb start, Rgb end, int colorEffect, int count) {
  std::vector<Rgb> out;
  if (count <= 0) return out;
  out.reserve(static_cast<size_t>(count));
  const int d = count - 1;
  const int effect = ClampColorEffect(colorEffect);
  double divisor = 0;
  switch (effect) {
  case gsLinear: divisor = d; break;
  case gsGlassEdge: divisor = d * 7.0 / 6.0; break;
  case gsToEndAndBack: divisor = d / 2.0; break;
  case gsPlateau: divisor = d * 4.0 / 10.0; break;
  }
  // A single strip, equal colours or a non-positive divisor give uniform strips; the divisor check
  // also keeps the steps below from dividing by zero.
  if (start == end || d == 0 || divisor <= 0) {
    out.assign(static_cast<size_t>(count), start);
    return out;
  }

  const double delta[3] = {double(end.r - start.r), double(end.g - start.g), double(end.b - start.b)};
  double cur[3] = {double(start.r), double(start.g), double(start.b)};
  double step[3];
  for (int k = 0; k < 3; ++k) step[k] = delta[k] / divisor;
  const int mid = d / 2;
  const int q = d * 4 / 10;

  for (int i = 0; i <= d; ++i) {
    out.push_back({Channel(cur[0]), Channel(cur[1]), Channel(cur[2])});
    switch (effect) {
    case gsLinear:
      for (int k = 0; k < 3; ++k) cur[k] += step[k];
      break;
    // Tracing five strips from red 0 to 140: the step is 30 and mid is 2, where delta/7 = 20 is
    // added instead. The strips are 0, 30, 60, 80, 110.
    case gsGlassEdge:
      // The glass edge: one larger jump at the middle instead of the normal step.
      for (int k = 0; k < 3; ++k) cur[k] += (i == mid) ? delta[k] / 7.0 : step[k];
      break;
    // The step is doubled and reverses after the middle strip. Five strips from 0 to 100 give 0,
    // 50, 100, 50, 0.
    case gsToEndAndBack:
      if (i == mid)
        for (double& s : step) s = -s;
      for (int k = 0; k < 3; ++k) cur[k] += step[k];
      break;
    // The colour rises until strip q, holds while q ≤ i < d−q, then falls back. Eleven strips from
    // 0 to 100 (q = 4, step 25) give 0, 25, 50, 75, 100, 100, 100, 75, 50, 25, 0.
    case gsPlateau:
      if (i == q)
        for (double& s : step) s = -s;
      if (i < q || i >= d - q)
        for (int k = 0; k < 3; ++k) cur[k] += step[k];
      break;
    }
  }
  return out;
}

// Returns one rectangle one pixel wide per column, or one pixel high per row. Equal colours
// collapse to one rectangle, and an empty rectangle gives none.
std::vector<ColouredRect> GradientFill(const GradRect& rect, Rgb start, Rgb end, int colorEffect,
                                       bool leftToRight) {
  std::vector<ColouredRect> out;
  if (rect.width <= 0 || rect.height <= 0) return out;
  if (start == end) {
    out.push_back({rect, start});
    return out;
  }
  const int n = leftToRight ? rect.width : rect.height;
  std::vector<Rgb> strips = GradientStrips(start, end, colorEffect, n);
  out.reserve(strips.size());
  for (int i = 0; i < n; ++i) {
    GradRect r = leftToRight ? GradRect{rect.left + i, rect.top, 1, rect.height}
                             : GradRect{rect.left, rect.top + i, rect.width, 1};
    out.push_back({r, strips[static_cast<size_t>(i)]});
  }
  return out;
}

// ----- Properties

bool GradBtnProps::SetColorBack(Rgb v) { return Store(colorBack, ClampRgb(v)); }
// Each setter clamps with the same limits used when drawing, then returns whether the stored value
// changed.
bool GradBtnProps::SetColEffPercent(int v) { return Store(colEffPercent, ClampColEffPercent(v)); }
bool GradBtnProps::SetColorCaption(Rgb v) { return Store(colorCaption, ClampRgb(v)); }
bool GradBtnProps::SetColorDisabled(Rgb v) { return Store(colorDisabled, ClampRgb(v)); }
bool GradBtnProps::SetColorCaptDis(Rgb v) { return Store(colorCaptDis, ClampRgb(v)); }
bool GradBtnProps::SetColorHover(Rgb v) { return Store(colorHover, ClampRgb(v)); }
bool GradBtnProps::SetColorEffect(int v) { return Store(colorEffect, ClampColorEffect(v)); }
bool GradBtnProps::SetColorEffectDir(bool v) { return Store(colorEffectDir, v); }
bool GradBtnProps::SetGlyphMargin(int v) { return Store(glyphMargin, ClampGlyphMargin(v)); }
bool GradBtnProps::SetGlyphSpacing(int v) { return Store(glyphSpacing, v); }
bool GradBtnProps::SetGlyphsNum(int v) { return Store(glyphsNum, ClampGlyphsNum(v)); }
bool GradBtnProps::SetGlyphLayout(int v) { return Store(glyphLayout, ClampGlyphLayout(v)); }

bool GradPanelProps::SetColEffPercent(int v) { return Store(colEffPercent, ClampColEffPercent(v)); }
bool GradPanelProps::SetColorEffect(int v) { return Store(colorEffect, ClampColorEffect(v)); }
bool GradPanelProps::SetColorEffectDir(bool v) { return Store(colorEffectDir, v); }

bool GradImageProps::SetColor(Rgb v) { return Store(color, ClampRgb(v)); }
bool GradImageProps::SetColEffPercent(int v) { return Store(colEffPercent, ClampColEffPercent(v)); }
bool GradImageProps::SetColorEffect(int v) { return Store(colorEffect, ClampColorEffect(v)); }
bool GradImageProps::SetColorEffectDir(bool v) { return Store(colorEffectDir, v); }
bool GradImageProps::SetParentColor(bool v) { return Store(parentColor, v); }

// ----- Button

BtnLook ButtonLook(const GradBtnProps& p, bool enabled, bool hovered) {
  // A disabled button is flat in colorDisabled. An enabled one starts from the hover or back
  // colour and ends at that colour scaled by colEffPercent.
  BtnLook look;
  if (!enabled) {
    look.gradient = false;
    look.start = look.end = p.colorDisabled;
    look.caption = p.colorCaptDis;
    return look;
  }
  look.start = hovered ? p.colorHover : p.colorBack;
  look.end = GradientEndColour(look.start, p.colEffPercent);
  look.caption = p.colorCaption;
  return look;
}

std::vector<ColouredRect> ButtonBackground(const GradBtnProps& p, const GradRect& face, bool enabled,
                                           bool hovered) {
  BtnLook look = ButtonLook(p, enabled, hovered);
  if (!look.gradient) {
    if (face.width <= 0 || face.height <= 0) return {};
    return {{face, look.start}};
  }
  return GradientFill(face, look.start, look.end, p.colorEffect, p.colorEffectDir);
}

// The bottom-left pixel is the transparent key; an empty image gives a default Rgb.
Rgb GlyphTransparentColour(const GlyphImage& img) {
  if (img.width <= 0 || img.height <= 0) return {};
  return img.At(0, img.height - 1);
}

GlyphImage GlyphPart(const GlyphImage& img, int glyphsNum, int index) {
  GlyphImage part;
  int num = ClampGlyphsNum(glyphsNum);
  if (img.width <= 0 || img.height <= 0 || index < 0 || index >= num) return part;
  // The integer division drops leftover columns: a 33-pixel-wide bitmap with two glyphs gives two
  // 16-pixel parts, and column 32 is unused.
  part.width = img.width / num;
  part.height = img.height;
  if (part.width <= 0) return GlyphImage{};
  part.pixels.reserve(static_cast<size_t>(part.width) * part.height);
  for (int y = 0; y < part.height; ++y)
    for (int x = 0; x < part.width; ++x) part.pixels.push_back(img.At(index * part.width + x, y));
  return part;
}

GlyphImage MakeDisabledGlyph(const GlyphImage& normal) {
  GlyphImage out = normal;
  if (normal.width <= 0 || normal.height <= 0) return out;
  const Rgb transparent = GlyphTransparentColour(normal);
  for (Rgb& px : out.pixels) {
    if (px == transparent) continue;
    // Each channel is lowered by 50 but kept at least 60, then averaged. For example, (200,100,40)
    // gives (150+60+60)/3 = 90, so grey always lies between 60 and 205.
    int sum = std::max(px.r - 50, 60) + std::max(px.g - 50, 60) + std::max(px.b - 50, 60);
    int grey = sum / 3;
    // Stops a greyed pixel from matching the transparent key and vanishing.
    if (Rgb{grey, grey, grey} == transparent) ++grey;
    px = {grey, grey, grey};
  }
  return out;
}

// A second glyph in the bitmap serves as the disabled look. With one glyph, a greyed copy is
// derived from it.
GlyphImage ButtonGlyph(const GlyphImage& bitmap, int glyphsNum, bool enabled) {
  int num = ClampGlyphsNum(glyphsNum);
  if (enabled) return GlyphPart(bitmap, num, 0);
  if (num == 2) return GlyphPart(bitmap, num, 1);
  return MakeDisabledGlyph(GlyphPart(bitmap, num, 0));
}

// Pressed moves glyph and caption one pixel right and down. For example, at 80×24 with a 16×16
// glyph, margin 4 and no spacing, layout 0 puts the glyph at (4,4) and the caption at x 20 with
// width 60. A positive spacing instead gives the caption its own measured size.
BtnContent PlaceButtonContent(const GradBtnProps& p, int width, int height, int glyphWidth, int glyphHeight,
                              int captionWidth, int captionHeight, bool pressed) {
  BtnContent c;
  const int shift = pressed ? 1 : 0;
  c.hasGlyph = glyphWidth > 0 && glyphHeight > 0;
  if (!c.hasGlyph) {
    c.caption = {shift, shift, width, height};
    return c;
  }
  const int margin = ClampGlyphMargin(p.glyphMargin);
  if (ClampGlyphLayout(p.glyphLayout) == 0) {
    c.glyphLeft = margin;
    c.glyphTop = (height - glyphHeight) / 2;
    int after = margin + glyphWidth;
    if (p.glyphSpacing > 0) {
      int left = after + p.glyphSpacing;
      c.caption = {left, 0, std::max(captionWidth, 0), height};
    } else {
      c.caption = {after, 0, std::max(width - after, 0), height};
    }
  } else {
    c.glyphLeft = (width - glyphWidth) / 2;
    c.glyphTop = margin;
    int after = margin + glyphHeight;
    if (p.glyphSpacing > 0) {
      int top = after + p.glyphSpacing;
      c.caption = {0, top, width, std::max(captionHeight, 0)};
    } else {
      c.caption = {0, after, width, std::max(height - after, 0)};
    }
  }
  c.glyphLeft += shift;
  c.glyphTop += shift;
  c.caption.left += shift;
  c.caption.top += shift;
  return c;
}

// Negative widths count as 0. With border 1 and both bevels 2, the inset is 5, so 100×40 gives
// (5,5,90,30).
GradRect PanelGradientRect(int width, int height, int borderWidth, bool innerBevel, bool outerBevel,
                           int bevelWidth) {
  int inset = std::max(borderWidth, 0);
  if (innerBevel) inset += std::max(bevelWidth, 0);
  if (outerBevel) inset += std::max(bevelWidth, 0);
  return {inset, inset, std::max(width - 2 * inset, 0), std::max(height - 2 * inset, 0)};
}

// Returns the upper-cased character after the first single "&"; "&&" is skipped and a trailing "&"
// is ignored. "Save && &Exit" gives 'E', and no accelerator gives 0.
char AcceleratorChar(const std::string& caption) {
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    return UpCaseChar(caption[i + 1]);
  }
  return 0;
}

// Removes single "&" and turns "&&" into "&": "&Save && Exit" becomes "Save & Exit".
std::string StripAccelerator(const std::string& caption) {
  std::string out;
  out.reserve(caption.size());
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&') {
      if (i + 1 < caption.size() && caption[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += caption[i];
  }
  return out;
}

} // namespace quintrel
