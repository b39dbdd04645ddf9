/*
 * Shows a transfer log in a non-modal dialog. Path lines are shortened for display, QC note lines
 * are tinted by severity, and a red banner appears when the journal marks the run as undone.
 * Buttons print the log, preview it or open the chart of the entry under the cursor, and a double
 * click does the same. QtTransferLogView creates one such window on the first ShowLog and reuses
 * it afterwards; it sizes and places the window only that first time. Every showing goes through
 * Present, which calls the beforeShow hook before showing and the shown hook after. The banner is
 * refreshed by SetLog, on each window activation and by ShowLastLog.
 */
#include "gui/transfer_log_window.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>

#include "app/transfer_log_printout.h"
#include "app/undone_mark.h"
#include "chart/log_note_marks.h"
#include "core/messages.h"
#include "dialogs/dlg_layout.h"
#include "gui/chart_window.h"
#include "gui/grad_btn.h"
#include "gui/grad_panel.h"
#include "gui/qt_printer_canvas.h"
#include "gui/qt_text.h"
#include "gui/run_dialog_frame.h"

namespace quintrel {

// manager_ may be null. Printing then only beeps, and the preview prints with default settings.
TMChInpDlg::TMChInpDlg(TPrnManager* manager, QWidget* parent) : QDialog(parent), manager_(manager) {
  setWindowTitle(QString::fromUtf8("Übernahmeprotokoll"));
  setModal(false);
  QFont f(QStringLiteral("MS Sans Serif"));
  f.setStyleHint(QFont::SansSerif);
  f.setPixelSize(14);
  setFont(f);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  Panel1 = RedHeading(QString::fromUtf8(" Übernahme-Protokoll"), this);
  outer->addWidget(Panel1);
  UndoneLabel = new QLabel(this);
  UndoneLabel->setObjectName(QStringLiteral("UndoneLabel"));
  UndoneLabel->setWordWrap(true);
  UndoneLabel->setContentsMargins(8, 6, 8, 6);
  UndoneLabel->setStyleSheet(QStringLiteral("QLabel { background: #fff0f0; color: #b00000; font-weight: bold; }"));
  // Stays hidden until RefreshUndoneMark finds a mark.
  UndoneLabel->hide();
  outer->addWidget(UndoneLabel);

  auto* middle = new QHBoxLayout;
  middle->setContentsMargins(0, 0, 0, 0);
  middle->setSpacing(0);
  outer->addLayout(middle, 1);

  auto* left = new QVBoxLayout;
  left->setContentsMargins(0, 0, 0, 0);
  left->setSpacing(0);
  auto* memoRow = new QHBoxLayout;
  memoRow->setContentsMargins(0, 0, 0, 0);
  memoRow->setSpacing(0);
  Panel4 = Margin(this);
  Panel4->setFixedWidth(5);
  memoRow->addWidget(Panel4);
  PMemo = new QPlainTextEdit(this);
  PMemo->setReadOnly(true);
  PMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  PMemo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  // The scroll bar is always there, so WidthForNotes can count its width as fixed.
  PMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memoRow->addWidget(PMemo, 1);
  left->addLayout(memoRow, 1);
  Panel2 = Margin(this);
  Panel2->setFixedHeight(8);
  left->addWidget(Panel2);
  middle->addLayout(left, 1);

  Panel3 = new TPGradPanel(this);
  Panel3->setColor(kMarginColour);
  // No bevel: its shadow drew a stray line along the window's bottom edge.
  Panel3->setBevelOuter(TPGradPanel::bvNone);
  Panel3->setFixedWidth(126);
  middle->addWidget(Panel3);
  auto* buttons = new QVBoxLayout(Panel3);
  buttons->setContentsMargins(14, 16, 14, 16);
  BtnPrn = new TPGradBtn(QStringLiteral("&Drucken"), Panel3);
  BtnPrn->setFixedSize(98, 28);
  OkBtn = new TPGradBtn(QString::fromUtf8("S&chließen"), Panel3);
  OkBtn->setFixedSize(98, 28);
  // Default, so Enter closes the window. It is added after the stretch so it sits at the bottom of
  // the button column.
  OkBtn->setDefault(true);
  buttons->addWidget(BtnPrn);
  BtnPreview = new TPGradBtn(QString::fromUtf8("&Vorschau …"), Panel3);
  BtnPreview->setFixedSize(98, 28);
  buttons->addWidget(BtnPreview);
  connect(BtnPreview, &QPushButton::clicked, this, &TMChInpDlg::PreviewLog);
  BtnChart = new TPGradBtn(QStringLiteral("&Kontrollkarte"), Panel3);
  BtnChart->setFixedSize(98, 28);
  buttons->addWidget(BtnChart);
  // Uses the cursor's block number as the log line index, which holds because SetLog joins the
  // lines with one newline each.
  connect(BtnChart, &QPushButton::clicked, this, [this] { OpenChartAtLine(PMemo->textCursor().blockNumber()); });
  // The viewport, not the editor, receives the mouse events, so the filter for double clicks goes
  // there.
  PMemo->viewport()->installEventFilter(this);
  buttons->addStretch(1);
  buttons->addWidget(OkBtn);
  connect(BtnPrn, &QPushButton::clicked, this, &TMChInpDlg::BtnPrnClick);
  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);

