// The main window's toolbar and menus: one function per menu. A new menu command
// goes into its menu's function with MenuCommand (controls of the enabling model) or
// a plain QAction (commands of the window alone); a new toolbar button into
// BuildToolbar.
#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QStyle>

#include "app/qc_rule_choice.h"
#include "dialogs/help.h"
#include "gui/audit_book_window.h"
#include "gui/chart_window.h"
#include "gui/qc_report_dialog.h"
#include "gui/grad_btn.h"
#include "gui/grad_panel.h"
#include "gui/main_form_parts.h"
#include "gui/qc_rules_dialog.h"
#include "gui/qt_text.h"
#include "gui/run_dialog_frame.h"

namespace quintrel {

using namespace main_form;

namespace {

// Linear search of the control table for c; nullptr when c has no entry, and every caller then
// falls back to an empty caption and no hint.
const ControlInfo* InfoOf(MainControl c) {
  for (const ControlInfo& i : MainControls())
    if (i.control == c) return &i;
  return nullptr;
}

} // namespace

// The button lambda writes each new button into the member passed by reference, so all member
// pointers are set before the connect calls below; BindControlHints, run from BuildMenus,
// dereferences them, so this must run first.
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
    // 35 pixels is the toolbar height of 41 less the top and bottom margins of 3.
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
  // The preview button has no member and no entry in the widget table of BindControlHints, so it
  // gets no model hint and is given its tooltip here.
  TPGradBtn* prevBtn = nullptr;
  button(prevBtn, "PrevBtn", PreviewGlyph());
  prevBtn->setToolTip(QString::fromUtf8("Vorschau der Übernahme"));
  // Every button command goes through Run: nothing runs once the program has ended, and afterwards
  // the window either ends the program or redraws from the model.
  connect(prevBtn, &QPushButton::clicked, this, [this] { Run([this] { ctrl_.PreviewCmd(); }); });
  // The stretch pushes help and exit to the right edge.
  row->addStretch(1);
  button(HlpBtn, "HlpBtn", HelpGlyph());
  button(ExitBtn, "ExitBtn", GlyphFromIcon(st->standardIcon(QStyle::SP_DialogCloseButton)));

  connect(FilNewBtn, &QPushButton::clicked, this, [this] { Run([this] { ctrl_.NewFilterCmd(); }); });
  connect(FilOpenBtn, &QPushButton::clicked, this, [this] { Run([this] { ctrl_.OpenFilterCmd(); }); });
  connect(FilSavBtn, &QPushButton::clicked, this, [this] { Run([this] { ctrl_.SaveFilterCmd(); }); });
  connect(FilPrBtn, &QPushButton::clicked, this, [this] { Run([this] { ctrl_.PrintFilterCmd(); }); });
  connect(CSVBtn, &QPushButton::clicked, this, [this] { Run([this] { ctrl_.OpenExportFileCmd(); }); });
  connect(ExpBtn, &QPushButton::clicked, this, [this] { Run([this] { ctrl_.TransferCmd(); }); });
  connect(HlpBtn, &QPushButton::clicked, this, [this] { Run([this] { ctrl_.HelpButtonCmd(); }); });
  // Exit bypasses Run and the controller and only closes the window.
  connect(ExitBtn, &QPushButton::clicked, this, [this] { close(); });
}


// Menus appear in the menu bar in the order of these calls, since AddMenu appends;
// BindControlHints comes last and needs the toolbar and the filter and transfer widgets built.
void TMainForm::BuildMenus() {
  BuildFileMenu();
  BuildFilterMenu();
  BuildExportMenu();
  BuildHelpMenu();
  BindControlHints();

  // F1 shows the help page of the part of the window being worked in.
  auto* f1 = new QShortcut(QKeySequence::HelpContents, this);
  // Window context: F1 works wherever the focus is inside the main window, not only on one widget.
  f1->setContext(Qt::WindowShortcut);
  connect(f1, &QShortcut::activated, this, [this] { ContextHelp(); });
}

