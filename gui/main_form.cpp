#include "gui/main_form.h"

#include "gui/chart_window.h"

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
#include "gui/qt_run_views.h"
#include "gui/qt_text.h"
#include "gui/run_dialog_frame.h"

namespace quintrel {

namespace {

const char* const kDragMime = kExportDragMime;
const char* const kDropTargetProperty = "quintrelDropTarget";
const QChar kTabGlyph(0x2192);  // "→"
constexpr int kRowH = 24;       // height of edits and lists
constexpr int kNotebookHeight = 143;
constexpr int kToolbarHeight = 41;
const QColor kGlyphBack(236, 236, 236);

// A glyph for the gradient buttons: the picture on a plain background whose colour
// (the bottom-left pixel) the button treats as transparent.
QPixmap GlyphFromIcon(const QIcon& icon, int size = 22) {
  QPixmap pm(size, size);
  pm.fill(kGlyphBack);
  QPainter p(&pm);
  icon.paint(&p, QRect(1, 1, size - 2, size - 2));
  return pm;
}

template <typename Paint>
QPixmap PaintedGlyph(Paint paint, int size = 22) {
  QPixmap pm(size, size);
  pm.fill(kGlyphBack);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  paint(p);
  return pm;
}

QPixmap PrinterGlyph() {
  return PaintedGlyph([](QPainter& p) {
    p.setPen(QColor(40, 40, 40));
    p.setBrush(Qt::white);
    p.drawRect(6, 2, 10, 7);
    p.setBrush(QColor(70, 90, 160));
    p.drawRoundedRect(2, 8, 18, 8, 2, 2);
    p.setBrush(Qt::white);
    p.drawRect(6, 13, 10, 7);
    p.setPen(QColor(60, 200, 60));
    p.drawPoint(17, 10);
  });
}

QPixmap TableGlyph() {
  return PaintedGlyph([](QPainter& p) {
    p.setPen(QColor(30, 90, 30));
    p.setBrush(Qt::white);
    p.drawRect(2, 3, 18, 16);
    p.fillRect(3, 4, 17, 4, QColor(120, 190, 120));
    for (int x : {8, 14}) p.drawLine(x, 3, x, 19);
    for (int y : {8, 12, 16}) p.drawLine(2, y, 20, y);
  });
}

QPixmap ExportGlyph() {
  return PaintedGlyph([](QPainter& p) {
    p.setPen(QPen(QColor(200, 30, 30), 1));
    p.drawLine(9, 4, 20, 4);
    p.drawLine(9, 18, 20, 18);
    p.setPen(QPen(QColor(0, 120, 0), 1));
    p.drawLine(9, 11, 20, 11);
    p.setPen(QPen(QColor(0, 0, 160), 2));
    p.drawPolyline(QPolygon({QPoint(10, 12), QPoint(13, 7), QPoint(16, 14), QPoint(19, 9)}));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 128));
    p.drawPolygon(QPolygon({QPoint(1, 8), QPoint(5, 8), QPoint(5, 5), QPoint(9, 11), QPoint(5, 17),
                            QPoint(5, 14), QPoint(1, 14)}));
  });
}

QPixmap HelpGlyph() {
  return PaintedGlyph([](QPainter& p) {
    p.setPen(QPen(QColor(0, 0, 128), 1.5));
    p.setBrush(QColor(204, 224, 247));
    p.drawEllipse(QRectF(1.5, 1.5, 19, 19));
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    f.setPixelSize(15);
    p.setFont(f);
    p.drawText(QRect(1, 1, 20, 20), Qt::AlignCenter, QStringLiteral("?"));
  });
}

QPixmap PencilGlyph() {
  return PaintedGlyph([](QPainter& p) {
    p.setPen(QColor(60, 40, 0));
    p.setBrush(QColor(240, 190, 60));
    p.drawPolygon(QPolygon({QPoint(15, 2), QPoint(20, 7), QPoint(8, 19), QPoint(3, 14)}));
    p.setBrush(QColor(60, 40, 0));
    p.drawPolygon(QPolygon({QPoint(3, 14), QPoint(8, 19), QPoint(2, 20)}));
  });
}

