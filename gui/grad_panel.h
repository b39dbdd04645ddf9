/*
 * Declares TPGradPanel. The colour, bevels, border width and caption are kept as plain fields. The
 * gradient settings (percentage, effect, direction) are kept in a GradPanelProps value shared with
 * the gradient arithmetic. All of them are exposed as Qt properties.
 */
#pragma once
// Panel whose inside (within border and bevels) is a colour gradient starting at Color.
#include <QColor>
#include <QWidget>

#include "controls/gradient.h"

namespace quintrel {

class TPGradPanel : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QColor Color READ color WRITE setColor)
  Q_PROPERTY(int ColEffPercent READ colEffPercent WRITE setColEffPercent)
  Q_PROPERTY(int ColorEffect READ colorEffect WRITE setColorEffect)
  Q_PROPERTY(bool ColorEffectDir READ colorEffectDir WRITE setColorEffectDir)
  Q_PROPERTY(int BevelInner READ bevelInner WRITE setBevelInner)
  Q_PROPERTY(int BevelOuter READ bevelOuter WRITE setBevelOuter)
  Q_PROPERTY(int BevelWidth READ bevelWidth WRITE setBevelWidth)
  Q_PROPERTY(int BorderWidth READ borderWidth WRITE setBorderWidth)
  Q_PROPERTY(QString Caption READ caption WRITE setCaption)

public:
  // BevelInner and BevelOuter hold these values; setters clamp any int to 0..2.
  enum Bevel { bvNone = 0, bvLowered = 1, bvRaised = 2 };

  explicit TPGradPanel(QWidget* parent = nullptr);

  QColor color() const { return color_; }
  int colEffPercent() const { return props_.colEffPercent; }
  int colorEffect() const { return props_.colorEffect; }
  bool colorEffectDir() const { return props_.colorEffectDir; }
  int bevelInner() const { return bevelInner_; }
  int bevelOuter() const { return bevelOuter_; }
  int bevelWidth() const { return bevelWidth_; }
  int borderWidth() const { return borderWidth_; }
  // Empty means no text is drawn.
  QString caption() const { return caption_; }

  void setColor(const QColor& c);
  void setColEffPercent(int v);
  void setColorEffect(int v);
  void setColorEffectDir(bool v);
  void setBevelInner(int v);
  void setBevelOuter(int v);
  void setBevelWidth(int v);
  void setBorderWidth(int v);
  void setCaption(const QString& text);

  // Holds only the gradient settings; the colour and frame fields are kept separately.
  const GradPanelProps& Props() const { return props_; }
  // The rectangle the gradient covers.
  QRect GradientRect() const;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  // Assigns and repaints only when the value differs.
  template <typename T>
  void Store(T& field, T value);

  GradPanelProps props_;
  // Default start colour of the gradient and of the background.
  QColor color_{240, 240, 240};
  int bevelInner_ = bvNone;
  // A new panel has a raised outer bevel one pixel wide, no inner bevel and no border.
  int bevelOuter_ = bvRaised;
  int bevelWidth_ = 1;
  int borderWidth_ = 0;
  QString caption_;
};

} // namespace quintrel
