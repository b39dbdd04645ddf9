/*
 * Two widgets that draw a text too long for them elided in the middle. The line edit keeps its
 * real text and paints the elided form itself only while it has no focus and uses Normal echo.
 * Otherwise it leaves painting to QLineEdit. The label keeps the whole text in full_ and elides it
 * to its current width at each paint.
 */
#include "gui/elided_widgets.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace quintrel {

TElidedLineEdit::TElidedLineEdit(QWidget* parent) : QLineEdit(parent) {
  // The tip always carries the whole text. The repaint is needed because the elided form depends
  // on the text.
  connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
    setToolTip(text);
    update();
  });
}

QString TElidedLineEdit::Elided() const {
  QStyleOptionFrame option;
  initStyleOption(&option);
  const QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
  const QMargins margins = textMargins();
  // Qt keeps two pixels on each side of the text.
  const int room = area.width() - margins.left() - margins.right() - 4;
  const QString full = text();
  if (room <= 0 || fontMetrics().horizontalAdvance(full) <= room) return {};
  return fontMetrics().elidedText(full, Qt::ElideMiddle, room);
}

void TElidedLineEdit::paintEvent(QPaintEvent* event) {
  // Masked echo modes never take the elided path, so their text is never drawn in clear.
  const QString shown = hasFocus() || echoMode() != Normal ? QString() : Elided();
  if (shown.isEmpty()) {
    QLineEdit::paintEvent(event);
    return;
  }
  QPainter painter(this);
  QStyleOptionFrame option;
  initStyleOption(&option);
  style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
  QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
  // The same two-pixel inset that Elided assumes, so the elided text fits the room it was cut for.
  area = area.marginsRemoved(textMargins()).adjusted(2, 0, -2, 0);
  painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
  painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, shown);
}

TElidedLabel::TElidedLabel(QWidget* parent) : QLabel(parent) {
  // The Ignored horizontal policy lets layouts shrink the label below its text width.
  // minimumSizeHint sets the lower bound.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void TElidedLabel::SetFullText(const QString& text) {
  full_ = text;
  setText(text);
  setToolTip(text);
}

// The minimum width is that of a short sample path, and the height is QLabel's own.
QSize TElidedLabel::minimumSizeHint() const { return {fontMetrics().horizontalAdvance(QStringLiteral("C:/…/x")), QLabel::minimumSizeHint().height()}; }

void TElidedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect area = contentsRect();
  painter.setPen(palette().color(QPalette::WindowText));
  painter.setFont(font());
  painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                   fontMetrics().elidedText(full_, Qt::ElideMiddle, area.width()));
}

} // namespace quintrel
