/*
 * Turns the arithmetic's coloured rectangles into painter fills, and converts glyph pictures
 * between QImage and the arithmetic's RGB pixel rows, masking out the transparent colour.
 */
#include "grad_paint.h"

#include <QPainter>

namespace quintrel {

void PaintFill(QPainter& painter, const std::vector<ColouredRect>& fill) {
  for (const ColouredRect& cr : fill) painter.fillRect(ToQRect(cr.rect), ToQColor(cr.colour));
}

GlyphImage ToGlyphImage(const QImage& image) {
  GlyphImage g;
  if (image.isNull()) return g;
  // Converting to RGB32 lets every scan line be read as 32-bit pixels, whatever the source format,
  // and drops alpha.
  QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  g.width = rgb.width();
  g.height = rgb.height();
  // One Rgb per pixel, stored row by row.
  g.pixels.reserve(static_cast<size_t>(g.width) * g.height);
  for (int y = 0; y < g.height; ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < g.width; ++x) g.pixels.push_back({qRed(line[x]), qGreen(line[x]), qBlue(line[x])});
  }
  return g;
}

QImage ToMaskedImage(const GlyphImage& glyph) {
  if (glyph.width <= 0 || glyph.height <= 0) return {};
  QImage out(glyph.width, glyph.height, QImage::Format_ARGB32);
  const Rgb transparent = GlyphTransparentColour(glyph);
  for (int y = 0; y < glyph.height; ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < glyph.width; ++x) {
      Rgb c = glyph.At(x, y);
      // Exact matches with the transparent colour get alpha 0; every other pixel is fully opaque.
      line[x] = c == transparent ? qRgba(0, 0, 0, 0) : qRgb(c.r, c.g, c.b);
    }
  }
  return out;
}

} // namespace quintrel