  // 860 x 500 at 120 pixels per inch: the first size, and the smallest.
  const qreal scale = logicalDpiX() > 0 ? logicalDpiX() / 120.0 : 0.8;
  // The scale never drops below 0.8. At 96 dpi the size is 688 x 400, at 144 dpi it is 1032 x 600,
  // and an unknown dpi also gives 688 x 400.
  const QSize first(qRound(860 * qMax<qreal>(scale, 0.8)), qRound(500 * qMax<qreal>(scale, 0.8)));
  setMinimumSize(first);
  resize(first);
  setSizeGripEnabled(true);
}

// Checks "---> " first, then "Export-Datei: ", and reformats only the first mark found. It moves
// the directory behind the file name: "---> C:\DATEN\X.CSV" becomes "---> X.CSV   (C:\DATEN)". A
// path with no separator, with one only at position 0, or ending in one is left unchanged.
QString TMChInpDlg::ShownLine(const std::string& line) {
  const QString text = ToQt(line);
  for (const QString& mark : {QStringLiteral("---> "), QStringLiteral("Export-Datei: ")}) {
    const int at = text.indexOf(mark);
    if (at < 0) continue;
    const int start = at + mark.size();
    const QString path = text.mid(start).trimmed();
    const int sep = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    if (sep <= 0 || sep == path.size() - 1) return text;
    return text.left(start) + path.mid(sep + 1) + QStringLiteral("   (") + path.left(sep) + QLatin1Char(')');
  }
  return text;
}

void TMChInpDlg::SetLog(const TransferLog& log) {
  log_ = log;
  lines_.clear();
  PMemo->clear();
  QStringList all;
  for (const std::string& l : log.Lines()) {
    // lines_ keeps the raw lines so colouring, note widths and entry lookup work on the text as
    // logged, not as shortened.
    lines_.push_back(l);
    all << ShownLine(l);
  }
  PMemo->setPlainText(all.join(QLatin1Char('\n')));
  // The QC notes in the colour of their severity.
  for (QTextBlock b = PMemo->document()->begin(); b.isValid(); b = b.next()) {
    // Stops if the document holds more blocks than raw lines.
    if (b.blockNumber() >= static_cast<int>(lines_.size())) break;
    const PointMark mark = NoteLineMark(lines_[static_cast<std::size_t>(b.blockNumber())]);
    // Lines marked Inside keep the default colour.
    if (mark == PointMark::Inside) continue;
    const PointRgb c = PointColour(mark);
    QTextCharFormat f;
    f.setForeground(QColor(c.r, c.g, c.b));
    QTextCursor cursor(b);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(f);
  }
  PMemo->moveCursor(QTextCursor::Start);
  RefreshUndoneMark();
}

// Reads the mark from the journal file on every call. An empty mark hides the banner.
void TMChInpDlg::RefreshUndoneMark() {
  QStringList mark;
  for (const std::string& m : UndoneMark(log_.JournalFile())) mark << ToQt(m);
  UndoneLabel->setText(mark.join(QLatin1Char('\n')));
  UndoneLabel->setVisible(!mark.isEmpty());
}

int TMChInpDlg::WidthForNotes() const {
  // The text area's width beside the window's fixed parts.
  const int fixed = Panel3->width() + Panel4->width() + PMemo->verticalScrollBar()->sizeHint().width() +
                    2 * PMemo->frameWidth();
  const QFontMetrics fm(PMemo->font());
  int widest = 0;
  for (const std::string& l : lines_)
    if (IsNoteLine(l)) widest = std::max(widest, fm.horizontalAdvance(ToQt(l)));
  // Returns the current width when there are no note lines. Otherwise it returns the width that
  // fits the widest note beside the fixed parts and the document margins, but never less than the
  // current width.
  return widest == 0 ? width() : std::max(width(), fixed + widest + 2 * static_cast<int>(PMemo->document()->documentMargin()) + 4);
}

