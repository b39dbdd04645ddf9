// The styled edit and grid controls of the main window.
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include "gui/main_form.h"
#include "gui/qt_text.h"

namespace quintrel {

namespace {
// Each tab character in the model is shown as this glyph. FromShown turns every glyph back into a
// tab, so an arrow that is pasted into the field also reaches the model as a tab.
const QChar kTabGlyph(0x2192);  // "→"
} // namespace

// ----- TSeparatorEdit

TSeparatorEdit::TSeparatorEdit(QWidget* parent) : QLineEdit(parent) {}

// Converts to Qt text first and only then swaps tabs for the glyph, so each tab shows as one
// arrow; e.g. model text ";\t" shows as ";→".
QString TSeparatorEdit::Shown(const std::string& modelText) {
  QString shown = ToQt(modelText);
  shown.replace(QLatin1Char('\t'), kTabGlyph);
  return shown;
}

// The reverse of Shown: every arrow becomes a tab before the text is converted back to the model's
// encoding.
std::string TSeparatorEdit::FromShown(const QString& shown) {
  QString text = shown;
  text.replace(kTabGlyph, QLatin1Char('\t'));
  return FromQt(text);
}

// Catches Tab here, before QLineEdit's own event handling would pass focus on to the next widget.
bool TSeparatorEdit::event(QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* ke = static_cast<QKeyEvent*>(event);
    // A Tab pressed with Ctrl or Alt, or in a read-only field, goes on to the default handling.
    if (ke->key() == Qt::Key_Tab && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
        !isReadOnly()) {
      // Inserts the glyph rather than a tab character, because the field always shows arrows.
      insert(QString(kTabGlyph));
      // Passes the keyed tab to the handlers that listen for typed edits, such as the binding that
      // writes the separator into the model.
      emit textEdited(text());
      // Consumes the key, so focus stays in the field.
      return true;
    }
  }
  return QLineEdit::event(event);
}

// ----- TExportGridView

TExportGridView::TExportGridView(QWidget* parent) : QTableView(parent) {
  // Presses on a column header reach the header's viewport, not the table, so the filter goes
  // there to start drags from headers.
  horizontalHeader()->viewport()->installEventFilter(this);
}

// The slot answers through the pointer. If no slot is connected, starts stays false and nothing
// becomes pending.
bool TExportGridView::Press(int col, int row, QPoint pos) {
  bool starts = false;
  emit GridPressed(col, row, &starts);
  pending_ = starts;
  pressPos_ = pos;
  return starts;
}

bool TExportGridView::Move(QPoint pos) {
  if (!pending_) return false;
  // Small moves are still consumed, so the view does no selection in the meantime. E.g. a press at
  // (10,10) and a move to (11,10) give length 1 < 2, so no drag yet; at (11,11) the length is 2
  // and DragWanted fires.
  if ((pos - pressPos_).manhattanLength() < kDragThreshold) return true;
  // Cleared before emitting, so moves during or after the drag do not emit it again.
  pending_ = false;
  emit DragWanted();
  return true;
}

bool TExportGridView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == horizontalHeader()->viewport()) {
    QHeaderView* h = horizontalHeader();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* me = static_cast<QMouseEvent*>(event);
      if (me->button() != Qt::LeftButton) break;
      const int x = me->position().toPoint().x();
      const int section = h->logicalIndexAt(x);
      if (section < 0) break;
      // Near a section edge the press resizes the column instead.
      const int left = h->sectionViewportPosition(section);
      const int right = left + h->sectionSize(section);
      // E.g. for a section spanning x 80 to 160, presses at 80–84 or 156–160 are left to the
      // header.
      if (x - left < 5 || right - x < 5) break;
      // The press is reported but not consumed, so the header still handles it. The ExportTable
      // column is the view's section plus one.
      Press(section + 1, 0, me->position().toPoint());
      break;
    }
    case QEvent::MouseMove: {
      auto* me = static_cast<QMouseEvent*>(event);
      // Moves are consumed only while a press is pending and the left button is held.
      if (pending_ && (me->buttons() & Qt::LeftButton) && Move(me->position().toPoint())) return true;
      break;
    }
    case QEvent::MouseButtonRelease:
      if (pending_) {
        pending_ = false;
        emit PressEnded();
      }
      break;
    default:
      break;
    }
  }
  return QTableView::eventFilter(watched, event);
}

void TExportGridView::mousePressEvent(QMouseEvent* event) {
  // The base handler runs first, so the pressed cell is selected before the drag is decided.
  QTableView::mousePressEvent(event);
  if (event->button() != Qt::LeftButton) return;
  const QModelIndex index = indexAt(event->position().toPoint());
  // Data cells start at ExportTable row 1, because row 0 there is the header.
  if (index.isValid()) Press(index.column() + 1, index.row() + 1, event->position().toPoint());
}

void TExportGridView::mouseMoveEvent(QMouseEvent* event) {
  if (pending_ && (event->buttons() & Qt::LeftButton)) {
    Move(event->position().toPoint());
    return;  // no rubber-band selection while a drag may start
  }
  QTableView::mouseMoveEvent(event);
}

void TExportGridView::mouseReleaseEvent(QMouseEvent* event) {
  // After DragWanted, pending_ is already false, so PressEnded comes only from a press that never
  // turned into a drag.
  if (pending_) {
    pending_ = false;
    emit PressEnded();
  }
  QTableView::mouseReleaseEvent(event);
}

} // namespace quintrel
