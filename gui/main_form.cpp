// The main window: construction, showing the model, enabling, life cycle and layout.
// Its parts are built in main_form_menus.cpp (toolbar, menus), main_form_filter_pages.cpp,
// main_form_transfer_list.cpp and main_form_export_panel.cpp.
#include "gui/main_form.h"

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
#include "gui/chart_window.h"
#include "gui/chart_history_window.h"
#include "gui/elided_widgets.h"
#include "gui/export_table_model.h"
#include "gui/grad_btn.h"
#include "gui/grad_panel.h"
#include "gui/qt_run_views.h"
#include "gui/qt_text.h"
#include "gui/main_form_parts.h"

namespace quintrel {

using namespace main_form;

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
  // Chart windows judge each chart by its rule set and keep a new choice there.
  SetChartQcSettings(&ctrl_.Values().QcChoices);
  // A chart's "Verlauf" reads the journal there and restores as the user logged on.
  SetChartHistoryUser(&ctrl_.Values().ProgDir, &ctrl_.Values().UserName);
  if (startOk_ && canvas_ && ctrl_.Values().PrnManager) ctrl_.Values().PrnManager->SetCanvas(canvas_);
  qApp->installEventFilter(this);
  ShowModel();
}

TMainForm::~TMainForm() {
  // Tearing the window down is no closing by the user: no questions any more.
  ended_ = true;
  SetChartQcSettings(nullptr);
  SetChartHistoryUser(nullptr, nullptr);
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


// --- Commands and the model on screen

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
  ShowGridMarks();

  LbUser->setText(ToQt(ctrl_.UserLabelText()));
  LBCsvFile->SetFullText(ToQt(ctrl_.ExportLabelText()));
  // The caption's double blank before the dash is no blank the title bar needs.
  QString title = ToQt(ctrl_.Caption());
  title.replace(QStringLiteral("  - "), QStringLiteral(" - "));
  setWindowTitle(title);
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
  MShowLastLog->setEnabled(logView_.HasLog());
}


// --- MainView

void TMainForm::RepaintNow() {
  LBCsvFile->SetFullText(ToQt(ctrl_.ExportLabelText()));
  repaint();
}

void TMainForm::ExportGridReloaded() {
  ShowGridMarks();
  FitExportColumns();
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
  // The filter panel takes half the window, but never less than its controls need;
  // everything inside follows its layouts.
  const int wanted = FilterPanelHeight(height());
  PFilter->setFixedHeight(std::max(wanted, PFilter->minimumSizeHint().height()));
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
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
