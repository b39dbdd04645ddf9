/*
 * Draws the program's pictures with QPainter at whatever size is asked for, so nothing depends on
 * image files. QuintrelLogo paints a rounded square with a diagonal gradient, five horizontal
 * lines and an eight-point trace marked with dots. QuintrelTitle paints a vertical blue gradient
 * with the shadowed program name in its upper three fifths and a subtitle below. Each call returns
 * a new pixmap and keeps no state.
 */
#include "gui/logo_art.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace quintrel {

QPixmap QuintrelLogo(int size) {
  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal s = size;
  QLinearGradient bg(0, 0, s, s);
  bg.setColorAt(0, QColor(255, 255, 255));
  bg.setColorAt(1, QColor(204, 224, 247));
  p.setBrush(bg);
  // The outline grows with the size but is never thinner than one pixel; size 40 gives 1.25.
  p.setPen(QPen(QColor(0, 0, 128), qMax<qreal>(1.0, s / 32)));
  p.drawRoundedRect(QRectF(1, 1, s - 2, s - 2), s / 8, s / 8);

  // The lines and the trace span 12% to 88% of the width.
  const qreal left = s * 0.12, right = s * 0.88;
  auto hline = [&](qreal y, const QColor& c, Qt::PenStyle style) {
    p.setPen(QPen(c, qMax<qreal>(1.0, s / 40), style));
    p.drawLine(QPointF(left, y), QPointF(right, y));
  };
  // The lines are symmetric about the middle: solid at 22%, 50% and 78% of the height, and dashed
  // at 34% and 66%.
  hline(s * 0.22, QColor(200, 30, 30), Qt::SolidLine);
  hline(s * 0.34, QColor(230, 150, 0), Qt::DashLine);
  hline(s * 0.50, QColor(0, 120, 0), Qt::SolidLine);
  hline(s * 0.66, QColor(230, 150, 0), Qt::DashLine);
  hline(s * 0.78, QColor(200, 30, 30), Qt::SolidLine);

  const qreal ys[] = {0.55, 0.42, 0.58, 0.47, 0.62, 0.38, 0.51, 0.29};
  QPainterPath trace;
  const int n = static_cast<int>(sizeof ys / sizeof ys[0]);
  for (int i = 0; i < n; ++i) {
    // The points are spread evenly across the width. With n = 8 and size 40, left is 4.8 and right
    // is 35.2, so point 1 sits at x ≈ 9.14.
    QPointF pt(left + (right - left) * i / (n - 1), s * ys[i]);
    if (i == 0) trace.moveTo(pt);
    else trace.lineTo(pt);
  }
  p.setPen(QPen(QColor(0, 0, 160), qMax<qreal>(1.5, s / 24)));
  p.setBrush(Qt::NoBrush);
  p.drawPath(trace);
  p.setBrush(QColor(0, 0, 160));
  // The dots are drawn after the path, so they sit on top of it.
  for (int i = 0; i < n; ++i)
    p.drawEllipse(QPointF(left + (right - left) * i / (n - 1), s * ys[i]), s / 28, s / 28);
  return pm;
}

QPixmap QuintrelTitle(QSize size) {
  QPixmap pm(size);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  QLinearGradient bg(0, 0, 0, size.height());
  bg.setColorAt(0, QColor(102, 142, 213));
  bg.setColorAt(1, QColor(0, 0, 128));
  // The gradient covers every pixel, so the unfilled pixmap needs no clearing first.
  p.fillRect(pm.rect(), bg);

  QFont big(QStringLiteral("Arial"));
  big.setBold(true);
  // At a height of 110 the name is 44 pixels high and the subtitle is 13.
  big.setPixelSize(qMax(12, size.height() * 2 / 5));
  big.setLetterSpacing(QFont::PercentageSpacing, 115);
  p.setFont(big);
  QRect upper(0, 0, size.width(), size.height() * 3 / 5);
  p.setPen(QColor(0, 0, 60));
  // The dark copy is drawn first, 2 pixels down and right, so it shows as a shadow behind the
  // light text.
  p.drawText(upper.translated(2, 2), Qt::AlignCenter, QStringLiteral("QUINTREL"));
  p.setPen(QColor(255, 255, 230));
  p.drawText(upper, Qt::AlignCenter, QStringLiteral("QUINTREL"));

  QFont small(QStringLiteral("Arial"));
  small.setPixelSize(qMax(9, size.height() / 8));
  p.setFont(small);
  p.setPen(QColor(230, 240, 255));
  // The lower band starts where the upper one ends. For a height of 110 the upper band is 66 high
  // and the lower is 44.
  QRect lower(0, size.height() * 3 / 5, size.width(), size.height() * 2 / 5);
  p.drawText(lower, Qt::AlignHCenter | Qt::AlignTop,
             QString::fromUtf8("Datenübernahme in ORV-Regelkarten"));
  return pm;
}

} // namespace quintrel
