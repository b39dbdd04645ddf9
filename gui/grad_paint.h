#pragma once
// Bridges between the gradient arithmetic and Qt painting.
#include <QColor>
#include <QImage>
#include <QRect>
#include <vector>

#include "controls/gradient.h"

class QPainter;

namespace quintrel {

inline Rgb ToRgb(const QColor& c) { return {c.red(), c.green(), c.blue()}; }
inline QColor ToQColor(Rgb c) { return QColor(c.r, c.g, c.b); }
inline GradRect ToGradRect(const QRect& r) { return {r.left(), r.top(), r.width(), r.height()}; }
inline QRect ToQRect(const GradRect& r) { return QRect(r.left, r.top, r.width, r.height); }

// Fills the computed rectangles; the painter's brush and pen are left as they were.
void PaintFill(QPainter& painter, const std::vector<ColouredRect>& fill);

// Glyph bitmaps to and from the arithmetic's pixel rows (alpha is ignored: the
// transparent colour is the bottom-left pixel, as with the original bitmaps).
GlyphImage ToGlyphImage(const QImage& image);
// The picture ready to draw: pixels of the transparent colour become fully transparent.
QImage ToMaskedImage(const GlyphImage& glyph);

} // namespace quintrel
