#include "gui/preview_dialog.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "gui/grad_btn.h"
#include "gui/qt_text.h"

namespace quintrel {

namespace {

enum Column { colWhat, colWhen, colValue, colRemark, colCount };

QTreeWidgetItem* TextRow(QTreeWidgetItem* parent, const QString& text, const QColor& colour, bool bold) {
  auto* item = new QTreeWidgetItem(parent);
  item->setText(colWhat, text);
  item->setFirstColumnSpanned(true);
  item->setForeground(colWhat, colour);
  QFont f = item->font(colWhat);
  f.setBold(bold);
  item->setFont(colWhat, f);
  return item;
}

void ValueRows(QTreeWidgetItem* entry, const QString& heading, const std::vector<PreviewValue>& values,
               const QColor& colour) {
  if (values.empty()) return;
  QTreeWidgetItem* group = TextRow(entry, heading.arg(values.size()), colour, false);
  for (const PreviewValue& v : values) {
    auto* row = new QTreeWidgetItem(group);
    row->setText(colWhen, ToQt(v.dateTime));
    row->setText(colValue, ToQt(v.value));
    row->setText(colRemark, ToQt(v.remark));
    for (int c = colWhen; c < colCount; ++c) row->setForeground(c, colour);
  }
}

} // namespace

TPreviewDlg::TPreviewDlg(const TransferPreview& preview, QWidget* parent)
    : TRunDialogFrame(QString::fromUtf8("Vorschau der Übernahme"), QString::fromUtf8(" Vorschau der Übernahme"), parent) {
  auto* content = new QWidget(this);
  auto* col = new QVBoxLayout(content);
  col->setContentsMargins(0, 6, 6, 0);
  ExportLabel = new QLabel(QString::fromUtf8("Export-Datei: ") + ToQt(preview.exportFile) +
                               QString::fromUtf8("   —   es wurde noch nichts geschrieben"),
                           content);
  col->addWidget(ExportLabel);
  int taken = 0, dropped = 0, refused = 0;
  for (const PreviewEntry& e : preview.entries) {
    taken += static_cast<int>(e.takenValues.size());
    dropped += static_cast<int>(e.droppedValues.size());
    refused += e.outcome != EntryOutcome::Written;
  }
  Summary = new QLabel(QString::fromUtf8("%1 Werte würden übernommen, %2 sind schon vorhanden; "
                                         "%3 von %4 Einträgen würden abgelehnt.")
                           .arg(taken)
                           .arg(dropped)
                           .arg(refused)
                           .arg(preview.entries.size()),
                       content);
  QFont sf = Summary->font();
  sf.setBold(true);
  Summary->setFont(sf);
  col->addWidget(Summary);

  Entries = new QTreeWidget(content);
  Entries->setColumnCount(colCount);
  Entries->setHeaderLabels({QString::fromUtf8("Eintrag  /  Ergebnis"), QStringLiteral("Datum und Zeit"),
                            QStringLiteral("Wert"), QStringLiteral("Bemerkung")});
  Entries->setRootIsDecorated(true);
  Entries->setUniformRowHeights(true);
  Entries->setSelectionMode(QAbstractItemView::NoSelection);
  for (const PreviewEntry& e : preview.entries) {
    auto* entry = new QTreeWidgetItem(Entries);
    entry->setText(colWhat, ToQt(e.entryLine));
    entry->setFirstColumnSpanned(true);
    QFont f = entry->font(colWhat);
    f.setBold(true);
    entry->setFont(colWhat, f);
    const bool written = e.outcome == EntryOutcome::Written;
    for (const std::string& l : e.outcomeLines)
      TextRow(entry, ToQt(l), written ? QColor(0, 110, 0) : QColor(190, 0, 0), true);
    for (const std::string& l : e.notes) TextRow(entry, ToQt(l), QColor(150, 90, 0), false);
    ValueRows(entry, QString::fromUtf8("würden übernommen (%1)"), e.takenValues, QColor(0, 0, 0));
    ValueRows(entry, QString::fromUtf8("schon vorhanden, würden nicht übernommen (%1)"), e.droppedValues,
              QColor(110, 110, 110));
  }
  Entries->expandAll();
  Entries->header()->setStretchLastSection(true);
  Entries->setColumnWidth(colWhat, 260);
  Entries->setColumnWidth(colWhen, 130);
  Entries->setColumnWidth(colValue, 90);
  col->addWidget(Entries, 1);
  SetContent(content);

  StartBtn = AddButton(QStringLiteral("Übernahme &starten"), false);
  CancelBtn = AddButton(QStringLiteral("&Abbrechen"), true);
  CancelBtn->setDefault(true);
  connect(StartBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  resize(1000, 600);
}

} // namespace quintrel
