// The main window's filter pages: column assignment and value assignment.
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

void TMainForm::BuildFilterPanel() {
  PFilter = new QWidget(this);
  PFilter->setObjectName(QStringLiteral("PFilter"));
  auto* col = new QVBoxLayout(PFilter);
  col->setContentsMargins(4, 4, 4, 2);
  col->setSpacing(2);

  NBFil = new QTabWidget(PFilter);
  NBFil->setFixedHeight(kNotebookHeight);
  // The pages are switched by the editing commands only, like a notebook without tabs.
  NBFil->tabBar()->hide();
  FilAZo = new QWidget;
  FilAZo->setObjectName(QStringLiteral("FilAZo"));
  FilWZo = new QWidget;
  FilWZo->setObjectName(QStringLiteral("FilWZo"));
  NBFil->addTab(FilAZo, QStringLiteral("Filter"));
  NBFil->addTab(FilWZo, QStringLiteral("Wertzuordnung"));
  BuildPageAZo();
  BuildPageWZo();
  col->addWidget(NBFil);

  auto* strip = new QWidget(PFilter);
  BuildTransferStrip(strip);
  col->addWidget(strip, 1);

  FilAZo->installEventFilter(this);
  FilWZo->installEventFilter(this);
}

void TMainForm::BuildPageAZo() {
  QWidget* pg = FilAZo;
  LFiBez = MakeLabel(QStringLiteral("Filterbezeichnung : "), pg);
  LBSBG = MakeLabel(QStringLiteral("Auswahlbegriff :"), pg);
  LbDFormat = MakeLabel(QStringLiteral("Datumformat : "), pg);
  LbSPC = MakeLabel(QStringLiteral("Trennzeichen"), pg);
  LbSPC2 = MakeLabel(QStringLiteral("Export-Datei : "), pg);
  LbabNr = MakeLabel(QStringLiteral("ab lfd. Nr. : "), pg);
  Lbnpd = MakeLabel(QStringLiteral("Werte pro Tag : "), pg);

  const int x0 = 8 + std::max({LFiBez->width(), LBSBG->width(), LbDFormat->width(), LbSPC2->width()}) + 4;
  const int ys[] = {8, 38, 68, 100};
  LFiBez->move(8, ys[0]);
  LBSBG->move(8, ys[1]);
  LbDFormat->move(8, ys[2]);
  LbSPC->resize(LbSPC->width(), 16);
  LbSPC2->resize(LbSPC2->width(), 16);
  LbSPC->move(8, ys[3] - 6);
  LbSPC2->move(8, ys[3] + 10);

  EFiBez = new QLineEdit(pg);
  EFiBez->setObjectName(QStringLiteral("EFiBez"));
  EFiBez->setGeometry(x0, ys[0], 400, kRowH);
  ESBG = new QLineEdit(pg);
  ESBG->setObjectName(QStringLiteral("ESBG"));
  ESBG->setGeometry(x0, ys[1], 400, kRowH);
  CBxDFormat = MakeList(pg, 190);
  CBxDFormat->setObjectName(QStringLiteral("CBxDFormat"));
  CBxDFormat->move(x0, ys[2]);
  EdSPC = new TSeparatorEdit(pg);
  EdSPC->setObjectName(QStringLiteral("EdSPC"));
  EdSPC->setGeometry(x0, ys[3], 44, kRowH);
  EdSPC->setToolTip(QString::fromUtf8("Tabulator: Tab-Taste (angezeigt als →)"));
  CBxabNr = MakeList(pg, 60);
  CBxabNr->setObjectName(QStringLiteral("CBxabNr"));
  CBxabNr->move(x0 + 300, ys[2]);
  LbabNr->move(x0 + 220, ys[2]);
  CBxnpd = MakeList(pg, 60);
  CBxnpd->setObjectName(QStringLiteral("CBxnpd"));
  CBxnpd->move(x0 + 300, ys[3]);
  Lbnpd->move(x0 + 220, ys[3]);

  // Right-hand panel: the column assignment.
  PRightAZo = new QWidget(pg);
  GBxFil = new QGroupBox(QStringLiteral(" Spaltenzuordnung "), PRightAZo);
  QWidget* g = GBxFil;
  LbSBG2 = MakeLabel(QStringLiteral("Auswahlbegriff : "), g);
  LbDatum = MakeLabel(QStringLiteral("Datum : "), g);
  LbBem = MakeLabel(QStringLiteral("Bemerkung : "), g);
  LbZeit = MakeLabel(QStringLiteral("Zeit : "), g);
  LbOFile = MakeLabel(QStringLiteral("Name Ursprungsdatei in Feld : "), g);
  CBxSBG = MakeList(g, 64);
  CBxSBG->setObjectName(QStringLiteral("CBxSBG"));
  CBxDatum = MakeList(g, 64);
  CBxDatum->setObjectName(QStringLiteral("CBxDatum"));
  CBxBem = MakeList(g, 76);
  CBxBem->setObjectName(QStringLiteral("CBxBem"));
  CBxZeit = MakeList(g, 76);
  CBxZeit->setObjectName(QStringLiteral("CBxZeit"));
  CBxOFS = MakeList(g, 64);
  CBxOFS->setObjectName(QStringLiteral("CBxOFS"));
  CBxOFZ = MakeList(g, 60);
  CBxOFZ->setObjectName(QStringLiteral("CBxOFZ"));

  const int gy[] = {24, 56, 94};
  const int xa = 10 + std::max(LbSBG2->width(), LbDatum->width()) + 2;
  LbSBG2->move(10, gy[0]);
  CBxSBG->move(xa, gy[0]);
  LbDatum->move(10, gy[1]);
  CBxDatum->move(xa, gy[1]);
  const int xbLabel = xa + CBxSBG->width() + 16;
  const int xb = xbLabel + std::max(LbBem->width(), LbZeit->width()) + 2;
  LbBem->move(xbLabel, gy[0]);
  CBxBem->move(xb, gy[0]);
  LbZeit->move(xbLabel, gy[1]);
  CBxZeit->move(xb, gy[1]);
  LbOFile->move(10, gy[2]);
  const int xo = 10 + LbOFile->width() + 2;
  CBxOFS->move(xo, gy[2]);
  CBxOFZ->move(xo + CBxOFS->width() + 6, gy[2]);
  const int groupW = std::max(xb + CBxBem->width(), CBxOFZ->x() + CBxOFZ->width()) + 10;
  GBxFil->setGeometry(0, 0, groupW, 130);
  PRightAZo->resize(groupW + 6, 134);
}

