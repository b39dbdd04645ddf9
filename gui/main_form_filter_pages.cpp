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
#include "gui/elided_widgets.h"
#include "gui/main_form_parts.h"

namespace quintrel {

using namespace main_form;

// Stacks the tabless notebook with the filter and value-assignment pages above the transfer strip.
void TMainForm::BuildFilterPanel() {
  PFilter = new QWidget(this);
  PFilter->setObjectName(QStringLiteral("PFilter"));
  auto* col = new QVBoxLayout(PFilter);
  col->setContentsMargins(4, 4, 4, 2);
  col->setSpacing(2);

  NBFil = new QTabWidget(PFilter);
  // The pages are switched by the editing commands only, like a notebook without tabs.
  NBFil->tabBar()->hide();
  // The pages are created without a parent; addTab puts them into the notebook.
  FilAZo = new QWidget;
  FilAZo->setObjectName(QStringLiteral("FilAZo"));
  FilWZo = new QWidget;
  FilWZo->setObjectName(QStringLiteral("FilWZo"));
  NBFil->addTab(FilAZo, QStringLiteral("Filter"));
  NBFil->addTab(FilWZo, QStringLiteral("Wertzuordnung"));
  // The page builders use FilAZo and FilWZo as parents, so both pages must exist before these
  // calls.
  BuildPageAZo();
  BuildPageWZo();
  // As high as the taller page needs, never squeezed.
  NBFil->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  NBFil->setMinimumHeight(kNotebookHeight);
  col->addWidget(NBFil);

  auto* strip = new QWidget(PFilter);
  BuildTransferStrip(strip);
  // The strip has stretch 1 while the notebook's height is fixed, so all extra height goes to the
  // strip.
  col->addWidget(strip, 1);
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

  EFiBez = new TElidedLineEdit(pg);
  EFiBez->setObjectName(QStringLiteral("EFiBez"));
  ESBG = new QLineEdit(pg);
  ESBG->setObjectName(QStringLiteral("ESBG"));
  CBxDFormat = MakeList(pg, 150);
  CBxDFormat->setObjectName(QStringLiteral("CBxDFormat"));
  EdSPC = new TSeparatorEdit(pg);
  EdSPC->setObjectName(QStringLiteral("EdSPC"));
  EdSPC->setFixedWidth(44);
  EdSPC->setToolTip(QString::fromUtf8("Tabulator: Tab-Taste (angezeigt als →)"));
  CBxabNr = MakeList(pg, 60);
  CBxabNr->setObjectName(QStringLiteral("CBxabNr"));
  CBxnpd = MakeList(pg, 60);
  CBxnpd->setObjectName(QStringLiteral("CBxnpd"));
  // The title and the selection term each get at least 120 pixels.
  for (QLineEdit* e : {EFiBez, ESBG}) e->setMinimumWidth(120);

  // The separator's label is two lines beside its field.
  auto* spcLabel = new QVBoxLayout;
  spcLabel->setSpacing(0);
  spcLabel->addWidget(LbSPC);
  spcLabel->addWidget(LbSPC2);
  // Clears any minimum height on the two label lines, so together they fit into the separator
  // field's grid row.
  for (QLabel* l : {LbSPC, LbSPC2}) l->setMinimumHeight(0);

  // Left: title, selection term and the reading settings; the lists "ab lfd. Nr."
  // and "Werte pro Tag" stand right-aligned under the fields.
  auto* left = new QGridLayout;
  left->setContentsMargins(0, 0, 0, 0);
  left->setHorizontalSpacing(6);
  left->setVerticalSpacing(4);
  left->addWidget(LFiBez, 0, 0);
  left->addWidget(EFiBez, 0, 1, 1, 4);
  left->addWidget(LBSBG, 1, 0);
  left->addWidget(ESBG, 1, 1, 1, 4);
  left->addWidget(LbDFormat, 2, 0);
  left->addWidget(CBxDFormat, 2, 1, 1, 3, Qt::AlignLeft);
  left->addLayout(spcLabel, 3, 0);
  left->addWidget(EdSPC, 3, 1, Qt::AlignLeft);
  left->addWidget(LbabNr, 3, 3, Qt::AlignRight);
  left->addWidget(CBxabNr, 3, 4);
  left->addWidget(Lbnpd, 4, 3, Qt::AlignRight);
  left->addWidget(CBxnpd, 4, 4);
  // Column 2 is empty in rows 3 and 4 and takes all spare width. This pushes columns 3 and 4,
  // holding both lists and their labels, to the right edge under the spanning fields.
  left->setColumnStretch(2, 1);
  // Row 5 holds nothing; its stretch keeps the rows at the top of the page.
  left->setRowStretch(5, 1);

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

  // Selection term and date sit in columns 0–1, remark and time in columns 3–4. Column 2 stays
  // empty as a gap of at least 12 pixels.
  auto* cols = new QGridLayout(GBxFil);
  cols->setContentsMargins(8, 6, 8, 6);
  cols->setHorizontalSpacing(4);
  cols->setVerticalSpacing(6);
  cols->addWidget(LbSBG2, 0, 0);
  cols->addWidget(CBxSBG, 0, 1);
  cols->addWidget(LbBem, 0, 3);
  cols->addWidget(CBxBem, 0, 4);
  cols->addWidget(LbDatum, 1, 0);
  cols->addWidget(CBxDatum, 1, 1);
  cols->addWidget(LbZeit, 1, 3);
  cols->addWidget(CBxZeit, 1, 4);
  cols->setColumnMinimumWidth(2, 12);
  auto* origin = new QHBoxLayout;
  origin->setSpacing(6);
  origin->addWidget(LbOFile);
  origin->addWidget(CBxOFS);
  origin->addWidget(CBxOFZ);
  origin->addStretch(1);
  // The origin-file label and its two lists share one row spanning all five columns.
  cols->addLayout(origin, 2, 0, 1, 5);
  auto* right = new QVBoxLayout(PRightAZo);
  right->setContentsMargins(0, 0, 0, 0);
  right->addWidget(GBxFil);
  // The stretch keeps the group box at the top of the right-hand panel.
  right->addStretch(1);

  auto* page = new QHBoxLayout(pg);
  page->setContentsMargins(6, 6, 6, 4);
  page->setSpacing(12);
  page->addLayout(left, 1);
  // The left grid takes the spare width, while the right-hand panel keeps its own size at the top.
  page->addWidget(PRightAZo, 0, Qt::AlignTop);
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
  }
  LbBedSp = MakeLabel(QStringLiteral("Spalte : "), g);
  LbBedInh = MakeLabel(QStringLiteral("Inhalt :"), g);
  CBxWert = MakeList(g, 64);
  CBxWert->setObjectName(QStringLiteral("CBxWert"));
  CBxBed = MakeList(g, 76);
  CBxBed->setObjectName(QStringLiteral("CBxBed"));
  EChartFile = new TElidedLineEdit(g);
  EChartFile->setObjectName(QStringLiteral("EChartFile"));
  // The chart file and title fields are read-only; the loop below gives both a light grey base and
  // a minimum width of 140.
  EChartFile->setReadOnly(true);
  EChartBez = new TElidedLineEdit(g);
  EChartBez->setObjectName(QStringLiteral("EChartBez"));
  EChartBez->setReadOnly(true);
  EBed = new QLineEdit(g);
  EBed->setObjectName(QStringLiteral("EBed"));
  EBed->setMaximumWidth(240);
  for (QLineEdit* e : {EChartFile, EChartBez}) {
    QPalette pal = e->palette();
    pal.setColor(QPalette::Base, QColor(240, 240, 240));
    e->setPalette(pal);
    e->setMinimumWidth(140);
  }
  EBed->setMinimumWidth(60);