QLabel* MakeLabel(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->adjustSize();
  l->resize(l->width() + 2, kRowH);
  l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  return l;
}

QComboBox* MakeList(QWidget* parent, int width) {
  auto* c = new QComboBox(parent);
  c->setEditable(false);
  c->resize(width, kRowH);
  c->setMaxVisibleItems(20);
  return c;
}

// The short hint of a "short|long" hint text.
QString ShortHint(const std::string& hint) {
  const std::size_t bar = hint.find('|');
  return ToQt(hint.substr(0, bar));
}

QString LongHint(const std::string& hint) {
  const std::size_t bar = hint.find('|');
  return bar == std::string::npos ? ToQt(hint) : ToQt(hint.substr(bar + 1));
}

void FillCombo(QComboBox* box, const ComboList& list) {
  if (box->count() == list.Count()) return;
  QStringList items;
  items.reserve(list.Count());
  for (const std::string& s : list.items) items << ToQt(s);
  box->clear();
  box->addItems(items);
  for (int i = 0; i < static_cast<int>(list.hints.size()) && i < box->count(); ++i)
    if (!list.hints[i].empty()) box->setItemData(i, ToQt(list.hints[i]), Qt::ToolTipRole);
}

void ShowCombo(QComboBox* box, const ComboList& list) {
  FillCombo(box, list);
  if (box->currentIndex() != list.index) box->setCurrentIndex(list.index);
}

void ShowText(QLineEdit* edit, const QString& text) {
  if (edit->text() != text) edit->setText(text);
}

} // namespace

// ----- TSeparatorEdit

TSeparatorEdit::TSeparatorEdit(QWidget* parent) : QLineEdit(parent) {}

QString TSeparatorEdit::Shown(const std::string& modelText) {
  QString shown = ToQt(modelText);
  shown.replace(QLatin1Char('\t'), kTabGlyph);
  return shown;
}

std::string TSeparatorEdit::FromShown(const QString& shown) {
  QString text = shown;
  text.replace(kTabGlyph, QLatin1Char('\t'));
  return FromQt(text);
}

bool TSeparatorEdit::event(QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* ke = static_cast<QKeyEvent*>(event);
    if (ke->key() == Qt::Key_Tab && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
        !isReadOnly()) {
      insert(QString(kTabGlyph));
      emit textEdited(text());
      return true;
    }
  }
  return QLineEdit::event(event);
}

// ----- TExportGridView

TExportGridView::TExportGridView(QWidget* parent) : QTableView(parent) {
  horizontalHeader()->viewport()->installEventFilter(this);
}

bool TExportGridView::Press(int col, int row, QPoint pos) {
  bool starts = false;
  emit GridPressed(col, row, &starts);
  pending_ = starts;
  pressPos_ = pos;
  return starts;
}

bool TExportGridView::Move(QPoint pos) {
  if (!pending_) return false;
  if ((pos - pressPos_).manhattanLength() < kDragThreshold) return true;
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
      if (x - left < 5 || right - x < 5) break;
      Press(section + 1, 0, me->position().toPoint());
      break;
    }
    case QEvent::MouseMove: {
      auto* me = static_cast<QMouseEvent*>(event);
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
  QTableView::mousePressEvent(event);
  if (event->button() != Qt::LeftButton) return;
  const QModelIndex index = indexAt(event->position().toPoint());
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
  if (pending_) {
    pending_ = false;
    emit PressEnded();
  }
  QTableView::mouseReleaseEvent(event);
}

// ----- TMainForm

