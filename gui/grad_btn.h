/*
 * Declares TPGradBtn. The Q_PROPERTY list exposes every look setting by name through Qt's property
 * system, with a getter and setter pair for each. Numbers and colours are stored in one
 * GradBtnProps value that the shared gradient arithmetic reads directly. The glyph is kept twice:
 * as the pixmap the caller set, and as two derived, masked images for the enabled and disabled
 * states. The derived images are updated only by the setters that change the glyph or the glyph
 * count.
 */
#pragma once
// Push button painted with a colour gradient; the colours, shapes, disabled look and
// glyph placement come from the gradient arithmetic (controls/gradient.h).
#include <QImage>
#include <QPixmap>
#include <QPushButton>

#include "controls/gradient.h"

namespace quintrel {

class TPGradBtn : public QPushButton {
  Q_OBJECT
  Q_PROPERTY(QColor ColorBack READ colorBack WRITE setColorBack)
  Q_PROPERTY(int ColEffPercent READ colEffPercent WRITE setColEffPercent)
  Q_PROPERTY(QColor ColorCaption READ colorCaption WRITE setColorCaption)
  Q_PROPERTY(QColor ColorDisabled READ colorDisabled WRITE setColorDisabled)
  Q_PROPERTY(QColor ColorCaptDis READ colorCaptDis WRITE setColorCaptDis)
  Q_PROPERTY(QColor ColorHover READ colorHover WRITE setColorHover)
  Q_PROPERTY(int ColorEffect READ colorEffect WRITE setColorEffect)
  Q_PROPERTY(bool ColorEffectDir READ colorEffectDir WRITE setColorEffectDir)
  Q_PROPERTY(QPixmap Glyph READ glyph WRITE setGlyph)
  Q_PROPERTY(int GlyphMargin READ glyphMargin WRITE setGlyphMargin)
  Q_PROPERTY(int GlyphSpacing READ glyphSpacing WRITE setGlyphSpacing)
  Q_PROPERTY(int GlyphsNum READ glyphsNum WRITE setGlyphsNum)
  Q_PROPERTY(int GlyphLayout READ glyphLayout WRITE setGlyphLayout)

public:
  explicit TPGradBtn(QWidget* parent = nullptr);
  explicit TPGradBtn(const QString& caption, QWidget* parent = nullptr);

  QColor colorBack() const;
  int colEffPercent() const { return props_.colEffPercent; }
  QColor colorCaption() const;
  QColor colorDisabled() const;
  QColor colorCaptDis() const;
  QColor colorHover() const;
  int colorEffect() const { return props_.colorEffect; }
  bool colorEffectDir() const { return props_.colorEffectDir; }
  QPixmap glyph() const { return glyph_; }
  int glyphMargin() const { return props_.glyphMargin; }
  int glyphSpacing() const { return props_.glyphSpacing; }
  int glyphsNum() const { return props_.glyphsNum; }
  int glyphLayout() const { return props_.glyphLayout; }

  void setColorBack(const QColor& c);
  void setColEffPercent(int v);
  void setColorCaption(const QColor& c);
  void setColorDisabled(const QColor& c);
  void setColorCaptDis(const QColor& c);
  void setColorHover(const QColor& c);
  void setColorEffect(int v);
  void setColorEffectDir(bool v);
  void setGlyph(const QPixmap& pixmap);
  void setGlyphMargin(int v);
  void setGlyphSpacing(int v);
  void setGlyphsNum(int v);
  void setGlyphLayout(int v);

  // Read-only view of the stored settings, as the gradient arithmetic sees them.
  const GradBtnProps& Props() const { return props_; }
  // True between an enter event and the next leave event, or until the button is disabled.
  bool IsHovered() const { return hovered_; }
  // The picture drawn for the enabled or disabled state (null without a glyph).
  QImage GlyphFor(bool enabled) const { return enabled ? glyphNormal_ : glyphDisabled_; }

  // Measures the caption with the current font, adds room for the glyph when there is one, and
  // never returns less than 75 x 25.
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  // Receives the result of a props_ setter and repaints only when that result is true.
  void Changed(bool repaint);
  void RebuildGlyphs();

  GradBtnProps props_;
  // The pixmap as it was set, returned unchanged by glyph().
  QPixmap glyph_;
  // Derived from glyph_ by RebuildGlyphs; null whenever glyph_ is null.
  QImage glyphNormal_;
  QImage glyphDisabled_;
  // Read by paintEvent to choose the hover colours.
  bool hovered_ = false;
};

} // namespace quintrel
