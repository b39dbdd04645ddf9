#pragma once
// Image area showing a colour gradient painted into a 200 x 200 bitmap and stretched.
#include <QColor>
#include <QImage>
#include <QWidget>

#include "controls/gradient.h"

namespace quintrel {

class TPGradImage : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QColor Color READ color WRITE setColor)
  Q_PROPERTY(int ColEffPercent READ colEffPercent WRITE setColEffPercent)
  Q_PROPERTY(int ColorEffect READ colorEffect WRITE setColorEffect)
  Q_PROPERTY(bool ColorEffectDir READ colorEffectDir WRITE setColorEffectDir)
  Q_PROPERTY(bool ParentColor READ parentColor WRITE setParentColor)

public:
  explicit TPGradImage(QWidget* parent = nullptr);

  // With ParentColor set this is the parent's background colour.
  QColor color() const;
  int colEffPercent() const { return props_.colEffPercent; }
  int colorEffect() const { return props_.colorEffect; }
  bool colorEffectDir() const { return props_.colorEffectDir; }
  bool parentColor() const { return props_.parentColor; }

  // Setting a colour of its own ends following the parent.
  void setColor(const QColor& c);
  void setColEffPercent(int v);
  void setColorEffect(int v);
  void setColorEffectDir(bool v);
  void setParentColor(bool v);

  const GradImageProps& Props() const { return props_; }
  // The internal bitmap as it is painted now.
  QImage Bitmap() const;

protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  GradImageProps props_;
};

} // namespace quintrel