TMainForm::TMainForm(const MainFormOptions& options, QWidget* parent)
    : QMainWindow(parent),
      logView_([this] { return ctrl_.Values().PrnManager.get(); }, this),
      ctrl_(this, &logView_),
      canvas_(options.canvas) {
  setObjectName(QStringLiteral("MainForm"));
  auto* central = new QWidget(this);
  auto* col = new QVBoxLayout(central);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  setCentralWidget(central);

  BuildToolbar();
  BuildFilterPanel();
  BuildExportPanel();
  col->addWidget(PTools);
  col->addWidget(PFilter);
  col->addWidget(PCSV, 1);
  BuildMenus();
  new QtRunViews(this);
  FillLists();
  BindEditor();
  BindDropTargets();

  startOk_ = ctrl_.Create(options.name, options.start);
  if (startOk_ && canvas_ && ctrl_.Values().PrnManager) ctrl_.Values().PrnManager->SetCanvas(canvas_);
  qApp->installEventFilter(this);
  ShowModel();
}

TMainForm::~TMainForm() {
  // Tearing the window down is no closing by the user: no questions any more.
  ended_ = true;
  qApp->removeEventFilter(this);
  // The controls go while the controller they show is still there: their last
  // signals (selection, models going) must not reach a controller already gone.
  delete centralWidget();
  delete menuBar();
  if (ctrl_.Values().PrnManager) ctrl_.Values().PrnManager->SetCanvas(nullptr);
}

QAction* TMainForm::Action(MainControl c) const {
  if (auto* a = qobject_cast<QAction*>(controls_[c])) return a;
  if (auto* m = qobject_cast<QMenu*>(controls_[c])) return m->menuAction();
  return nullptr;
}

// --- Building the window

