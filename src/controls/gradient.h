#pragma once
// Arithmetic of the gradient-styled controls (button, panel, image): the published
// properties with their defaults and limits, the gradient shapes, the disabled look,
// glyph placement and the caption's accelerator. The widgets only paint what this says.
#include <cstdint>
#include <string>
#include <vector>

namespace quintrel {

struct Rgb {
  int r = 0;
  int g = 0;
  int b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct GradRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

struct ColouredRect {
  GradRect rect;
  Rgb colour;
};

// Gradient shapes (ColorEffect).
enum GradShape : int { gsLinear = 0, gsGlassEdge = 1, gsToEndAndBack = 2, gsPlateau = 3 };

int ClampColEffPercent(int percent);   // -80..80
int ClampColorEffect(int effect);      // 0..3
int ClampGlyphMargin(int margin);      // at least 2
int ClampGlyphsNum(int num);           // 1..2
int ClampGlyphLayout(int layout);      // 0..1

// End colour: each channel c + c * percent / 100 (integer division), kept within 0..255.
Rgb GradientEndColour(Rgb start, int colEffPercent);

// Colours of `count` one-pixel strips running from start to end in the given shape.
// A single strip, equal colours or a shape without a defined step give the start colour.
std::vector<Rgb> GradientStrips(Rgb start, Rgb end, int colorEffect, int count);

// The whole fill of a rectangle: one rectangle when start equals end (or the rectangle
// is empty), otherwise one strip per row (leftToRight false) or per column (true).
std::vector<ColouredRect> GradientFill(const GradRect& rect, Rgb start, Rgb end, int colorEffect,
                                       bool leftToRight);

// ----- Published properties. Every setter clamps, stores only a different value and
// returns true when the control has to be repainted.

struct GradBtnProps {
  Rgb colorBack{242, 242, 242};
  int colEffPercent = -15;
  Rgb colorCaption{0, 0, 128};
  Rgb colorDisabled{215, 215, 215};
  Rgb colorCaptDis{96, 96, 96};
  Rgb colorHover{217, 246, 255};
  int colorEffect = gsGlassEdge;
  bool colorEffectDir = false;
  int glyphMargin = 6;
  int glyphSpacing = -1;
  int glyphsNum = 1;
  int glyphLayout = 0;

  bool SetColorBack(Rgb v);
  bool SetColEffPercent(int v);
  bool SetColorCaption(Rgb v);
  bool SetColorDisabled(Rgb v);
  bool SetColorCaptDis(Rgb v);
  bool SetColorHover(Rgb v);
  bool SetColorEffect(int v);
  bool SetColorEffectDir(bool v);
  bool SetGlyphMargin(int v);
  bool SetGlyphSpacing(int v);
  bool SetGlyphsNum(int v);
  bool SetGlyphLayout(int v);
};

struct GradPanelProps {
  int colEffPercent = -40;
  int colorEffect = gsGlassEdge;
  bool colorEffectDir = false;

  bool SetColEffPercent(int v);
  bool SetColorEffect(int v);
  bool SetColorEffectDir(bool v);
};

struct GradImageProps {
  static constexpr int kBitmapSize = 200; // painted at this size, then stretched
  Rgb color{232, 246, 253};
  int colEffPercent = -25;
  int colorEffect = gsLinear;
  bool colorEffectDir = false;
  bool parentColor = false;

  bool SetColor(Rgb v);
  bool SetColEffPercent(int v);
  bool SetColorEffect(int v);
  bool SetColorEffectDir(bool v);
  bool SetParentColor(bool v);
};

// ----- Button look.

struct BtnLook {
  bool gradient = true; // false: flat `start`
  Rgb start;
  Rgb end;
  Rgb caption;
};

// Background and caption colours of a button: disabled wins over hover.
BtnLook ButtonLook(const GradBtnProps& p, bool enabled, bool hovered);

// The gradient fill of a button's face. When pressed the face keeps its place; only
// the content (glyph and caption) moves, see PlaceButtonContent.
std::vector<ColouredRect> ButtonBackground(const GradBtnProps& p, const GradRect& face, bool enabled,
                                           bool hovered);

// A glyph bitmap: pixels row by row from the top.
struct GlyphImage {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;
  Rgb At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The colour that is not painted: the bitmap's bottom-left pixel.
Rgb GlyphTransparentColour(const GlyphImage& img);

// Picture `index` (0 normal, 1 disabled) of a bitmap holding `glyphsNum` pictures
// side by side. Empty when the bitmap is empty.
GlyphImage GlyphPart(const GlyphImage& img, int glyphsNum, int index);

// The disabled picture made from the normal one: every pixel but the transparent ones
// becomes grey, (max(c - 50, 60) summed over r, g, b) / 3, one more if that grey would
// be taken for the transparent colour.
GlyphImage MakeDisabledGlyph(const GlyphImage& normal);

// The picture a button shows for its state (the generated one when the bitmap holds
// only the normal picture).
GlyphImage ButtonGlyph(const GlyphImage& bitmap, int glyphsNum, bool enabled);

struct BtnContent {
  bool hasGlyph = false;
  int glyphLeft = 0;
  int glyphTop = 0;
  GradRect caption; // the caption is drawn centred in this rectangle
};

// Places glyph and caption in a client area of width x height. glyphWidth/Height 0
// means no glyph (the caption is centred on the whole button). When pressed the
// content moves by one pixel right and down.
BtnContent PlaceButtonContent(const GradBtnProps& p, int width, int height, int glyphWidth, int glyphHeight,
                              int captionWidth, int captionHeight, bool pressed);

// ----- Panel.

// The area the panel's gradient covers: the client rectangle shrunk by the border width
// and by the bevel width for each bevel (inner, outer) that is drawn.
GradRect PanelGradientRect(int width, int height, int borderWidth, bool innerBevel, bool outerBevel,
                           int bevelWidth);

// ----- Caption accelerator.

// The character after the first single "&" (upper case for letters), 0 when there is none;
// "&&" is a literal ampersand.
char AcceleratorChar(const std::string& caption);
// The caption as shown: "&&" becomes "&", a single "&" disappears.
std::string StripAccelerator(const std::string& caption);

} // namespace quintrel
