/*
 * Shows a transfer preview as a tree and lets the user mark values to leave out before the
 * transfer starts. The constructor builds one bold row per entry with these children: its outcome
 * lines (green when written, red otherwise), its notes, a checkable group of values to be taken
 * with their findings, and a grey group of values already present. Ticking a taken value calls
 * ValueChecked, which records the choice in Choices, strikes the row through and calls ShowCounts.
 * ShowCounts rewrites the summary and each written entry's count line. preview_ is a reference to
 * the constructor's TransferPreview, so that preview must outlive the dialog.
 */
#include "gui/preview_dialog.h"

#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "gui/grad_btn.h"
#include "gui/qt_text.h"

namespace quintrel {

namespace {

// Each checkable value row carries its entry index under this role and its value index under the
// next one. ValueChecked treats only rows that have an entry index as value rows.
constexpr int kEntryRole = Qt::UserRole;
constexpr int kValueRole = Qt::UserRole + 1;

// A row whose text in colWhat spans all columns, used for headings, outcome lines, notes and
// finding sentences. None of these rows carries the index roles.
QTreeWidgetItem* TextRow(QTreeWidgetItem* parent, const QString& text, const QColor& colour, bool bold) {
  auto* item = new QTreeWidgetItem(parent);
  item->setText(TPreviewDlg::colWhat, text);
  item->setFirstColumnSpanned(true);
  item->setForeground(TPreviewDlg::colWhat, colour);
  QFont f = item->font(TPreviewDlg::colWhat);
  f.setBold(bold);
  item->setFont(TPreviewDlg::colWhat, f);
  return item;
}

// Text colour per severity; None and any other value fall through to black.
QColor SeverityColour(QcSeverity severity) {
  switch (severity) {
    case QcSeverity::OutOfControl: return {190, 0, 0};
    case QcSeverity::OutOfStatisticalControl: return {200, 90, 0};
    case QcSeverity::Warning: return {150, 120, 0};
    default: return {0, 0, 0};
  }
}

// The rows of values; entry >= 0: values taken, each with its check box and findings.
void ValueRows(QTreeWidgetItem* parent, const QString& heading, const std::vector<PreviewValue>& values,
               const QColor& colour, int entry) {
  // An empty list adds no group heading at all, not even one with a count of 0.
  if (values.empty()) return;
  // The heading's %1 becomes the number of values, e.g. three values under "würden übernommen
  // (%1)" give "würden übernommen (3)".
  QTreeWidgetItem* group = TextRow(parent, heading.arg(values.size()), colour, false);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const PreviewValue& v = values[i];
    auto* row = new QTreeWidgetItem(group);
    row->setText(TPreviewDlg::colWhen, ToQt(v.dateTime));
    row->setText(TPreviewDlg::colValue, ToQt(v.value));
    row->setText(TPreviewDlg::colRemark, ToQt(v.remark));
    for (int c = TPreviewDlg::colWhen; c < TPreviewDlg::colCount; ++c) row->setForeground(c, colour);
    // Dropped values (entry -1) stop here: they get no check box, no index roles and no findings,
    // so ValueChecked ignores them.
    if (entry < 0) continue;
    row->setText(TPreviewDlg::colWhat, QStringLiteral("auslassen"));
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    row->setCheckState(TPreviewDlg::colWhat, Qt::Unchecked);
    // Entry and value index let ValueChecked map the row back to
    // preview.entries[entry].takenValues[i] when it calls Choices.SetLeftOut.
    row->setData(TPreviewDlg::colWhat, kEntryRole, entry);
    row->setData(TPreviewDlg::colWhat, kValueRole, static_cast<int>(i));
    // Findings are shown only when the value's overall severity is not None. The finding column
    // shows that severity, and its tooltip lists every finding text, one per line.
    if (v.severity != QcSeverity::None) {
      row->setText(TPreviewDlg::colFinding, ToQt(QcSeverityText(v.severity)));
      QStringList all;
      for (const QcFinding& f : v.findings) all << ToQt(f.text);
      row->setToolTip(TPreviewDlg::colFinding, all.join(QStringLiteral("\n")));
      row->setForeground(TPreviewDlg::colFinding, SeverityColour(v.severity));
      for (const QcFinding& f : v.findings) {
        // Every finding's sentence below its value, in the colour of its severity.
        auto* line = TextRow(row, ToQt(f.text), SeverityColour(f.severity), false);
        // Finding sentences are children of the value row; they are plain text and never
        // checkable.
        line->setFlags(line->flags() & ~Qt::ItemIsSelectable);
      }
    }
  }
}

} // namespace