void TMainForm::BuildToolbar() {
  PTools = new TPGradPanel(this);
  PTools->setColor(QColor(204, 224, 247));
  PTools->setFixedHeight(kToolbarHeight);
  auto* row = new QHBoxLayout(PTools);
  row->setContentsMargins(6, 3, 6, 3);
  row->setSpacing(3);
  QStyle* st = style();
  auto button = [&](TPGradBtn*& b, const char* name, const QPixmap& glyph) {
    b = new TPGradBtn(PTools);
    b->setObjectName(QLatin1String(name));
    b->setGlyph(glyph);
    b->setFixedSize(35, 35);
    row->addWidget(b);
  };
  auto gap = [&] { row->addSpacing(14); };
  button(FilNewBtn, "FilNewBtn", GlyphFromIcon(st->standardIcon(QStyle::SP_FileIcon)));
  button(FilOpenBtn, "FilOpenBtn", GlyphFromIcon(st->standardIcon(QStyle::SP_DialogOpenButton)));
  button(FilSavBtn, "FilSavBtn", GlyphFromIcon(st->standardIcon(QStyle::SP_DialogSaveButton)));
  button(FilPrBtn, "FilPrBtn", PrinterGlyph());
  gap();
  button(CSVBtn, "CSVBtn", TableGlyph());
  gap();
  button(ExpBtn, "ExpBtn", ExportGlyph());
  TPGradBtn* prevBtn = nullptr;
  button(prevBtn, "PrevBtn", PreviewGlyph());
  prevBtn->setToolTip(QString::fromUtf8("Vorschau der Übernahme"));
  connect(prevBtn, &QPushButton::clicked, this, [this] { Run([this] { ctrl_.PreviewCmd(); }); });
  row->addStretch(1);
  button(HlpBtn, "HlpBtn", HelpGlyph());
  button(ExitBtn, "ExitBtn", GlyphFromIcon(st->standardIcon(QStyle::SP_DialogCloseButton)));

  connect(FilNewBtn, &QPushButton::clicked, this, [this] { Run([this] { ctrl_.NewFilterCmd(); }); });
  connect(FilOpenBtn, &QPushButton::clicked, this, [this] { Run([this] { ctrl_.OpenFilterCmd(); }); });
  connect(FilSavBtn, &QPushButton::clicked, this, [this] { Run([this] { ctrl_.SaveFilterCmd(); }); });
  connect(FilPrBtn, &QPushButton::clicked, this, [this] { Run([this] { ctrl_.PrintFilterCmd(); }); });
  connect(CSVBtn, &QPushButton::clicked, this, [this] { Run([this] { ctrl_.OpenExportFileCmd(); }); });
  connect(ExpBtn, &QPushButton::clicked, this, [this] { Run([this] { ctrl_.ExportCmd(); }); });
  connect(HlpBtn, &QPushButton::clicked, this, [this] { Run([this] { ctrl_.HelpButtonCmd(); }); });
  connect(ExitBtn, &QPushButton::clicked, this, [this] { close(); });
}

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
  fsgModel_ = new StringGridModel(ctrl_.Form().FSG, FSG);
  FSG->setModel(fsgModel_);
  FSG->setSelectionBehavior(QAbstractItemView::SelectRows);
  FSG->setSelectionMode(QAbstractItemView::SingleSelection);
  FSG->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FSG->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FSG->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  FSG->verticalHeader()->hide();
  FSG->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  FSG->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  FSG->horizontalHeader()->setSectionsClickable(false);
  FSG->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  FSG->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  FSG->setWordWrap(false);
  FSG->setColumnWidth(fsgNumber, 30);
  FSG->setColumnWidth(fsgValue, 49);
  FSG->setColumnWidth(fsgCondition, 170);
  FSG->setColumnWidth(fsgChart, 302);
  FSG->installEventFilter(this);
  body->addWidget(FSG, 1);

  auto* buttons = new QGridLayout;
  buttons->setSpacing(3);
  QStyle* st = style();
  auto button = [&](TPGradBtn*& b, const char* name, const QPixmap& glyph, int r, int c) {
    b = new TPGradBtn(strip);
    b->setObjectName(QLatin1String(name));
    b->setGlyph(glyph);
    b->setFixedSize(34, 32);
    buttons->addWidget(b, r, c);
  };
  button(BtnUp, "BtnUp", GlyphFromIcon(st->standardIcon(QStyle::SP_ArrowUp)), 0, 0);
  button(BtnEdit, "BtnEdit", PencilGlyph(), 0, 1);
  button(BtnDown, "BtnDown", GlyphFromIcon(st->standardIcon(QStyle::SP_ArrowDown)), 1, 0);
  button(BtnDel, "BtnDel", GlyphFromIcon(st->standardIcon(QStyle::SP_TrashIcon)), 1, 1);
  buttons->setRowStretch(2, 1);
  body->addLayout(buttons);
  col->addLayout(body, 1);

  connect(BtnUp, &QPushButton::clicked, this, [this] { Run([this] { ctrl_.MoveEntryUpCmd(); }); });
  connect(BtnDown, &QPushButton::clicked, this, [this] { Run([this] { ctrl_.MoveEntryDownCmd(); }); });
  connect(BtnEdit, &QPushButton::clicked, this, [this] { Run([this] { ctrl_.EditEntryCmd(); }); });
  connect(BtnDel, &QPushButton::clicked, this, [this] { Run([this] { ctrl_.DeleteEntryCmd(); }); });
  connect(FSG->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { FsgRowChosen(); });
  connect(FSG, &QAbstractItemView::doubleClicked, this, [this] {
    FsgRowChosen();
    Run([this] { ctrl_.EditEntryCmd(); });
  });
}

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

