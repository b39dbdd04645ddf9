// The main window's export panel: the grid and dragging from it.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/layout.h"
#include "app/logon.h"
#include "core/text_util.h"
#include "gui/about_window.h"
#include "gui/elided_widgets.h"
#include "gui/export_table_model.h"
#include "gui/grad_btn.h"
#include "gui/grad_panel.h"
#include "gui/qt_text.h"
#include "gui/main_form_parts.h"

namespace quintrel {

using namespace main_form;

// Puts the export-file caption, the marks summary, the grid and its legend into one column. The
// grid's model reads the controller's export grid and marks.
void TMainForm::BuildExportPanel() {
  PCSV = new QWidget(this);
  PCSV->setObjectName(QStringLiteral("PCSV"));
  auto* col = new QVBoxLayout(PCSV);
  col->setContentsMargins(4, 2, 4, 4);
  col->setSpacing(2);
  auto* head = new QHBoxLayout;
  head->setContentsMargins(2, 0, 0, 0);
  LbCsv = new QLabel(QStringLiteral("Export-Datei : "), PCSV);
  LBCsvFile = new TElidedLabel(PCSV);
  LBCsvFile->setObjectName(QStringLiteral("LBCsvFile"));
  {
    QFont f = LBCsvFile->font();
    f.setBold(true);
    LBCsvFile->setFont(f);
    QPalette pal = LBCsvFile->palette();
    pal.setColor(QPalette::WindowText, Qt::blue);
    LBCsvFile->setPalette(pal);
  }
  head->addWidget(LbCsv);
  head->addWidget(LBCsvFile, 1);
  LbMarks = new QLabel(PCSV);
  LbMarks->setObjectName(QStringLiteral("LbMarks"));
  head->addWidget(LbMarks);
  col->addLayout(head);

  SGCSV = new TExportGridView(PCSV);
  SGCSV->setObjectName(QStringLiteral("SGCSV"));
  // SGCSV is the model's Qt parent, so the model is deleted together with the grid.
  exportModel_ = new ExportTableModel(ctrl_.ExportGrid(), ctrl_.GridMarks(), SGCSV);
  SGCSV->setModel(exportModel_);
  SGCSV->setSelectionMode(QAbstractItemView::SingleSelection);
  SGCSV->setSelectionBehavior(QAbstractItemView::SelectItems);
  SGCSV->setEditTriggers(QAbstractItemView::NoEditTriggers);
  SGCSV->setWordWrap(false);
  SGCSV->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  QHeaderView* hh = SGCSV->horizontalHeader();
  hh->setDefaultSectionSize(80);
  hh->setMinimumSectionSize(8);
  hh->setSectionResizeMode(QHeaderView::Interactive);
  // Header clicks neither sort nor select, because a press on a header is used to start a drag.
  hh->setSectionsClickable(false);
  hh->setHighlightSections(false);
  hh->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  QHeaderView* vh = SGCSV->verticalHeader();
  vh->setSectionResizeMode(QHeaderView::Fixed);
  // Rows have a fixed height of the font height plus 6 pixels.
  vh->setDefaultSectionSize(fontMetrics().height() + 6);
  vh->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
  vh->setSectionsClickable(false);
  // The row-number column: 31 pixels, wide enough for "299.".
  vh->setFixedWidth(std::max(31, fontMetrics().horizontalAdvance(QStringLiteral("299.")) + 10));
  col->addWidget(SGCSV, 1);
  BuildGridLegend(PCSV);
  col->addWidget(PLegend);

  // The controller decides whether the press may start a drag. Its answer goes back through the
  // pointer to TExportGridView::Press.
  connect(SGCSV, &TExportGridView::GridPressed, this, [this](int c, int r, bool* starts) {
    *starts = ctrl_.ExportGridMouseDown(c, r);
  });
  connect(SGCSV, &TExportGridView::DragWanted, this, &TMainForm::StartExportDrag);
  // A press released without a drag is reported to the controller as a cancelled drag.
  connect(SGCSV, &TExportGridView::PressEnded, this, [this] { ctrl_.DragCancelled(); });
}


void TMainForm::BuildGridLegend(QWidget* parent) {
  PLegend = new QWidget(parent);
  PLegend->setObjectName(QStringLiteral("PLegend"));
  auto* row = new QHBoxLayout(PLegend);
  row->setContentsMargins(2, 0, 2, 0);
  row->setSpacing(4);
  // Each swatch adds a 14-pixel colour square with a grey border and its caption, both carrying
  // the same tooltip, followed by 6 pixels of space.
  auto swatch = [&](const QColor& color, const QString& text, const QString& tip) {
    auto* box = new QLabel(PLegend);
    box->setFixedSize(14, 14);
    box->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid #808080;").arg(color.name()));
    box->setToolTip(tip);
    auto* label = new QLabel(text, PLegend);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    label->setToolTip(tip);
    row->addWidget(box);
    row->addWidget(label);
    row->addSpacing(6);
  };
  swatch(ExportTableModel::MarkColor(CellMark::TakenValue), QString::fromUtf8("Wert"),
         QString::fromUtf8("Dieser Wert wird in die Regelkarte des Eintrags übernommen"));
  swatch(ExportTableModel::MarkColor(CellMark::Taken), QString::fromUtf8("übernommen"),
         QString::fromUtf8("Der Auswahlbegriff trifft zu, Werte der Zeile werden übernommen"));
  swatch(ExportTableModel::MarkColor(CellMark::NoEntry), QString::fromUtf8("ohne Eintrag"),
         QString::fromUtf8("Der Auswahlbegriff trifft zu, aber keine Bedingung der Übernahmeliste"));
  swatch(ExportTableModel::MarkColor(CellMark::PassedOver), QString::fromUtf8("übergangen"),
         QString::fromUtf8("Der Auswahlbegriff trifft nicht zu"));
  swatch(ExportTableModel::MarkColor(CellMark::RefusedCell), QString::fromUtf8("abgewiesen"),
         QString::fromUtf8("Die Übernahme bricht an dieser Zeile ab (Meldung im Tooltip)"));
  swatch(ExportTableModel::FilterColumnColor(), QString::fromUtf8("Filterspalte"),
         QString::fromUtf8("Auswahlbegriff, Datum, Uhrzeit, Bemerkung, Ursprungsdatei oder Bedingung"));
  swatch(ExportTableModel::ValueColumnColor(), QString::fromUtf8("Wertspalte"),
         QString::fromUtf8("Spalte mit Werten der Übernahmeliste"));
  row->addStretch(1);
  // Stays hidden until ShowGridMarks finds marks.
  PLegend->setVisible(false);
}

void TMainForm::ShowGridMarks() {
  // Recomputes the marks before reading them, so the legend, the summary and the grid all follow
  // the current model; Sync then passes them to the grid model.
  ctrl_.UpdateGridMarks();
  const SelectionMarks& marks = ctrl_.GridMarks();
  // The legend and the summary are shown only while there are marks; with no marks the summary
  // text is cleared.
  PLegend->setVisible(!marks.Empty());
  LbMarks->setVisible(!marks.Empty());
  LbMarks->setText(marks.Empty() ? QString() : ToQt(marks.Summary()));
  exportModel_->Sync();
}

void TMainForm::StartExportDrag() {
  auto* mime = new QMimeData;
  // The payload is only the editor model's DragKind as decimal text; what is dragged stays in the
  // editor model.
  mime->setData(QLatin1String(kDragMime), QByteArray::number(ctrl_.Form().DragKind));
  auto* drag = new QDrag(SGCSV);
  drag->setMimeData(mime);
  // exec blocks in its own event loop until the drag ends; only a copy is offered.
  const Qt::DropAction result = drag->exec(Qt::CopyAction);
  // IgnoreAction means no target accepted the drop, so the controller is told the drag was
  // cancelled. This goes through Run, so the window shows the result.
  if (result == Qt::IgnoreAction) Run([this] { ctrl_.DragCancelled(); });
}

// When the controller refuses the target, the drag is cancelled and false is returned, so the
// caller's drop handler can refuse the drop.
bool TMainForm::DropOnTarget(DropTarget target) {
  if (!ctrl_.CanDrop(target)) {
    Run([this] { ctrl_.DragCancelled(); });
    return false;
  }
  // Goes through Run, so the window shows the outcome of the drop.
  Run([this, target] { ctrl_.DropOn(target); });
  return true;
}


void TMainForm::FitExportColumns() {
  // Every column as wide as its header and the rows read, within a cap that keeps a
  // long remark from pushing the other columns out of sight.
  const int cap = std::max(kExportColumnCap, SGCSV->viewport()->width() / 3);
  // The width of "0000" plus 8 is the narrowest a column may get.
  const int least = SGCSV->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 8;
  for (int c = 0; c < exportModel_->columnCount(); ++c) {
    // Sizes the column to its contents, then clamps it. E.g. with least 36 and cap 300, a 40-pixel
    // column stays 40 and a 500-pixel one becomes 300.
    SGCSV->resizeColumnToContents(c);
    SGCSV->setColumnWidth(c, std::clamp(SGCSV->columnWidth(c), least, cap));
  }
}

} // namespace quintrel