  // Columns: the value column and the condition's column on the left, the chart
  // fields on the right with their labels right-aligned before them.
  auto* grid = new QGridLayout(GBxWert);
  grid->setContentsMargins(8, 6, 8, 6);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(8);
  grid->addWidget(LbWert, 0, 0);
  grid->addWidget(CBxWert, 0, 1, 1, 2, Qt::AlignLeft);
  grid->addWidget(LbArrow, 0, 3);
  grid->addWidget(LbChartFile, 0, 4, Qt::AlignRight);
  grid->addWidget(EChartFile, 0, 5);
  grid->addWidget(LbChartBez, 1, 4, Qt::AlignRight);
  grid->addWidget(EChartBez, 1, 5);
  grid->addWidget(LbBed, 2, 0);
  grid->addWidget(LbBedSp, 2, 1);
  grid->addWidget(CBxBed, 2, 2);
  grid->addWidget(LbBedInh, 2, 4, Qt::AlignRight);
  grid->addWidget(EBed, 2, 5, Qt::AlignLeft);
  // Column 5 (chart fields and condition content) takes the spare width; the empty row 3 keeps the
  // rows at the top.
  grid->setColumnStretch(5, 1);
  grid->setRowStretch(3, 1);

  // Writes through the reference, so the member pointer is set. The fixed 150 × 32 size makes the
  // three buttons stack evenly.
  auto button = [&](TPGradBtn*& b, const char* name, const QString& caption, const QPixmap& glyph) {
    b = new TPGradBtn(caption, pg);
    b->setObjectName(QLatin1String(name));
    b->setGlyph(glyph);
    b->setFixedSize(150, 32);
  };
  // The glyphs come from the current style's standard icons.
  QStyle* st = style();
  button(ChartFBtn, "ChartFBtn", QStringLiteral("Kontrollkarte"),
         GlyphFromIcon(st->standardIcon(QStyle::SP_DirOpenIcon)));
  button(BtnEdAbr, "BtnEdAbr", QStringLiteral("Abbrechen"),
         GlyphFromIcon(st->standardIcon(QStyle::SP_DialogCancelButton)));
  button(BtnTake, "BtnTake", QString::fromUtf8("Einfügen"),
         GlyphFromIcon(st->standardIcon(QStyle::SP_DialogApplyButton)));
  // Each button runs its controller command through Run, so the window is shown again after every
  // command.
  connect(ChartFBtn, &QPushButton::clicked, this, [this] { Run([this] { ctrl_.ChooseChartCmd(); }); });
  connect(BtnEdAbr, &QPushButton::clicked, this, [this] { Run([this] { ctrl_.AbortEditCmd(); }); });
  connect(BtnTake, &QPushButton::clicked, this, [this] { Run([this] { ctrl_.TakeEntryCmd(); }); });