void TMainForm::BuildMenus() {
  QMenuBar* bar = menuBar();
  const std::vector<ControlInfo>& infos = MainControls();
  auto infoOf = [&](MainControl c) -> const ControlInfo* {
    for (const ControlInfo& i : infos)
      if (i.control == c) return &i;
    return nullptr;
  };
  auto menu = [&](MainControl c, const char* fallback) {
    const ControlInfo* i = infoOf(c);
    QMenu* m = bar->addMenu(i ? ToQt(i->caption.empty() ? i->menu : i->caption) : QString::fromUtf8(fallback));
    m->setToolTipsVisible(true);
    controls_[c] = m;
    return m;
  };
  auto item = [&](QMenu* m, MainControl c, auto&& command) {
    const ControlInfo* i = infoOf(c);
    QAction* a = m->addAction(i ? ToQt(i->caption) : QString());
    if (i) {
      a->setObjectName(QString::fromStdString(i->name));
      if (!i->hint.empty()) {
        a->setToolTip(ShortHint(i->hint));
        a->setStatusTip(LongHint(i->hint));
      }
    }
    controls_[c] = a;
    connect(a, &QAction::triggered, this, [this, command] { Run(command); });
    return a;
  };

  MDatei = menu(ctlMDatei, "&Datei");
  item(MDatei, ctlMFilNew, [this] { ctrl_.NewFilterCmd(); });
  item(MDatei, ctlMFilOpen, [this] { ctrl_.OpenFilterCmd(); });
  item(MDatei, ctlMFilSave, [this] { ctrl_.SaveFilterCmd(); });
  item(MDatei, ctlMFilSaveAs, [this] { ctrl_.SaveFilterAsCmd(); });
  MDatei->addSeparator();
  item(MDatei, ctlMFilPrint, [this] { ctrl_.PrintFilterCmd(); });
  {
    QAction* a = MDatei->addAction(QString::fromUtf8("Kontrollkarte anzeigen …"));
    a->setObjectName(QStringLiteral("MChartShow"));
    connect(a, &QAction::triggered, this, [this] { ShowChartFromMenu(this, ctrl_.Values().ChartDir); });
  }
  MDatei->addSeparator();
  item(MDatei, ctlMFilterDir, [this] { ctrl_.SetFilterDirCmd(); });
  item(MDatei, ctlMExportDir, [this] { ctrl_.SetExportDirCmd(); });
  item(MDatei, ctlMChartDir, [this] { ctrl_.SetChartDirCmd(); });
  MDatei->addSeparator();
  item(MDatei, ctlMBaseData, [this] { ctrl_.ConnectBaseDataCmd(); });
  {
    const ControlInfo* i = infoOf(ctlMChangeUser);
    QAction* a = MDatei->addAction(i ? ToQt(i->caption) : QString());
    controls_[ctlMChangeUser] = a;
    connect(a, &QAction::triggered, this, [this] {
      if (!ctrl_.ChangeUserCmd() || ctrl_.Ended()) {
        EndProgram();
        return;
      }
      ShowModel();
    });
  }
  MDatei->addSeparator();
  {
    // Alt+X is taken by the window itself (eventFilter): the menu "E&xport-Datei"
    // has the same mnemonic, and the command's shortcut comes first.
    const ControlInfo* i = infoOf(ctlMExit);
    QAction* a = MDatei->addAction((i ? ToQt(i->caption) : QString()) + QStringLiteral("\tAlt+X"));
    if (i && !i->hint.empty()) {
      a->setToolTip(ShortHint(i->hint));
      a->setStatusTip(ShortHint(i->hint));
    }
    controls_[ctlMExit] = a;
    connect(a, &QAction::triggered, this, [this] { ExitCommand(); });
  }

  MFilterEdit = menu(ctlMFilterEdit, "&Filterbearbeitung");
  item(MFilterEdit, ctlMChooseChart, [this] { ctrl_.ChooseChartCmd(); });
  item(MFilterEdit, ctlMTakeEntry, [this] { ctrl_.TakeEntryCmd(); });
  item(MFilterEdit, ctlMAbortEdit, [this] { ctrl_.AbortEditCmd(); });
  MFilterEdit->addSeparator();
  item(MFilterEdit, ctlMEditEntry, [this] { ctrl_.EditEntryCmd(); });
  item(MFilterEdit, ctlMDeleteEntry, [this] { ctrl_.DeleteEntryCmd(); });

  MExport = menu(ctlMExport, "E&xport-Datei");
  item(MExport, ctlMExpOpen, [this] { ctrl_.OpenExportFileCmd(); });
  item(MExport, ctlMExpRun, [this] { ctrl_.ExportCmd(); });
  // Beside the enabling model: both commands refuse with a beep while an entry is edited.
  MExport->addSeparator();
  connect(MExport->addAction(QString::fromUtf8("&Vorschau der Übernahme")), &QAction::triggered, this,
          [this] { Run([this] { ctrl_.PreviewCmd(); }); });
  connect(MExport->addAction(QString::fromUtf8("Letzte Übernahme &rückgängig machen")), &QAction::triggered,
          this, [this] { Run([this] { ctrl_.UndoLastCmd(); }); });

  MHelp = menu(ctlMHelp, "&Hilfe");
  item(MHelp, ctlMHelpContents, [this] { ctrl_.HelpContentsCmd(); });
  item(MHelp, ctlMHelpInfo, [this] { ctrl_.AboutCmd(); });

  // Buttons and the filter panel.
  const std::pair<MainControl, QWidget*> widgets[] = {
      {ctlFilNewBtn, FilNewBtn}, {ctlFilOpenBtn, FilOpenBtn}, {ctlFilSavBtn, FilSavBtn},
      {ctlFilPrBtn, FilPrBtn},   {ctlCSVBtn, CSVBtn},         {ctlExpBtn, ExpBtn},
      {ctlHlpBtn, HlpBtn},       {ctlExitBtn, ExitBtn},       {ctlChartFBtn, ChartFBtn},
      {ctlBtnEdAbr, BtnEdAbr},   {ctlBtnTake, BtnTake},       {ctlBtnUp, BtnUp},
      {ctlBtnDown, BtnDown},     {ctlBtnEdit, BtnEdit},       {ctlBtnDel, BtnDel},
      {ctlPFilter, PFilter}};
  for (const auto& [c, w] : widgets) {
    controls_[c] = w;
    if (const ControlInfo* i = infoOf(c); i && !i->hint.empty()) {
      w->setToolTip(ShortHint(i->hint));
      w->setStatusTip(LongHint(i->hint));
    }
  }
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

// --- Commands and the model on screen

template <typename F>
void TMainForm::Run(F&& command) {
  if (ended_) return;
  command();
  if (ctrl_.Ended()) {
    EndProgram();
    return;
  }
  ShowModel();
}

void TMainForm::ShowModel() {
  showing_ = true;
  const EditorModel& f = ctrl_.Form();
  ShowText(EFiBez, ToQt(f.EFiBez));
  ShowText(ESBG, ToQt(f.ESBG));
  ShowText(EdSPC, TSeparatorEdit::Shown(f.EdSPC));
  ShowText(EChartFile, ToQt(f.EChartFile));
  ShowText(EChartBez, ToQt(f.EChartBez));
  ShowText(EBed, ToQt(f.EBed));
  ShowCombo(CBxDFormat, f.CBxDFormat);
  ShowCombo(CBxabNr, f.CBxabNr);
  ShowCombo(CBxnpd, f.CBxnpd);
  ShowCombo(CBxSBG, f.CBxSBG);
  ShowCombo(CBxDatum, f.CBxDatum);
  ShowCombo(CBxZeit, f.CBxZeit);
  ShowCombo(CBxBem, f.CBxBem);
  ShowCombo(CBxOFS, f.CBxOFS);
  ShowCombo(CBxOFZ, f.CBxOFZ);
  ShowCombo(CBxWert, f.CBxWert);
  ShowCombo(CBxBed, f.CBxBed);
  if (NBFil->currentIndex() != f.page) NBFil->setCurrentIndex(f.page);

  fsgModel_->Sync();
  const int row = f.FSG.row - 1;
  if (row >= 0 && row < fsgModel_->rowCount()) {
    if (FSG->currentIndex().row() != row) FSG->setCurrentIndex(fsgModel_->index(row, fsgValue));
    FSG->selectRow(row);
  }
  exportModel_->Sync();

  LbUser->setText(ToQt(ctrl_.UserLabelText()));
  LBCsvFile->setText(ToQt(ctrl_.ExportLabelText()));
  setWindowTitle(ToQt(ctrl_.Caption()));
  ShowEnabling();
  showing_ = false;
}

void TMainForm::ShowEnabling() {
  const Enabling& e = ctrl_.GetEnabling();
  for (int i = 0; i < kMainControlCount; ++i) {
    const auto c = static_cast<MainControl>(i);
    QObject* o = controls_[c];
    if (auto* m = qobject_cast<QMenu*>(o)) {
      m->menuAction()->setEnabled(e.Enabled(c));
      m->menuAction()->setVisible(e.Visible(c));
    } else if (auto* a = qobject_cast<QAction*>(o)) {
      a->setEnabled(e.Enabled(c));
      a->setVisible(e.Visible(c));
    } else if (auto* w = qobject_cast<QWidget*>(o)) {
      w->setEnabled(e.Enabled(c));
      if (w->isVisible() != e.Visible(c) && isVisible()) w->setVisible(e.Visible(c));
    }
  }
}

void TMainForm::FsgRowChosen() {
  if (showing_) return;
  const QModelIndex cur = FSG->currentIndex();
  if (cur.isValid()) ctrl_.Form().FSG.row = cur.row() + 1;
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

// --- MainView

void TMainForm::RepaintNow() {
  LBCsvFile->setText(ToQt(ctrl_.ExportLabelText()));
  repaint();
}

void TMainForm::ExportGridReloaded() {
  exportModel_->Sync();
  SGCSV->scrollToTop();
  SGCSV->horizontalScrollBar()->setValue(0);
  if (exportModel_->rowCount() > 0) SGCSV->setCurrentIndex(exportModel_->index(0, 0));
}

void TMainForm::ShowAbout() {
  TQNTLAbout about(AboutTexts(), this);
  about.exec();
}

// --- Life cycle

bool TMainForm::FirstPaintSetUp() {
  if (ended_) return false;
  if (!ctrl_.FirstPaintPending()) return true;
  // The set-up runs before the log-on window opens: the window behind it shows
  // the set-up grids and the empty filter already.
  struct ShowFirst : LogOnPort {
    TMainForm* form;
    LogOnPort* next;
    bool ShowLogOn(LogOnModel& model) override {
      form->ShowModel();
      form->setMinimumSize(form->ctrl_.MinWidth(), form->ctrl_.MinHeight());
      form->ApplyLayout();
      return next && next->ShowLogOn(model);
    }
  } showFirst;
  showFirst.form = this;
  showFirst.next = SetLogOnPort(&showFirst);
  const bool loggedOn = ctrl_.FirstPaint();
  SetLogOnPort(showFirst.next);
  if (!loggedOn) {
    EndProgram();
    return false;
  }
  setMinimumSize(ctrl_.MinWidth(), ctrl_.MinHeight());
  ShowModel();
  ApplyLayout();
  return true;
}

void TMainForm::EndProgram() {
  if (ended_) return;
  ended_ = true;
  close();
}

void TMainForm::ExitCommand() { close(); }

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (startOk_ && !firstPaintScheduled_ && ctrl_.FirstPaintPending()) {
    firstPaintScheduled_ = true;
    // After the window is on the screen: the log-on window opens over it.
    QTimer::singleShot(0, this, [this] { FirstPaintSetUp(); });
  }
}

void TMainForm::closeEvent(QCloseEvent* event) {
  if (ended_ || !startOk_) {
    ended_ = true;
    event->accept();
    return;
  }
  const bool mayClose = ctrl_.CloseQuery();
  if (mayClose || ctrl_.Ended()) {
    ended_ = true;
    event->accept();
    return;
  }
  event->ignore();
  ShowModel();
}

void TMainForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  ApplyLayout();
}

