/*
 * Builds the shared dialog frame: a heading row on top, and below it a narrow margin, the content
 * column and a fixed-width button panel. SetContent adds the content with a margin strip under it.
 * AddButton fills the panel, putting top buttons above the stretch in call order and bottom ones
 * below it. Margin and RedHeading are also used on their own, and PreviewGlyph paints a small
 * icon.
 */
#include "gui/run_dialog_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "gui/grad_btn.h"
#include "gui/grad_panel.h"

namespace quintrel {

QWidget* Margin(QWidget* parent) {
  auto* w = new QWidget(parent);
  // Without autoFillBackground the widget would not paint its palette's Window colour, and the
  // margin colour would not show.
  w->setAutoFillBackground(true);
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, kMarginColour);
  w->setPalette(pal);
  return w;
}

QLabel* RedHeading(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFixedHeight(41);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  label->setFrameStyle(QFrame::Panel | QFrame::Raised);
  label->setAutoFillBackground(true);
  QPalette pal = label->palette();
  pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
  pal.setColor(QPalette::WindowText, Qt::red);
  label->setPalette(pal);
  QFont hf(QStringLiteral("Arial"));
  hf.setBold(true);
  hf.setPixelSize(20);
  label->setFont(hf);
  return label;
}

TRunDialogFrame::TRunDialogFrame(const QString& caption, const QString& heading, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(caption);
  setModal(true);
  QFont f(QStringLiteral("MS Sans Serif"));
  f.setStyleHint(QFont::SansSerif);
  f.setPixelSize(14);
  setFont(f);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  Heading = RedHeading(heading, this);
  outer->addWidget(Heading);

  auto* middle = new QHBoxLayout;
  middle->setSpacing(0);
  outer->addLayout(middle, 1);
  auto* left = Margin(this);
  left->setFixedWidth(5);
  middle->addWidget(left);
  contentColumn_ = new QVBoxLayout;
  contentColumn_->setSpacing(0);
  middle->addLayout(contentColumn_, 1);
  Buttons = new TPGradPanel(this);
  Buttons->setColor(kMarginColour);
  // No bevel: its shadow drew a stray line along the window's bottom edge.
  Buttons->setBevelOuter(TPGradPanel::bvNone);
  Buttons->setFixedWidth(184);
  middle->addWidget(Buttons);
  buttonColumn_ = new QVBoxLayout(Buttons);
  buttonColumn_->setContentsMargins(12, 16, 12, 16);
  // The column starts as just this stretch. Top buttons are inserted before it at index
  // topButtons_, and bottom buttons are appended after it.
  buttonColumn_->addStretch(1);
}

void TRunDialogFrame::SetContent(QWidget* content) {
  contentColumn_->addWidget(content, 1);
  auto* bottom = Margin(this);
  bottom->setFixedHeight(8);
  contentColumn_->addWidget(bottom);
}

TPGradBtn* TRunDialogFrame::AddButton(const QString& text, bool bottom) {
  auto* b = new TPGradBtn(text, Buttons);
  b->setFixedSize(160, 28);
  if (bottom) {
    buttonColumn_->addWidget(b);
  } else {
    // For example, two top buttons and then a bottom one give b1, b2, stretch, bottom. A third top
    // button goes in at index 2, still above the stretch.
    buttonColumn_->insertWidget(topButtons_++, b);
  }
  return b;
}

QPixmap PreviewGlyph() {
  // The pixmap is filled first because a new QPixmap's contents are undefined until something is
  // drawn on it.
  QPixmap pm(22, 22);
  pm.fill(QColor(236, 236, 236));
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0, 0, 160), 1.5));
  p.drawPolyline(QPolygon({QPoint(1, 12), QPoint(4, 6), QPoint(7, 10), QPoint(10, 4)}));
  p.setPen(QPen(QColor(60, 60, 60), 1.5));
  p.setBrush(QColor(255, 255, 255, 170));
  p.drawEllipse(QRectF(7.5, 7.5, 9, 9));
  p.setPen(QPen(QColor(60, 60, 60), 3));
  p.drawLine(16, 16, 20, 20);
  return pm;
}

} // namespace quintrel