void TMainForm::BuildPageWZo() {
  QWidget* pg = FilWZo;
  GBxWert = new QGroupBox(QStringLiteral(" Wertzuordnung "), pg);
  QWidget* g = GBxWert;
  LbWert = MakeLabel(QStringLiteral("Wert in Spalte : "), g);
  LbArrow = MakeLabel(QStringLiteral("----->"), g);
  LbChartFile = MakeLabel(QStringLiteral("Kontrollkarte : "), g);
  LbChartBez = MakeLabel(QStringLiteral("Kartentitel : "), g);
  LbBed = MakeLabel(QStringLiteral("Zusatzbedingung :"), g);
  {
    QFont f = LbBed->font();
    f.setUnderline(true);
    LbBed->setFont(f);
    LbBed->adjustSize();
    LbBed->resize(LbBed->width() + 2, kRowH);
  }
  LbBedSp = MakeLabel(QStringLiteral("Spalte : "), g);
  LbBedInh = MakeLabel(QStringLiteral("Inhalt :"), g);
  CBxWert = MakeList(g, 64);
  CBxWert->setObjectName(QStringLiteral("CBxWert"));
  CBxBed = MakeList(g, 76);
  CBxBed->setObjectName(QStringLiteral("CBxBed"));
  EChartFile = new QLineEdit(g);
  EChartFile->setObjectName(QStringLiteral("EChartFile"));
  EChartFile->setReadOnly(true);
  EChartBez = new QLineEdit(g);
  EChartBez->setObjectName(QStringLiteral("EChartBez"));
  EChartBez->setReadOnly(true);
  EBed = new QLineEdit(g);
  EBed->setObjectName(QStringLiteral("EBed"));
  for (QLineEdit* e : {EChartFile, EChartBez}) {
    QPalette pal = e->palette();
    pal.setColor(QPalette::Base, QColor(240, 240, 240));
    e->setPalette(pal);
  }

  const int gy[] = {24, 56, 94};
  LbWert->move(10, gy[0]);
  CBxWert->move(10 + LbWert->width() + 2, gy[0]);
  LbArrow->move(CBxWert->x() + CBxWert->width() + 8, gy[0]);
  LbChartFile->move(LbArrow->x() + LbArrow->width() + 8, gy[0]);
  const int chartLeft = LbChartFile->x() + LbChartFile->width() + 2;
  EChartFile->setGeometry(chartLeft, gy[0], 300, kRowH);
  LbChartBez->move(chartLeft - 2 - LbChartBez->width(), gy[1]);
  EChartBez->setGeometry(chartLeft, gy[1], 300, kRowH);
  LbBed->move(10, gy[2]);
  LbBedSp->move(LbBed->x() + LbBed->width() + 14, gy[2]);
  CBxBed->move(LbBedSp->x() + LbBedSp->width() + 2, gy[2]);
  LbBedInh->move(chartLeft - 2 - LbBedInh->width(), gy[2]);
  EBed->setGeometry(chartLeft, gy[2], 240, kRowH);

  auto button = [&](TPGradBtn*& b, const char* name, const QString& caption, const QPixmap& glyph) {
    b = new TPGradBtn(caption, pg);
    b->setObjectName(QLatin1String(name));
    b->setGlyph(glyph);
    b->resize(150, 32);
  };
  QStyle* st = style();
  button(ChartFBtn, "ChartFBtn", QStringLiteral("Kontrollkarte"),
         GlyphFromIcon(st->standardIcon(QStyle::SP_DirOpenIcon)));
  button(BtnEdAbr, "BtnEdAbr", QStringLiteral("Abbrechen"),
         GlyphFromIcon(st->standardIcon(QStyle::SP_DialogCancelButton)));
  button(BtnTake, "BtnTake", QString::fromUtf8("Einfügen"),
         GlyphFromIcon(st->standardIcon(QStyle::SP_DialogApplyButton)));
  connect(ChartFBtn, &QPushButton::clicked, this, [this] { Run([this] { ctrl_.ChooseChartCmd(); }); });
  connect(BtnEdAbr, &QPushButton::clicked, this, [this] { Run([this] { ctrl_.AbortEditCmd(); }); });
  connect(BtnTake, &QPushButton::clicked, this, [this] { Run([this] { ctrl_.TakeEntryCmd(); }); });
}


