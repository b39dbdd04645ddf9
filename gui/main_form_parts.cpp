/*
 * Builds the small pieces the main window's files share: glyph pixmaps for the gradient buttons,
 * labels and lists of the common row height, and helpers that carry hint texts, combo lists and
 * texts from the editor model into Qt controls. Every glyph starts as a square filled with the
 * same light grey, which the buttons treat as transparent, and is then painted either from a style
 * icon or by a drawing lambda. FillCombo, ShowCombo and ShowText only write to a control when what
 * it shows differs from the model.
 */
#include "gui/main_form_parts.h"

#include <QPainter>

#include "gui/qt_text.h"

namespace quintrel::main_form {

namespace {
// Background of every glyph; the buttons take it as their transparent colour.
const QColor kGlyphBack(236, 236, 236);
} // namespace


// A glyph for the gradient buttons: the picture on a plain background whose colour
// (the bottom-left pixel) the button treats as transparent.
QPixmap GlyphFromIcon(const QIcon& icon, int size) {
  QPixmap pm(size, size);
  pm.fill(kGlyphBack);
  QPainter p(&pm);
  // The icon is inset by one pixel on each side, e.g. a 22-pixel glyph paints into 1,1 to 20,20,
  // so the border, bottom-left pixel included, keeps the background.
  icon.paint(&p, QRect(1, 1, size - 2, size - 2));
  return pm;
}

namespace {

template <typename Paint>
QPixmap PaintedGlyph(Paint paint, int size = 22) {
  QPixmap pm(size, size);
  pm.fill(kGlyphBack);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  paint(p);
  return pm;
}
} // namespace

QPixmap PrinterGlyph() {
  return PaintedGlyph([](QPainter& p) {
    p.setPen(QColor(40, 40, 40));
    p.setBrush(Qt::white);
    p.drawRect(6, 2, 10, 7);
    p.setBrush(QColor(70, 90, 160));
    p.drawRoundedRect(2, 8, 18, 8, 2, 2);
    p.setBrush(Qt::white);
    p.drawRect(6, 13, 10, 7);
    p.setPen(QColor(60, 200, 60));
    p.drawPoint(17, 10);
  });
}

QPixmap TableGlyph() {
  return PaintedGlyph([](QPainter& p) {
    p.setPen(QColor(30, 90, 30));
    p.setBrush(Qt::white);
    p.drawRect(2, 3, 18, 16);
    p.fillRect(3, 4, 17, 4, QColor(120, 190, 120));
    // Two column lines and three row lines split the framed table under its green header band.
    for (int x : {8, 14}) p.drawLine(x, 3, x, 19);
    for (int y : {8, 12, 16}) p.drawLine(2, y, 20, y);
  });
}

QPixmap ExportGlyph() {
  return PaintedGlyph([](QPainter& p) {
    p.setPen(QPen(QColor(200, 30, 30), 1));
    p.drawLine(9, 4, 20, 4);
    p.drawLine(9, 18, 20, 18);
    p.setPen(QPen(QColor(0, 120, 0), 1));
    p.drawLine(9, 11, 20, 11);
    p.setPen(QPen(QColor(0, 0, 160), 2));
    p.drawPolyline(QPolygon({QPoint(10, 12), QPoint(13, 7), QPoint(16, 14), QPoint(19, 9)}));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 128));
    p.drawPolygon(QPolygon({QPoint(1, 8), QPoint(5, 8), QPoint(5, 5), QPoint(9, 11), QPoint(5, 17),
                            QPoint(5, 14), QPoint(1, 14)}));
  });
}

QPixmap HelpGlyph() {
  return PaintedGlyph([](QPainter& p) {
    p.setPen(QPen(QColor(0, 0, 128), 1.5));
    p.setBrush(QColor(204, 224, 247));
    p.drawEllipse(QRectF(1.5, 1.5, 19, 19));
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    f.setPixelSize(15);
    p.setFont(f);
    p.drawText(QRect(1, 1, 20, 20), Qt::AlignCenter, QStringLiteral("?"));
  });
}

QPixmap PencilGlyph() {
  return PaintedGlyph([](QPainter& p) {
    p.setPen(QColor(60, 40, 0));
    p.setBrush(QColor(240, 190, 60));
    p.drawPolygon(QPolygon({QPoint(15, 2), QPoint(20, 7), QPoint(8, 19), QPoint(3, 14)}));
    p.setBrush(QColor(60, 40, 0));
    p.drawPolygon(QPolygon({QPoint(3, 14), QPoint(8, 19), QPoint(2, 20)}));
  });
}

QLabel* MakeLabel(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // The minimum height kRowH matches the edits and lists beside it.
  l->setMinimumHeight(kRowH);
  // A label never gives up its text for a field beside it.
  l->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
  return l;
}

QComboBox* MakeList(QWidget* parent, int width) {
  auto* c = new QComboBox(parent);
  c->setEditable(false);
  c->setMinimumWidth(width);
  // Up to 20 entries show before the drop-down scrolls.
  c->setMaxVisibleItems(20);
  return c;
}

QString ShortHint(const std::string& hint) {
  // Text before the first '|'; with no '|', find gives npos and substr keeps the whole text, e.g.
  // "Save|Saves the filter" gives "Save".
  const std::size_t bar = hint.find('|');
  return ToQt(hint.substr(0, bar));
}

QString LongHint(const std::string& hint) {
  const std::size_t bar = hint.find('|');
  // Text after the first '|', or the whole text without one; "a|b|c" gives "b|c".
  return bar == std::string::npos ? ToQt(hint) : ToQt(hint.substr(bar + 1));
}

void FillCombo(QComboBox* box, const ComboList& list) {
  // Rebuilding is skipped whenever the box already holds as many items as the list; only a change
  // in count refills it.
  if (box->count() == list.Count()) return;
  QStringList items;
  items.reserve(list.Count());
  for (const std::string& s : list.items) items << ToQt(s);
  box->clear();
  box->addItems(items);
  // The hints may be fewer than the items; the loop stops at the shorter of the two, and an empty
  // hint leaves its item without tooltip.
  for (int i = 0; i < static_cast<int>(list.hints.size()) && i < box->count(); ++i)
    if (!list.hints[i].empty()) box->setItemData(i, ToQt(list.hints[i]), Qt::ToolTipRole);
}

void ShowCombo(QComboBox* box, const ComboList& list) {
  FillCombo(box, list);
  // The index is set only when it differs, so a redraw emits no index change; an index of -1
  // leaves no current item.
  if (box->currentIndex() != list.index) box->setCurrentIndex(list.index);
}

void ShowText(QLineEdit* edit, const QString& text) {
  // Writing only on a change keeps the cursor and selection of an edit while the window redraws.
  if (edit->text() != text) edit->setText(text);
}


} // namespace quintrel::main_form