void TMChInpDlg::PreviewLog() {
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(QString::fromUtf8("Übernahmeprotokoll"));
  QPrintPreviewDialog preview(&printer, this);
  preview.setWindowTitle(QString::fromUtf8("Druckvorschau – Übernahmeprotokoll"));
  // paintRequested may fire several times, and PaintLog renders the pages each time.
  connect(&preview, &QPrintPreviewDialog::paintRequested, this, &TMChInpDlg::PaintLog);
  preview.resize(900, 760);
  preview.exec();
}

void TMChInpDlg::PaintLog(QPrinter* printer) {
  // As "&Drucken" prints it, through a print manager of the same settings.
  QtPrinterCanvas canvas;
  canvas.PaintInto(printer);
  TPrnManager m;
  // A fresh manager is used each time. It copies the settings when a manager is set and keeps its
  // defaults otherwise.
  if (manager_) m.SetSettings(manager_->Settings());
  m.SetCanvas(&canvas);
  m.AddDoc(TransferLogPrnDoc(log_.User(), log_.FilterFile()), TransferLogPrintLines(log_));
  m.PrintAll();
}

bool TMChInpDlg::event(QEvent* event) {
  // Refreshes on activation so an undo done while the window was in the background shows up when
  // the user returns.
  if (event->type() == QEvent::WindowActivate) RefreshUndoneMark();
  return QDialog::event(event);
}

bool TMChInpDlg::eventFilter(QObject* watched, QEvent* event) {
  // A double click on an entry's lines opens its chart.
  if (watched == PMemo->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
    OpenChartAtLine(PMemo->cursorForPosition(pos).blockNumber());
    // Returning true keeps the double click from also reaching the viewport's own handling.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TMChInpDlg::OpenChartAtLine(int line) {
  // A negative entry means the line belongs to no entry, and the user only hears a beep.
  const int entry = log_.EntryAtLine(line);
  if (entry < 0) {
    Beep();
    return;
  }
  const LogEntryInfo& e = log_.Entries()[static_cast<std::size_t>(entry)];
  OpenChartWindow(e.chart, e.NewLines(), this);
}

void TMChInpDlg::BtnPrnClick() {
  if (!manager_) {
    Beep();
    return;
  }
  PrintTransferLog(*manager_, log_);
}

// Deletes the log window the view created, if it still exists.
QtTransferLogView::~QtTransferLogView() { delete window_.data(); }

void QtTransferLogView::ShowLog(const TransferLog& log, int position) {
  RememberTransfer(log);
  // The window is created on the first call, with no manager. The manager is then fetched anew
  // from manager_ on every call.
  const bool first = !window_;
  if (first) window_ = new TMChInpDlg(nullptr, parent_);
  window_->SetManager(manager_ ? manager_() : nullptr);
  window_->SetLog(log);
  hasLog_ = true;
  if (first) {
    // Prefers the parent's screen and falls back to the primary screen. Without any screen the
    // window keeps its constructor size and position.
    if (QScreen* s = parent_ && parent_->screen() ? parent_->screen() : QGuiApplication::primaryScreen()) {
      const QRect sg = s->availableGeometry();
      // Wide enough that the QC notes stand unbroken, as far as the screen allows.
      window_->resize(std::min(window_->WidthForNotes(), sg.width() - 40), window_->height());
      // The frame is not known before showing; the client size stands for it.
      const DlgPlace p = PlaceDlgBox(sg.width(), sg.height(), window_->width(), window_->height(), position);
      window_->move(sg.left() + p.left, sg.top() + p.top);
    }
  }
  Present();
}

bool QtTransferLogView::ShowLastLog() {
  // False when no log has been shown yet or the window is gone.
  if (!hasLog_ || !window_) return false;
  window_->SetManager(manager_ ? manager_() : nullptr);
  // Undone since, here or by another instance?
  window_->RefreshUndoneMark();
  Present();
  return true;
}

void QtTransferLogView::Present() {
  // beforeShow runs before the window appears, so a hook can prepare work that must run once it is
  // shown.
  if (beforeShow) beforeShow(*window_);
  window_->show();
  window_->raise();
  window_->activateWindow();
  if (shown) shown();
}

} // namespace quintrel
