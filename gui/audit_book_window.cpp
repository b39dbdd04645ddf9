/*
 * Shows the program directory's audit book in a dialog. Reload reads every event with
 * ReadAuditBook and sets the date range. ShowRange keeps the events between the two dates in
 * shown_ and fills the list with one row per event, in that order. ShowDetails writes the current
 * event's full lines below the list. Printing and the CSV file both use shown_, so they hold
 * exactly what the list shows.
 */
#include "gui/audit_book_window.h"

#include <QDate>
#include <algorithm>
#include <QDateEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/cp1252.h"
#include "core/file_bytes.h"
#include "core/messages.h"
#include "gui/grad_btn.h"
#include "gui/qt_text.h"
#include "print/print_manager.h"

namespace quintrel {

namespace {

QDate ToQDate(const ReportDate& d) { return QDate(d.year, d.month, d.day); }
ReportDate FromQDate(const QDate& d) { return {d.year(), d.month(), d.day()}; }

} // namespace

TAuditBookDlg::TAuditBookDlg(const std::string& progDir, TPrnManager* manager, QWidget* parent)
    : TRunDialogFrame(QStringLiteral("Protokollbuch"), QString::fromUtf8(" Protokollbuch: Übernahmen, Rückgängig, Wiederherstellungen"),
                      parent),
      progDir_(progDir), manager_(manager) {
  auto* content = new QWidget(this);
  auto* col = new QVBoxLayout(content);
  col->setContentsMargins(0, 6, 6, 0);

  auto* range = new QHBoxLayout;
  auto* fromLabel = new QLabel(QStringLiteral("&Von:"), content);
  From = new QDateEdit(content);
  auto* toLabel = new QLabel(QStringLiteral("&Bis:"), content);
  To = new QDateEdit(content);
  // Both edits share one setup, and every date change refills the list at once.
  for (QDateEdit* e : {From, To}) {
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    connect(e, &QDateEdit::dateChanged, this, [this] { ShowRange(); });
  }
  fromLabel->setBuddy(From);
  toLabel->setBuddy(To);
  Count = new QLabel(content);
  range->addWidget(fromLabel);
  range->addWidget(From);
  range->addSpacing(12);
  range->addWidget(toLabel);
  range->addWidget(To);
  range->addSpacing(18);
  range->addWidget(Count, 1);
  col->addLayout(range);

  auto* split = new QSplitter(Qt::Vertical, content);
  List = new QTreeWidget(split);
  List->setRootIsDecorated(false);
  List->setAlternatingRowColors(true);
  List->setSelectionMode(QAbstractItemView::SingleSelection);
  List->setTextElideMode(Qt::ElideRight);
  List->setHeaderLabels({QStringLiteral("Zeit"), QStringLiteral("Art"), QStringLiteral("Benutzer"),
                         QStringLiteral("Karten"), QStringLiteral("Werte"), QStringLiteral("Hinweis")});
  // Any new current row, including one set by ShowRange, shows that event's details.
  connect(List, &QTreeWidget::currentItemChanged, this, [this] { ShowDetails(); });
  Details = new QPlainTextEdit(split);
  Details->setReadOnly(true);
  Details->setLineWrapMode(QPlainTextEdit::NoWrap);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 2);
  col->addWidget(split, 1);
  SetContent(content);

  PrintBtn = AddButton(QStringLiteral("&Drucken"), false);
  CsvBtn = AddButton(QString::fromUtf8("&CSV …"), false);
  CloseBtn = AddButton(QString::fromUtf8("S&chließen"), true);
  CloseBtn->setDefault(true);
  connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
  // Without a print manager the button only beeps. Otherwise it prints an AuditBook of just the
  // shown events, with its second member empty and the period taken from the edits.
  connect(PrintBtn, &QPushButton::clicked, this, [this] {
    if (!manager_) {
      Beep();
      return;
    }
    AuditBook shown{shown_, {}};
    PrintAuditBook(*manager_, shown, PeriodShown());
  });
  connect(CsvBtn, &QPushButton::clicked, this, [this] {
    // This uses Qt's own file dialog rather than the native one and proposes protokollbuch.csv.
    // Cancelling gives an empty name, and nothing is written.
    const QString f = QFileDialog::getSaveFileName(this, QStringLiteral("Protokollbuch als CSV speichern"),
                                                   QStringLiteral("protokollbuch.csv"),
                                                   QStringLiteral("CSV-Dateien (*.csv)"), nullptr,
                                                   QFileDialog::DontUseNativeDialog);
    if (!f.isEmpty()) WriteCsv(FromQt(f));
  });
  resize(1120, 640);
  Reload();
}

