/*
 * Draws a panel in the usual order of background, outer bevel, border and inner bevel. It then
 * fills the area that PanelGradientRect computes with a gradient starting at color_, and centres
 * the caption on top. The colour, bevels, border and caption are plain fields stored through
 * Store, which repaints only when a value changes. The gradient settings live in props_, whose
 * setters report whether they changed.
 */
#include "grad_panel.h"

#include <QPainter>
#include <algorithm>
#include <qdrawutil.h>

#include "grad_paint.h"

namespace quintrel {

TPGradPanel::TPGradPanel(QWidget* parent) : QWidget(parent) {}

// Shared setter: if the new value equals the field nothing happens; otherwise the field is stored
// and the panel repaints.
template <typename T>
void TPGradPanel::Store(T& field, T value) {
  if (field == value) return;
  field = value;
  update();
}

// Rebuilding the colour from its rgb() value drops alpha and normalises the colour spec, so equal
// colours compare equal in Store.
void TPGradPanel::setColor(const QColor& c) { Store(color_, QColor(c.rgb())); }
void TPGradPanel::setColEffPercent(int v) {
  if (props_.SetColEffPercent(v)) update();
}
void TPGradPanel::setColorEffect(int v) {
  if (props_.SetColorEffect(v)) update();
}
void TPGradPanel::setColorEffectDir(bool v) {
  if (props_.SetColorEffectDir(v)) update();
}
// Values outside the Bevel range are clamped: -1 becomes bvNone and 5 becomes bvRaised.
void TPGradPanel::setBevelInner(int v) { Store(bevelInner_, std::clamp(v, 0, 2)); }
void TPGradPanel::setBevelOuter(int v) { Store(bevelOuter_, std::clamp(v, 0, 2)); }
// The bevel width is at least 1 and the border width is at least 0, which keeps the shrinking
// rectangles from growing.
void TPGradPanel::setBevelWidth(int v) { Store(bevelWidth_, std::max(v, 1)); }
void TPGradPanel::setBorderWidth(int v) { Store(borderWidth_, std::max(v, 0)); }
void TPGradPanel::setCaption(const QString& text) { Store(caption_, text); }

QRect TPGradPanel::GradientRect() const {
  return ToQRect(PanelGradientRect(width(), height(), borderWidth_, bevelInner_ != bvNone, bevelOuter_ != bvNone,
                                   bevelWidth_));
}

void TPGradPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The ordinary panel: background, outer bevel, border, inner bevel.
  p.fillRect(rect(), color_);
  QRect r = rect();
  // Each bevel drawn shrinks r by its width, so the next layer starts inside it; bvNone draws
  // nothing and leaves r unchanged.
  auto bevel = [&](int kind) {
    if (kind == bvNone) return;
    qDrawShadePanel(&p, r, palette(), kind == bvLowered, bevelWidth_, nullptr);
    r.adjust(bevelWidth_, bevelWidth_, -bevelWidth_, -bevelWidth_);
  };
  bevel(bevelOuter_);
  r.adjust(borderWidth_, borderWidth_, -borderWidth_, -borderWidth_);
  bevel(bevelInner_);

  Rgb start = ToRgb(color_);
  // The gradient area comes from PanelGradientRect using the same widths and bevel flags, not from
  // r.
  PaintFill(p, GradientFill(ToGradRect(GradientRect()), start, GradientEndColour(start, props_.colEffPercent),
                            props_.colorEffect, props_.colorEffectDir));
  // The caption goes on top of the gradient so it stays readable.
  if (!caption_.isEmpty()) {
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(GradientRect(), Qt::AlignCenter, caption_);
  }
}

} // namespace quintrel