void TMainForm::FillLists() {
  const EditorModel& f = ctrl_.Form();
  FillCombo(CBxDFormat, f.CBxDFormat);
  FillCombo(CBxabNr, f.CBxabNr);
  FillCombo(CBxnpd, f.CBxnpd);
  FillCombo(CBxSBG, f.CBxSBG);
  FillCombo(CBxDatum, f.CBxDatum);
  FillCombo(CBxZeit, f.CBxZeit);
  FillCombo(CBxBem, f.CBxBem);
  FillCombo(CBxOFS, f.CBxOFS);
  FillCombo(CBxOFZ, f.CBxOFZ);
  FillCombo(CBxWert, f.CBxWert);
  FillCombo(CBxBed, f.CBxBed);
}

void TMainForm::BindEditor() {
  EditorModel& f = ctrl_.Form();
  connect(EFiBez, &QLineEdit::textEdited, this, [this, &f](const QString& t) { f.EFiBez = FromQt(t); });
  // Capitals as typed.
  auto upper = [this](QLineEdit* edit, std::string& field) {
    connect(edit, &QLineEdit::textEdited, this, [edit, &field](const QString& t) {
      field = UpperText(FromQt(t));
      const QString shown = ToQt(field);
      if (shown != t) {
        const int pos = edit->cursorPosition();
        edit->setText(shown);
        edit->setCursorPosition(pos);
      }
    });
  };
  upper(ESBG, f.ESBG);
  upper(EBed, f.EBed);
  connect(EdSPC, &QLineEdit::textEdited, this, [&f](const QString& t) { f.EdSPC = TSeparatorEdit::FromShown(t); });

  auto list = [this](QComboBox* box, ComboList& model, void (MainController::*changed)()) {
    connect(box, &QComboBox::activated, this, [this, &model, changed](int i) {
      if (showing_) return;
      model.index = i;
      if (changed) Run([this, changed] { (ctrl_.*changed)(); });
    });
  };
  list(CBxDFormat, f.CBxDFormat, &MainController::DateFormatChangedCmd);
  list(CBxDatum, f.CBxDatum, &MainController::DateColumnChangedCmd);
  list(CBxZeit, f.CBxZeit, &MainController::TimeColumnChangedCmd);
  list(CBxabNr, f.CBxabNr, nullptr);
  list(CBxnpd, f.CBxnpd, nullptr);
  list(CBxSBG, f.CBxSBG, nullptr);
  list(CBxBem, f.CBxBem, nullptr);
  list(CBxOFS, f.CBxOFS, nullptr);
  list(CBxOFZ, f.CBxOFZ, nullptr);
  list(CBxWert, f.CBxWert, nullptr);
  list(CBxBed, f.CBxBed, nullptr);
}

void TMainForm::BindDropTargets() {
  const std::pair<DropTarget, QWidget*> targets[] = {
      {dropSBG, CBxSBG},   {dropDatum, CBxDatum}, {dropZeit, CBxZeit}, {dropBem, CBxBem},
      {dropWert, CBxWert}, {dropBed, CBxBed},     {dropESBG, ESBG},    {dropEBed, EBed}};
  for (const auto& [t, w] : targets) {
    w->setAcceptDrops(true);
    w->setProperty(kDropTargetProperty, static_cast<int>(t));
    w->installEventFilter(this);
  }
}

QWidget* TMainForm::DropWidget(DropTarget target) const {
  switch (target) {
  case dropSBG: return CBxSBG;
  case dropDatum: return CBxDatum;
  case dropZeit: return CBxZeit;
  case dropBem: return CBxBem;
  case dropWert: return CBxWert;
  case dropBed: return CBxBed;
  case dropESBG: return ESBG;
  case dropEBed: return EBed;
  }
  return nullptr;
}


} // namespace quintrel
