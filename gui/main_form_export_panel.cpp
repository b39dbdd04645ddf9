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
#include "gui/export_table_model.h"
#include "gui/grad_btn.h"
#include "gui/grad_panel.h"
#include "gui/qt_text.h"
#include "gui/main_form_parts.h"

namespace quintrel {

using namespace main_form;

void TMainForm::BuildExportPanel() {
  PCSV = new QWidget(this);
  PCSV->setObjectName(QStringLiteral("PCSV"));
  auto* col = new QVBoxLayout(PCSV);
  col->setContentsMargins(4, 2, 4, 4);
  col->setSpacing(2);
  auto* head = new QHBoxLayout;
  head->setContentsMargins(2, 0, 0, 0);
  LbCsv = new QLabel(QStringLiteral("Export-Datei : "), PCSV);
  LBCsvFile = new QLabel(PCSV);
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
  col->addLayout(head);

  SGCSV = new TExportGridView(PCSV);
  SGCSV->setObjectName(QStringLiteral("SGCSV"));
  exportModel_ = new ExportTableModel(ctrl_.ExportGrid(), SGCSV);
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
  hh->setSectionsClickable(false);
  hh->setHighlightSections(false);
  hh->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  QHeaderView* vh = SGCSV->verticalHeader();
  vh->setSectionResizeMode(QHeaderView::Fixed);
  vh->setDefaultSectionSize(fontMetrics().height() + 6);
  vh->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
  vh->setSectionsClickable(false);
  // The row-number column: 31 pixels, wide enough for "299.".
  vh->setFixedWidth(std::max(31, fontMetrics().horizontalAdvance(QStringLiteral("299.")) + 10));
  col->addWidget(SGCSV, 1);

  connect(SGCSV, &TExportGridView::GridPressed, this, [this](int c, int r, bool* starts) {
    *starts = ctrl_.ExportGridMouseDown(c, r);
  });
  connect(SGCSV, &TExportGridView::DragWanted, this, &TMainForm::StartExportDrag);
  connect(SGCSV, &TExportGridView::PressEnded, this, [this] { ctrl_.DragCancelled(); });
}


void TMainForm::StartExportDrag() {
  auto* mime = new QMimeData;
  mime->setData(QLatin1String(kDragMime), QByteArray::number(ctrl_.Form().DragKind));
  auto* drag = new QDrag(SGCSV);
  drag->setMimeData(mime);
  const Qt::DropAction result = drag->exec(Qt::CopyAction);
  if (result == Qt::IgnoreAction) Run([this] { ctrl_.DragCancelled(); });
}

bool TMainForm::DropOnTarget(DropTarget target) {
  if (!ctrl_.CanDrop(target)) {
    Run([this] { ctrl_.DragCancelled(); });
    return false;
  }
  Run([this, target] { ctrl_.DropOn(target); });
  return true;
}


void TMainForm::FitExportColumns() {
  // Every column as wide as its header and the rows read, within a cap that keeps a
  // long remark from pushing the other columns out of sight.
  const int cap = std::max(kExportColumnCap, SGCSV->viewport()->width() / 3);
  const int least = SGCSV->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 8;
  for (int c = 0; c < exportModel_->columnCount(); ++c) {
    SGCSV->resizeColumnToContents(c);
    SGCSV->setColumnWidth(c, std::clamp(SGCSV->columnWidth(c), least, cap));
  }
}

} // namespace quintrel