// The title is the table's caption, or its menu text when the caption is empty; an unknown control
// gets an empty title. Registering the menu in controls_ lets the enabling model switch it.
QMenu* TMainForm::AddMenu(MainControl c) {
  const ControlInfo* i = InfoOf(c);
  QMenu* m = menuBar()->addMenu(i ? ToQt(i->caption.empty() ? i->menu : i->caption) : QString());
  m->setToolTipsVisible(true);
  controls_[c] = m;
  return m;
}

// Builds a menu entry from the control table: object name, caption, the short part of the hint as
// tooltip and the long part as status tip, e.g. the hint "Open|Opens a filter" gives "Open" and
// "Opens a filter". An empty key sequence sets no shortcut.
QAction* TMainForm::MenuCommand(QMenu* m, MainControl c, std::function<void()> command, const QKeySequence& keys) {
  const ControlInfo* i = InfoOf(c);
  QAction* a = m->addAction(i ? ToQt(i->caption) : QString());
  if (i) {
    a->setObjectName(QString::fromStdString(i->name));
    if (!i->hint.empty()) {
      a->setToolTip(ShortHint(i->hint));
      a->setStatusTip(LongHint(i->hint));
    }
  }
  if (!keys.isEmpty()) a->setShortcut(keys);
  controls_[c] = a;
  // The command is moved into the slot, so it lives as long as the connection and runs through Run
  // like the toolbar buttons.
  connect(a, &QAction::triggered, this, [this, command = std::move(command)] { Run(command); });
  return a;
}

void TMainForm::BuildFileMenu() {
  MDatei = AddMenu(ctlMDatei);
  MenuCommand(MDatei, ctlMFilNew, [this] { ctrl_.NewFilterCmd(); }, QKeySequence::New);
  MenuCommand(MDatei, ctlMFilOpen, [this] { ctrl_.OpenFilterCmd(); }, QKeySequence::Open);
  MenuCommand(MDatei, ctlMFilSave, [this] { ctrl_.SaveFilterCmd(); }, QKeySequence::Save);
  MenuCommand(MDatei, ctlMFilSaveAs, [this] { ctrl_.SaveFilterAsCmd(); });
  MDatei->addSeparator();
  MenuCommand(MDatei, ctlMFilPrint, [this] { ctrl_.PrintFilterCmd(); }, QKeySequence::Print);
  {
    // This and the next two actions are not in controls_, so the enabling model never switches
    // them.
    QAction* a = MDatei->addAction(QString::fromUtf8("K&ontrollkarte anzeigen …"));
    a->setObjectName(QStringLiteral("MChartShow"));
    connect(a, &QAction::triggered, this, [this] { ShowChartFromMenu(this, ctrl_.Values().ChartDir); });
  }
  {
    QAction* a = MDatei->addAction(QString::fromUtf8("&QC-Regeln …"));
    a->setObjectName(QStringLiteral("MQcRules"));
    a->setStatusTip(QString::fromUtf8("Wählt die QC-Regeln (Nordtest oder Westgard) für alle Kontrollkarten ohne eigene Wahl"));
    connect(a, &QAction::triggered, this, [this] {
      ProgramValues& pv = ctrl_.Values();
      TQcRulesDialog dialog(pv.QcChoices.DefaultRuleSet(), pv.HelpFile, this);
      // Cancelling, or choosing the rule set that already is the default, leaves the settings
      // untouched.
      if (dialog.exec() == QDialog::Accepted && dialog.Chosen() != pv.QcChoices.DefaultRuleSet())
        ChangeDefaultQcRuleSet(pv, dialog.Chosen());
    });
  }
  {
    QAction* a = MDatei->addAction(QString::fromUtf8("QC-Be&richt …"));
    a->setObjectName(QStringLiteral("MQcReport"));
    connect(a, &QAction::triggered, this, [this] { ShowQcReportDialog(); });
  }
  MDatei->addSeparator();
  MenuCommand(MDatei, ctlMFilterDir, [this] { ctrl_.SetFilterDirCmd(); });
  MenuCommand(MDatei, ctlMExportDir, [this] { ctrl_.SetExportDirCmd(); });
  MenuCommand(MDatei, ctlMChartDir, [this] { ctrl_.SetChartDirCmd(); });
  MDatei->addSeparator();
  MenuCommand(MDatei, ctlMBaseData, [this] { ctrl_.ConnectBaseDataCmd(); });
  {
    // Built by hand because ChangeUserCmd returns a result: it bypasses Run, but is still
    // registered in controls_ for the enabling model.
    const ControlInfo* i = InfoOf(ctlMChangeUser);
    QAction* a = MDatei->addAction(i ? ToQt(i->caption) : QString());
    a->setObjectName(QStringLiteral("MChangeUser"));
    controls_[ctlMChangeUser] = a;
    connect(a, &QAction::triggered, this, [this] {
      // A refused change of user ends the program just as an ended controller does; only a
      // successful change redraws.
      if (!ctrl_.ChangeUserCmd() || ctrl_.Ended()) {
        EndProgram();
        return;
      }
      ShowModel();
    });
  }
  MDatei->addSeparator();
  {
    const ControlInfo* i = InfoOf(ctlMExit);
    QAction* a = MDatei->addAction(i ? ToQt(i->caption) : QString());
    a->setObjectName(QStringLiteral("MExit"));
    // Unlike MenuCommand, both tips below take the short part of the hint.
    a->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
    if (i && !i->hint.empty()) {
      a->setToolTip(ShortHint(i->hint));
      a->setStatusTip(ShortHint(i->hint));
    }
    controls_[ctlMExit] = a;
    // Exit goes to ExitCommand, not through Run.
    connect(a, &QAction::triggered, this, [this] { ExitCommand(); });
  }
}

