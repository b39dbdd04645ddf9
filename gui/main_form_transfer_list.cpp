// The main window's transfer list and its buttons.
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

// A column of the header row, with the list title left and the user label pushed right, over the
// table with its button grid on the right; the table takes the spare width.
void TMainForm::BuildTransferStrip(QWidget* strip) {
  auto* col = new QVBoxLayout(strip);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(2);

  auto* head = new QHBoxLayout;
  head->setContentsMargins(2, 0, 0, 0);
  LbUList = new QLabel(QString::fromUtf8("Übertragungsliste :"), strip);
  {
    QFont f = LbUList->font();
    f.setBold(true);
    LbUList->setFont(f);
    QPalette pal = LbUList->palette();
    pal.setColor(QPalette::WindowText, Qt::red);
    LbUList->setPalette(pal);
  }
  LbUser = new QLabel(strip);
  LbUser->setObjectName(QStringLiteral("LbUser"));
  LbUser->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  LbUser->setMinimumWidth(260);
  LbUser->setFixedHeight(22);
  head->addWidget(LbUList);
  head->addStretch(1);
  head->addWidget(LbUser);
  col->addLayout(head);

  auto* body = new QHBoxLayout;
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(4);
  FSG = new QTableView(strip);
  FSG->setObjectName(QStringLiteral("FSG"));
  // The model works on the controller's form grid directly and is owned by the view, so it goes
  // with it.
  fsgModel_ = new StringGridModel(ctrl_.Form().FSG, FSG);
  FSG->setModel(fsgModel_);
  FSG->setSelectionBehavior(QAbstractItemView::SelectRows);
  FSG->setSelectionMode(QAbstractItemView::SingleSelection);
  FSG->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Long chart paths keep their start and their file name.
  FSG->setTextElideMode(Qt::ElideMiddle);
  FSG->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FSG->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  FSG->verticalHeader()->hide();
  FSG->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Fixed rows of font height plus 6 pixels, e.g. 13 + 6 = 19 pixels.
  FSG->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  FSG->horizontalHeader()->setSectionsClickable(false);
  FSG->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  FSG->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  FSG->setWordWrap(false);
  // Number, value and condition columns keep 30, 49 and 170 pixels; with the horizontal scroll bar
  // off, anything wider is elided rather than scrolled.
  FSG->setColumnWidth(fsgNumber, 30);
  FSG->setColumnWidth(fsgValue, 49);
  FSG->setColumnWidth(fsgCondition, 170);
  // The chart column takes the rest of the width.
  FSG->horizontalHeader()->setStretchLastSection(true);
  body->addWidget(FSG, 1);

  auto* buttons = new QGridLayout;
  buttons->setSpacing(3);
  QStyle* st = style();
  auto button = [&](TPGradBtn*& b, const char* name, const QPixmap& glyph, int r, int c) {
    b = new TPGradBtn(strip);
    b->setObjectName(QLatin1String(name));
    b->setGlyph(glyph);
    // The four buttons sit in a 2 by 2 grid, each 34 by 32 pixels.
    b->setFixedSize(34, 32);
    buttons->addWidget(b, r, c);
  };
  button(BtnUp, "BtnUp", GlyphFromIcon(st->standardIcon(QStyle::SP_ArrowUp)), 0, 0);
  button(BtnEdit, "BtnEdit", PencilGlyph(), 0, 1);
  button(BtnDown, "BtnDown", GlyphFromIcon(st->standardIcon(QStyle::SP_ArrowDown)), 1, 0);
  button(BtnDel, "BtnDel", GlyphFromIcon(st->standardIcon(QStyle::SP_TrashIcon)), 1, 1);
  // The empty third row takes the spare height, keeping the buttons at the top.
  buttons->setRowStretch(2, 1);
  body->addLayout(buttons);
  col->addLayout(body, 1);

  connect(BtnUp, &QPushButton::clicked, this, [this] { Run([this] { ctrl_.MoveEntryUpCmd(); }); });
  connect(BtnDown, &QPushButton::clicked, this, [this] { Run([this] { ctrl_.MoveEntryDownCmd(); }); });
  connect(BtnEdit, &QPushButton::clicked, this, [this] { Run([this] { ctrl_.EditEntryCmd(); }); });
  connect(BtnDel, &QPushButton::clicked, this, [this] { Run([this] { ctrl_.DeleteEntryCmd(); }); });
  // Moving the current row writes it into the model at once, so the buttons act on the row the
  // user sees.
  connect(FSG->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { FsgRowChosen(); });
  connect(FSG, &QAbstractItemView::doubleClicked, this, [this] {
    // The double-clicked row is taken first, so the edit command acts on it.
    FsgRowChosen();
    Run([this] { ctrl_.EditEntryCmd(); });
  });
}


void TMainForm::FsgRowChosen() {
  // Skipped while showing_ is set, so selection changes made during that time are not written back
  // into the model.
  if (showing_) return;
  const QModelIndex cur = FSG->currentIndex();
  // The model counts rows from 1: view row 0 becomes FSG.row 1. With no current index the row
  // stays as it was.
  if (cur.isValid()) ctrl_.Form().FSG.row = cur.row() + 1;
}


} // namespace quintrel
