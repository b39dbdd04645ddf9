// The main window's toolbar and menus.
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


} // namespace quintrel