// Choices starts from the same preview. preview_ keeps only a reference to it, and both ShowCounts
// and countRows_ index into its entries.
TPreviewDlg::TPreviewDlg(const TransferPreview& preview, QWidget* parent)
    : TRunDialogFrame(QString::fromUtf8("Vorschau der Übernahme"), QString::fromUtf8(" Vorschau der Übernahme"), parent),
      Choices(preview),
      preview_(preview) {
  auto* content = new QWidget(this);
  auto* col = new QVBoxLayout(content);
  col->setContentsMargins(0, 6, 6, 0);
  ExportLabel = new QLabel(QString::fromUtf8("Export-Datei: ") + ToQt(preview.exportFile) +
                               QString::fromUtf8("   —   es wurde noch nichts geschrieben"),
                           content);
  col->addWidget(ExportLabel);
  Summary = new QLabel(content);
  Summary->setWordWrap(true);
  QFont sf = Summary->font();
  sf.setBold(true);
  Summary->setFont(sf);
  col->addWidget(Summary);

  Entries = new QTreeWidget(content);
  Entries->setColumnCount(colCount);
  Entries->setHeaderLabels({QString::fromUtf8("Eintrag  /  Ergebnis"), QStringLiteral("Datum und Zeit"),
                            QStringLiteral("Wert"), QStringLiteral("Bemerkung"), QStringLiteral("Befund")});
  Entries->setRootIsDecorated(true);
  Entries->setUniformRowHeights(true);
  Entries->setSelectionMode(QAbstractItemView::NoSelection);
  for (std::size_t i = 0; i < preview.entries.size(); ++i) {
    const PreviewEntry& e = preview.entries[i];
    auto* entry = new QTreeWidgetItem(Entries);
    entry->setText(colWhat, ToQt(e.entryLine));
    entry->setFirstColumnSpanned(true);
    QFont f = entry->font(colWhat);
    f.setBold(true);
    entry->setFont(colWhat, f);
    // countRow becomes the first outcome line of a written entry. A refused entry pushes nullptr,
    // so countRows_ stays index-aligned with preview.entries.
    const bool written = e.outcome == EntryOutcome::Written;
    QTreeWidgetItem* countRow = nullptr;
    for (const std::string& l : e.outcomeLines) {
      QTreeWidgetItem* row = TextRow(entry, ToQt(l), written ? QColor(0, 110, 0) : QColor(190, 0, 0), true);
      if (written && countRow == nullptr) countRow = row;
    }
    countRows_.push_back(countRow);
    for (const std::string& l : e.notes) TextRow(entry, ToQt(l), QColor(150, 90, 0), false);
    // The entry index i makes taken values checkable; dropped values get -1 below, so they are
    // shown but cannot be left out.
    ValueRows(entry, QString::fromUtf8("würden übernommen (%1)"), e.takenValues, QColor(0, 0, 0), static_cast<int>(i));
    ValueRows(entry, QString::fromUtf8("schon vorhanden, würden nicht übernommen (%1)"), e.droppedValues,
              QColor(110, 110, 110), -1);
  }
  // Everything starts expanded so each value and finding is visible without clicking.
  Entries->expandAll();
  Entries->header()->setStretchLastSection(true);
  Entries->setColumnWidth(colWhat, 260);
  Entries->setColumnWidth(colWhen, 130);
  Entries->setColumnWidth(colValue, 90);
  Entries->setColumnWidth(colRemark, 250);
  col->addWidget(Entries, 1);
  SetContent(content);
  // itemChanged is connected only after the tree is built. The setCheckState calls made while
  // building therefore never reach ValueChecked.
  ShowCounts();
  connect(Entries, &QTreeWidget::itemChanged, this, &TPreviewDlg::ValueChecked);

  StartBtn = AddButton(QStringLiteral("Übernahme &starten"), false);
  CancelBtn = AddButton(QStringLiteral("&Abbrechen"), true);
  // Cancel is the default button, so pressing Enter does not start the transfer.
  CancelBtn->setDefault(true);
  connect(StartBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  resize(1100, 600);
}

// itemChanged fires for any change to any row. Only changes in colWhat on rows that carry an entry
// index are handled; headings, notes, findings and dropped values return here.
void TPreviewDlg::ValueChecked(QTreeWidgetItem* item, int column) {
  const QVariant entry = item->data(colWhat, kEntryRole);
  if (column != colWhat || !entry.isValid()) return;
  // A checked box means the value is left out.
  const bool leftOut = item->checkState(colWhat) == Qt::Checked;
  Choices.SetLeftOut(static_cast<std::size_t>(entry.toInt()), static_cast<std::size_t>(item->data(colWhat, kValueRole).toInt()),
                     leftOut);
  // A value left out is shown struck through.
  QSignalBlocker quiet(Entries);
  for (int c = colWhen; c < colCount; ++c) {
    QFont f = item->font(c);
    f.setStrikeOut(leftOut);
    item->setFont(c, f);
  }
  ShowCounts();
}

// The taken total is the sum over all entries minus the values left out. For example, entries with
// 3 and 2 taken values and one value ticked give 4. An entry counts as refused whenever its
// outcome is not Written.
void TPreviewDlg::ShowCounts() {
  int taken = 0, dropped = 0, refused = 0;
  for (const PreviewEntry& e : preview_.entries) {
    taken += static_cast<int>(e.takenValues.size());
    dropped += static_cast<int>(e.droppedValues.size());
    refused += e.outcome != EntryOutcome::Written;
  }
  const int leftOut = Choices.LeftOutCount();
  QString text = QString::fromUtf8("%1 Werte würden übernommen, %2 sind schon vorhanden; "
                                   "%3 von %4 Einträgen würden abgelehnt.")
                     .arg(taken - leftOut)
                     .arg(dropped)
                     .arg(refused)
                     .arg(preview_.entries.size());
  if (leftOut > 0) text += QString::fromUtf8("  Ausgelassen: %1.").arg(leftOut);
  Summary->setText(text);
  // setText on the count rows would emit itemChanged, which would call ValueChecked; signals stay
  // blocked until this method returns.
  QSignalBlocker quiet(Entries);
  for (std::size_t i = 0; i < countRows_.size(); ++i) {
    const PreviewEntry& e = preview_.entries[i];
    // Refused entries have no count row to update.
    if (countRows_[i] == nullptr) continue;
    // While every taken value of the entry is kept, its original first outcome line is restored.
    // Otherwise Choices.CountText supplies the reduced count. A non-null count row implies that
    // outcomeLines has at least one line.
    const bool all = Choices.TakenCount(i) == static_cast<int>(e.takenValues.size());
    countRows_[i]->setText(colWhat, ToQt(all ? e.outcomeLines.front() : Choices.CountText(i)));
  }
}

} // namespace quintrel