void TMainForm::BuildFilterMenu() {
  MFilterEdit = AddMenu(ctlMFilterEdit);
  MenuCommand(MFilterEdit, ctlMChooseChart, [this] { ctrl_.ChooseChartCmd(); });
  MenuCommand(MFilterEdit, ctlMTakeEntry, [this] { ctrl_.TakeEntryCmd(); });
  MenuCommand(MFilterEdit, ctlMAbortEdit, [this] { ctrl_.AbortEditCmd(); });
  MFilterEdit->addSeparator();
  MenuCommand(MFilterEdit, ctlMEditEntry, [this] { ctrl_.EditEntryCmd(); });
  MenuCommand(MFilterEdit, ctlMDeleteEntry, [this] { ctrl_.DeleteEntryCmd(); });
}

void TMainForm::BuildExportMenu() {
  MExport = AddMenu(ctlMExport);
  MenuCommand(MExport, ctlMExpOpen, [this] { ctrl_.OpenExportFileCmd(); });
  MenuCommand(MExport, ctlMExpRun, [this] { ctrl_.TransferCmd(); });
  // Beside the enabling model: both commands refuse with a beep while an entry is edited.
  MExport->addSeparator();
  connect(MExport->addAction(QString::fromUtf8("&Vorschau der Übernahme")), &QAction::triggered, this,
          [this] { Run([this] { ctrl_.PreviewCmd(); }); });
  connect(MExport->addAction(QString::fromUtf8("Letzte Übernahme &rückgängig machen")), &QAction::triggered,
          this, [this] {
            // The undo and the redraw through Run happen before the open log window is refreshed.
            Run([this] { ctrl_.UndoLastCmd(); });
            // A log window still open beside the main window says at once that its run is undone.
            if (logView_.Window()) logView_.Window()->RefreshUndoneMark();
          });
  // Kept as a member but not in controls_, so it stays outside the enabling model.
  MAuditBook = MExport->addAction(QString::fromUtf8("Protokoll&buch …"));
  MAuditBook->setObjectName(QStringLiteral("MAuditBook"));
  MAuditBook->setStatusTip(QString::fromUtf8("Zeigt jede Übernahme, jedes Rückgängigmachen und jede Wiederherstellung"));
  connect(MAuditBook, &QAction::triggered, this, [this] {
    // The dialog is modal and lives on the stack; it gets the print manager as a raw pointer while
    // ProgramValues keeps ownership.
    TAuditBookDlg dlg(ctrl_.Values().ProgDir, ctrl_.Values().PrnManager.get(), this);
    dlg.exec();
  });
  MExport->addSeparator();
  // The window's own command: the log window of the last transfer, again.
  MShowLastLog = MExport->addAction(QStringLiteral("Letztes &Protokoll anzeigen"));
  MShowLastLog->setObjectName(QStringLiteral("MShowLastLog"));
  MShowLastLog->setStatusTip(QString::fromUtf8("Zeigt das Übernahme-Protokoll der letzten Übernahme"));
  connect(MShowLastLog, &QAction::triggered, this, [this] { logView_.ShowLastLog(); });
  // Each time the log view reports that it has shown a log, this action is enabled again.
  logView_.shown = [this] { MShowLastLog->setEnabled(true); };
}