void TMainForm::ApplyLayout() {
  // The pages' right-hand parts follow the page width first.
  const int pageW = FilAZo->width();
  const int pageH = FilAZo->height();
  PRightAZo->move(std::max(0, pageW - PRightAZo->width()), std::max(0, (pageH - PRightAZo->height()) / 2));
  const int btnPanel = 166;
  const int wzW = FilWZo->width();
  GBxWert->setGeometry(2, 0, std::max(200, wzW - btnPanel - 4), std::max(60, FilWZo->height() - 4));
  const int bx = GBxWert->x() + GBxWert->width() + 8;
  ChartFBtn->move(bx, 8);
  BtnEdAbr->move(bx, 8 + 42);
  BtnTake->move(bx, 8 + 84);

  LayoutInput in;
  in.windowHeight = height();
  in.gridWidth = FSG->width();
  in.col0 = FSG->columnWidth(fsgNumber);
  in.col1 = FSG->columnWidth(fsgValue);
  in.col2 = FSG->columnWidth(fsgCondition);
  in.groupWidth = GBxWert->width();
  in.chartFileLeft = EChartFile->x();
  in.notebookWidth = NBFil->width();
  in.rightPanelWidth = PRightAZo->width();
  in.titleFieldLeft = EFiBez->x();
  in.comboWidthNpd = CBxnpd->width();
  in.labelWidthNpd = Lbnpd->width();
  in.comboWidthAbNr = CBxabNr->width();
  in.labelWidthAbNr = LbabNr->width();
  const LayoutResult r = ComputeLayout(in);

  PFilter->setFixedHeight(std::max(r.filterPanelHeight, kNotebookHeight + 80));
  FSG->setColumnWidth(fsgChart, std::max(60, r.chartColumnWidth));
  EChartFile->resize(std::max(60, r.chartFieldWidth), kRowH);
  EChartBez->resize(std::max(60, r.chartFieldWidth), kRowH);
  const int titleW = std::max(120, r.titleFieldWidth);
  EFiBez->resize(titleW, kRowH);
  ESBG->resize(titleW, kRowH);
  CBxnpd->move(r.npd.listLeft, CBxnpd->y());
  Lbnpd->move(r.npd.labelLeft, Lbnpd->y());
  CBxabNr->move(r.abNr.listLeft, CBxabNr->y());
  LbabNr->move(r.abNr.labelLeft, LbabNr->y());
  EBed->resize(std::clamp(r.chartFieldWidth, 60, 240), kRowH);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // Alt+X ends the program even though "E&xport-Datei" carries the same mnemonic.
  if ((type == QEvent::ShortcutOverride || type == QEvent::KeyPress) && isActiveWindow() &&
      QApplication::activeModalWidget() == nullptr && QApplication::activePopupWidget() == nullptr) {
    auto* ke = static_cast<QKeyEvent*>(event);
    if (ke->key() == Qt::Key_X && (ke->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier) {
      event->accept();
      if (type == QEvent::KeyPress) {
        if (!ke->isAutoRepeat()) ExitCommand();
        return true;
      }
      return true;
    }
  }
  if (type == QEvent::Resize && (watched == FilAZo || watched == FilWZo || watched == FSG)) {
    ApplyLayout();
    return false;
  }
  if (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop ||
      type == QEvent::DragLeave) {
    auto* w = qobject_cast<QWidget*>(watched);
    const QVariant prop = w ? w->property(kDropTargetProperty) : QVariant();
    if (prop.isValid()) {
      if (type == QEvent::DragLeave) return true;
      auto* de = static_cast<QDropEvent*>(event);
      const auto target = static_cast<DropTarget>(prop.toInt());
      const bool ours = de->mimeData() && de->mimeData()->hasFormat(QLatin1String(kDragMime));
      const bool accepted = ours && ctrl_.CanDrop(target);
      if (type == QEvent::Drop) {
        if (accepted) {
          DropOnTarget(target);
          de->acceptProposedAction();
        } else {
          de->ignore();
        }
        return true;
      }
      if (accepted) de->acceptProposedAction();
      else de->ignore();
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

} // namespace quintrel
