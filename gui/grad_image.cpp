/*
 * Shows a gradient that is painted on every repaint into a fixed square bitmap and stretched over
 * the widget. The start colour is either the widget's own colour or, with ParentColor set, the
 * parent's background colour. The gradient end colour is derived from the start colour by
 * colEffPercent.
 */
#include "grad_image.h"

#include <QEvent>
#include <QPainter>

#include "grad_paint.h"

namespace quintrel {

TPGradImage::TPGradImage(QWidget* parent) : QWidget(parent) {}

QColor TPGradImage::color() const {
  // Following the parent applies only while a parent exists; otherwise the stored colour is used.
  if (props_.parentColor && parentWidget()) {
    const QWidget* pw = parentWidget();
    return pw->palette().color(pw->backgroundRole());
  }
  return ToQColor(props_.color);
}

void TPGradImage::setColor(const QColor& c) {
  bool changed = props_.SetColor(ToRgb(c));
  // SetParentColor is called before changed is tested, so following the parent always ends, even
  // when the colour itself did not change.
  changed = props_.SetParentColor(false) || changed;
  if (changed) update();
}
void TPGradImage::setColEffPercent(int v) {
  if (props_.SetColEffPercent(v)) update();
}
void TPGradImage::setColorEffect(int v) {
  if (props_.SetColorEffect(v)) update();
}
void TPGradImage::setColorEffectDir(bool v) {
  if (props_.SetColorEffectDir(v)) update();
}
void TPGradImage::setParentColor(bool v) {
  if (props_.SetParentColor(v)) update();
}

// Painted at kBitmapSize in both directions, whatever the widget's size; paintEvent scales the
// result to the widget's rectangle.
QImage TPGradImage::Bitmap() const {
  const int n = GradImageProps::kBitmapSize;
  QImage img(n, n, QImage::Format_RGB32);
  QPainter p(&img);
  Rgb start = ToRgb(color());
  PaintFill(p, GradientFill({0, 0, n, n}, start, GradientEndColour(start, props_.colEffPercent), props_.colorEffect,
                            props_.colorEffectDir));
  return img;
}

void TPGradImage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(rect(), Bitmap());
}

void TPGradImage::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // While it follows the parent, a new parent or a new palette can change the start colour, so the
  // widget repaints.
  if (props_.parentColor && (event->type() == QEvent::ParentChange || event->type() == QEvent::PaletteChange))
    update();
}

} // namespace quintrel