void TAuditBookDlg::Reload() {
  book_ = ReadAuditBook(progDir_);
  // From the first event to today.
  QDate first = QDate::currentDate();
  // The range starts at the first event's date. It starts today when the book is empty or that
  // event has no readable date.
  ReportDate d;
  if (!book_.events.empty() && EventDate(book_.events.front(), d)) first = ToQDate(d);
  // Both edits stay silent while they are set. ShowRange then runs once afterwards, instead of
  // after each setDate with a half-set range.
  const QSignalBlocker a(From), b(To);
  From->setDate(first);
  // To never lies before From: a first event dated after today moves the end of the range to that
  // day.
  To->setDate(std::max(QDate::currentDate(), first));
  ShowRange();
}

void TAuditBookDlg::ShowRange() {
  shown_ = EventsBetween(book_.events, FromQDate(From->date()), FromQDate(To->date()));
  List->clear();
  for (const AuditEvent& e : shown_) {
    const AuditBookRow r = BookRow(e, book_.events);
    auto* item = new QTreeWidgetItem(List, {ToQt(r.time), ToQt(r.kind), ToQt(r.user), ToQt(r.charts), ToQt(r.values),
                                            ToQt(r.note)});
    // Undo events get a dark red Art column.
    if (e.kind == AuditKindUndo()) item->setForeground(1, QColor(176, 0, 0));
    // The Karten tooltip puts one chart per line by turning each ", " into a line break.
    item->setToolTip(3, ToQt(r.charts).replace(QStringLiteral(", "), QStringLiteral("\n")));
    item->setToolTip(5, ToQt(r.note));
  }
  // Only columns 0 to 4 are fitted to their content; the header stretches the last one, Hinweis.
  for (int c = 0; c < 5; ++c) List->resizeColumnToContents(c);
  // The charts' names may be many: the note stays in sight.
  List->setColumnWidth(3, std::min(List->columnWidth(3), 220));
  QString count = QString::number(shown_.size()) + (shown_.size() == 1 ? QStringLiteral(" Eintrag") : QString::fromUtf8(" Einträge"));
  if (!book_.damaged.empty())
    count += QString::fromUtf8(";  %1 beschädigte Datei(en) nicht gelesen").arg(book_.damaged.size());
  Count->setText(count);
  // Making the last row current shows its details. An empty range clears the details instead,
  // since no item becomes current.
  if (!shown_.empty()) List->setCurrentItem(List->topLevelItem(static_cast<int>(shown_.size()) - 1));
  else Details->clear();
}

void TAuditBookDlg::ShowDetails() {
  const int row = List->indexOfTopLevelItem(List->currentItem());
  if (row < 0 || row >= static_cast<int>(shown_.size())) {
    Details->clear();
    return;
  }
  QStringList lines;
  for (const std::string& l : EventLines(shown_[static_cast<std::size_t>(row)], book_.events, true)) lines << ToQt(l);
  Details->setPlainText(lines.join(QLatin1Char('\n')));
}

std::string TAuditBookDlg::PeriodShown() const {
  // The period is taken as the two edits show it, each in German date form, joined by " bis ".
  return GermanDate(FromQDate(From->date())) + " bis " + GermanDate(FromQDate(To->date()));
}

bool TAuditBookDlg::WriteCsv(const std::string& file) {
  // Only shown_ is written. On failure a message names the file and false is returned.
  if (WriteFileSafely(file, AuditBookCsv(shown_))) return true;
  ErrorMsg(Ansi("CSV-Datei kann nicht geschrieben werden:\r") + file);
  return false;
}

} // namespace quintrel
