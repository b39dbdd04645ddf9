/*
 * Paints a push button whose colours, gradient and glyph settings live in a GradBtnProps value.
 * Each property setter forwards to the matching props_ setter, which returns whether the value
 * changed, and the widget repaints only then. The source glyph pixmap is cut into two masked
 * images, one for the enabled state and one for the disabled state, and these are rebuilt whenever
 * the glyph or the glyph count changes. Enter, leave and enable-change events keep hovered_
 * current. paintEvent uses hovered_ together with props_ to draw the frame, the bevel, the
 * gradient face, then the glyph and caption clipped to the face, and finally the focus frame.
 */
#include "grad_btn.h"

#include <QEnterEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <qdrawutil.h>

#include "grad_paint.h"

namespace quintrel {

TPGradBtn::TPGradBtn(QWidget* parent) : QPushButton(parent) {
  // Without hover handling and mouse tracking the enter and leave events that switch the hover
  // colour would not arrive.
  setAttribute(Qt::WA_Hover);
  setMouseTracking(true);
}

TPGradBtn::TPGradBtn(const QString& caption, QWidget* parent) : TPGradBtn(parent) { setText(caption); }

QColor TPGradBtn::colorBack() const { return ToQColor(props_.colorBack); }
QColor TPGradBtn::colorCaption() const { return ToQColor(props_.colorCaption); }
QColor TPGradBtn::colorDisabled() const { return ToQColor(props_.colorDisabled); }
QColor TPGradBtn::colorCaptDis() const { return ToQColor(props_.colorCaptDis); }
QColor TPGradBtn::colorHover() const { return ToQColor(props_.colorHover); }

// The props setters return true only when the stored value actually differed, so setting a
// property to its current value causes no repaint.
void TPGradBtn::Changed(bool repaint) {
  if (repaint) update();
}

void TPGradBtn::setColorBack(const QColor& c) { Changed(props_.SetColorBack(ToRgb(c))); }
void TPGradBtn::setColEffPercent(int v) { Changed(props_.SetColEffPercent(v)); }
void TPGradBtn::setColorCaption(const QColor& c) { Changed(props_.SetColorCaption(ToRgb(c))); }
void TPGradBtn::setColorDisabled(const QColor& c) { Changed(props_.SetColorDisabled(ToRgb(c))); }
void TPGradBtn::setColorCaptDis(const QColor& c) { Changed(props_.SetColorCaptDis(ToRgb(c))); }
void TPGradBtn::setColorHover(const QColor& c) { Changed(props_.SetColorHover(ToRgb(c))); }
void TPGradBtn::setColorEffect(int v) { Changed(props_.SetColorEffect(v)); }
void TPGradBtn::setColorEffectDir(bool v) { Changed(props_.SetColorEffectDir(v)); }
void TPGradBtn::setGlyphMargin(int v) { Changed(props_.SetGlyphMargin(v)); }
void TPGradBtn::setGlyphSpacing(int v) { Changed(props_.SetGlyphSpacing(v)); }
void TPGradBtn::setGlyphLayout(int v) { Changed(props_.SetGlyphLayout(v)); }

// The glyph count changes how the source bitmap is cut into states, so the masked images must be
// rebuilt, not just repainted.
void TPGradBtn::setGlyphsNum(int v) {
  if (!props_.SetGlyphsNum(v)) return;
  RebuildGlyphs();
  update();
}

void TPGradBtn::setGlyph(const QPixmap& pixmap) {
  // Two null pixmaps, or two pixmaps with the same cacheKey (the same pixel data), mean nothing
  // changed, so the rebuild is skipped.
  if (pixmap.isNull() && glyph_.isNull()) return;
  if (!pixmap.isNull() && !glyph_.isNull() && pixmap.cacheKey() == glyph_.cacheKey()) return;
  glyph_ = pixmap;
  RebuildGlyphs();
  // sizeHint depends on the glyph's size, so the layout must be told that the preferred size may
  // have changed.
  updateGeometry();
  update();
}

void TPGradBtn::RebuildGlyphs() {
  // Both images are cleared first, so a null glyph leaves them null; sizeHint and paintEvent treat
  // a null image as no glyph.
  glyphNormal_ = QImage();
  glyphDisabled_ = QImage();
  if (glyph_.isNull()) return;
  GlyphImage bitmap = ToGlyphImage(glyph_.toImage());
  glyphNormal_ = ToMaskedImage(ButtonGlyph(bitmap, props_.glyphsNum, true));
  glyphDisabled_ = ToMaskedImage(ButtonGlyph(bitmap, props_.glyphsNum, false));
}

// Example: a caption measuring 40 x 14 gives 64 x 26. A 16 x 16 glyph with layout 0, margin 0 and
// spacing 0 (which becomes 6) widens that to 86, and the height stays at max(26, 24) = 26. The 75
// x 25 minimum leaves 86 x 26.
QSize TPGradBtn::sizeHint() const {
  QFontMetrics fm(font());
  // An empty caption is measured as "XX", so a button with a glyph only keeps a usable text-sized
  // area.
  QSize ts = fm.size(Qt::TextShowMnemonic, text().isEmpty() ? QStringLiteral("XX") : text());
  int w = ts.width() + 24;
  int h = ts.height() + 12;
  if (!glyphNormal_.isNull()) {
    int m = props_.glyphMargin;
    int s = props_.glyphSpacing > 0 ? props_.glyphSpacing : 6;
    // Layout 0 places the glyph beside the caption and adds to the width; any other value stacks
    // it and adds to the height.
    if (props_.glyphLayout == 0) {
      w += m + glyphNormal_.width() + s;
      h = std::max(h, glyphNormal_.height() + 8);
    } else {
      h += m + glyphNormal_.height() + s;
      w = std::max(w, glyphNormal_.width() + 8);
    }
  }
  return QSize(std::max(w, 75), std::max(h, 25));
}

void TPGradBtn::enterEvent(QEnterEvent* event) {
  QPushButton::enterEvent(event);
  if (!hovered_) {
    hovered_ = true;
    update();
  }
}

void TPGradBtn::leaveEvent(QEvent* event) {
  QPushButton::leaveEvent(event);
  if (hovered_) {
    hovered_ = false;
    update();
  }
}

void TPGradBtn::changeEvent(QEvent* event) {
  QPushButton::changeEvent(event);
  // A button disabled under the mouse gets no leave event; start unhovered afterwards.
  if (event->type() == QEvent::EnabledChange && !isEnabled()) hovered_ = false;
}

void TPGradBtn::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const bool enabled = isEnabled();
  // A checked button is drawn as pressed, so toggle buttons stay sunk while they are on.
  const bool pressed = isDown() || isChecked();
  QRect r = rect();