void TMainForm::BuildHelpMenu() {
  MHelp = AddMenu(ctlMHelp);
  MenuCommand(MHelp, ctlMHelpContents, [this] { ctrl_.HelpContentsCmd(); });
  MenuCommand(MHelp, ctlMHelpInfo, [this] { ctrl_.AboutCmd(); });
}

// Buttons and the filter panel: their place in the enabling model and their hints.
void TMainForm::BindControlHints() {
  // Pairs the model's controls with widgets built elsewhere; each pointer must already be set,
  // since hints are applied through it.
  const std::pair<MainControl, QWidget*> widgets[] = {
      {ctlFilNewBtn, FilNewBtn}, {ctlFilOpenBtn, FilOpenBtn}, {ctlFilSavBtn, FilSavBtn},
      {ctlFilPrBtn, FilPrBtn},   {ctlCSVBtn, CSVBtn},         {ctlExpBtn, ExpBtn},
      {ctlHlpBtn, HlpBtn},       {ctlExitBtn, ExitBtn},       {ctlChartFBtn, ChartFBtn},
      {ctlBtnEdAbr, BtnEdAbr},   {ctlBtnTake, BtnTake},       {ctlBtnUp, BtnUp},
      {ctlBtnDown, BtnDown},     {ctlBtnEdit, BtnEdit},       {ctlBtnDel, BtnDel},
      {ctlPFilter, PFilter}};
  for (const auto& [c, w] : widgets) {
    controls_[c] = w;
    // Controls without a table entry or with an empty hint keep whatever tooltip they have; a hint
    // without '|' gives the same text as tooltip and status tip.
    if (const ControlInfo* i = InfoOf(c); i && !i->hint.empty()) {
      w->setToolTip(ShortHint(i->hint));
      w->setStatusTip(LongHint(i->hint));
    }
  }
}

void TMainForm::ContextHelp() {
  // The filter pages have their own page; everything else the page of the work
  // going on, as the help button shows it.
  QWidget* focus = QApplication::focusWidget();
  // With no focused widget in the application, focus is null and the help of the current work is
  // shown.
  if (focus && PFilter->isAncestorOf(focus))
    ShowHelpTopic(ctrl_.Values().HelpFile, kFilterHelpContext);
  else
    Run([this] { ctrl_.HelpButtonCmd(); });
}

void TMainForm::ShowQcReportDialog() {
  const ProgramValues& pv = ctrl_.Values();
  QcReportDialogSetup setup;
  const FilterDef& filter = ctrl_.Filter();
  // The filter as saved: an unsaved one has no transfer list the report could name.
  if (!filter.FileName.empty()) setup.filterLines = filter.Lines;
  setup.filterName = filter.FileName;
  setup.chartDir = pv.ChartDir;
  setup.userName = pv.UserName;
  setup.settingsFile = pv.QcChoices.FileName();
  setup.baseDataFile = pv.BaseDataFile;
  // Today's date comes from the platform's local time, passed as year, month and day.
  const platform::LocalTime now = platform::Now();
  setup.today = ReportDate{now.year, now.month, now.day};
  TQcReportDialog dialog(setup, this);
  dialog.exec();
}

} // namespace quintrel