  auto* buttons = new QVBoxLayout;
  buttons->setSpacing(10);
  buttons->addWidget(ChartFBtn);
  buttons->addWidget(BtnEdAbr);
  buttons->addWidget(BtnTake);
  // The stretch keeps the buttons at the top of their column.
  buttons->addStretch(1);
  auto* page = new QHBoxLayout(pg);
  page->setContentsMargins(2, 0, 6, 4);
  page->setSpacing(8);
  page->addWidget(GBxWert, 1);
  page->addLayout(buttons);
}

// Hands each of the editor model's eleven ComboLists to FillCombo for its combo box.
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

// The lambdas keep references into ctrl_.Form(). These stay valid because ctrl_ is a member of the
// window and every connection here is bound to this.
void TMainForm::BindEditor() {
  EditorModel& f = ctrl_.Form();
  // The title is stored exactly as typed.
  connect(EFiBez, &QLineEdit::textEdited, this, [this, &f](const QString& t) { f.EFiBez = FromQt(t); });
  // Capitals as typed.
  auto upper = [this](QLineEdit* edit, std::string& field) {
    // textEdited fires only for user edits, not for the setText below, so rewriting the field does
    // not call this again.
    connect(edit, &QLineEdit::textEdited, this, [edit, &field](const QString& t) {
      // E.g. typing "abc" stores "ABC", and the field is rewritten to "ABC".
      field = UpperText(FromQt(t));
      const QString shown = ToQt(field);
      // The field is rewritten only when the case changed, and the cursor is put back because
      // setText would move it to the end.
      if (shown != t) {
        const int pos = edit->cursorPosition();
        edit->setText(shown);
        edit->setCursorPosition(pos);
      }
    });
  };
  upper(ESBG, f.ESBG);
  upper(EBed, f.EBed);
  // The separator is stored with each arrow turned back into a tab.
  connect(EdSPC, &QLineEdit::textEdited, this, [&f](const QString& t) { f.EdSPC = TSeparatorEdit::FromShown(t); });
  // The grid shows at once what the changed term or separator takes.
  connect(ESBG, &QLineEdit::textEdited, this, [this] { ShowGridMarks(); });
  connect(EdSPC, &QLineEdit::textEdited, this, [this] { ShowGridMarks(); });

  // A choice stores the list's index in its ComboList. If a controller command is given, it then
  // runs through Run; a null command only stores the index.
  auto list = [this](QComboBox* box, ComboList& model, void (MainController::*changed)()) {
    connect(box, &QComboBox::activated, this, [this, &model, changed](int i) {
      // While ShowModel is filling the controls, a choice is neither stored nor run.
      if (showing_) return;
      model.index = i;
      if (changed) Run([this, changed] { (ctrl_.*changed)(); });
    });
  };
  // Only the date format, date column and time column run a command when changed; the other lists
  // only store their index.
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

// Each of the eight widgets accepts drops, is tagged with its DropTarget, and is filtered by the
// window, so the window's eventFilter sees its events.
void TMainForm::BindDropTargets() {
  const std::pair<DropTarget, QWidget*> targets[] = {
      {dropSBG, CBxSBG},   {dropDatum, CBxDatum}, {dropZeit, CBxZeit}, {dropBem, CBxBem},
      {dropWert, CBxWert}, {dropBed, CBxBed},     {dropESBG, ESBG},    {dropEBed, EBed}};
  for (const auto& [t, w] : targets) {
    w->setAcceptDrops(true);
    // The DropTarget is stored as an int property on the widget.
    w->setProperty(kDropTargetProperty, static_cast<int>(t));
    w->installEventFilter(this);
  }
}

// Must name the same widget for each target as the table in BindDropTargets.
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
  // Reached only for a value outside the eight listed targets.
  return nullptr;
}


} // namespace quintrel