  // Platform-like frame: the default button gets a dark outline around the bevel.
  if (isDefault() || (autoDefault() && hasFocus())) {
    p.setPen(palette().color(QPalette::Shadow));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    // The outline takes one pixel on each side, so the bevel and the face shrink inside it.
    r.adjust(1, 1, -1, -1);
  }
  if (pressed) {
    p.setPen(palette().color(QPalette::Dark));
    p.drawRect(r.adjusted(0, 0, -1, -1));
  } else {
    qDrawWinButton(&p, r, palette(), false, nullptr);
  }
  // The pressed frame is a single line, so the face starts one pixel in; the raised Windows-style
  // bevel is two pixels wide, so the face starts two pixels in.
  QRect face = pressed ? r.adjusted(1, 1, -1, -1) : r.adjusted(2, 2, -2, -2);
  PaintFill(p, ButtonBackground(props_, ToGradRect(face), enabled, hovered_));

  // Glyph and caption.
  const BtnLook look = ButtonLook(props_, enabled, hovered_);
  const QImage& pic = enabled ? glyphNormal_ : glyphDisabled_;
  QFontMetrics fm(font());
  QSize textSize = fm.size(Qt::TextShowMnemonic, text());
  // The placement is computed from the whole widget size, not from the face, and it is also told
  // whether the button is pressed.
  BtnContent c = PlaceButtonContent(props_, width(), height(), pic.width(), pic.height(), textSize.width(),
                                    textSize.height(), pressed);
  // Clipping to the face keeps a long caption or a large glyph from drawing over the frame and
  // bevel.
  p.setClipRect(face);
  if (c.hasGlyph) p.drawImage(c.glyphLeft, c.glyphTop, pic);
  p.setPen(ToQColor(look.caption));
  p.setFont(font());
  QRect captionRect = ToQRect(c.caption);
  p.drawText(captionRect, Qt::AlignCenter | Qt::TextShowMnemonic, text());
  p.setClipping(false);

  if (hasFocus()) {
    QStyleOptionFocusRect opt;
    opt.initFrom(this);
    opt.rect = face.adjusted(2, 2, -2, -2);
    // The focus frame is drawn against the look's start colour rather than the palette's
    // background.
    opt.backgroundColor = ToQColor(look.start);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &opt, &p, this);
  }
}

} // namespace quintrel
