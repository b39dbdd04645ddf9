#pragma once
// The main window TMainForm: a view over MainController. Its controls show the
// editor model, the transfer list and the export grid; every menu command, button,
// drop and hand-made change goes to the controller, and after each one the window
// shows again what the model holds and enables what the enabling model allows.
#include <QLineEdit>
#include <QMainWindow>
#include <QPoint>
#include <QTableView>
#include <QKeySequence>
#include <array>
#include <functional>
#include <string>

#include "app/main_commands.h"
#include "gui/elided_widgets.h"
#include "gui/transfer_log_window.h"

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QTabWidget;

namespace quintrel {

class ExportTableModel;
class PrinterCanvas;
class StringGridModel;
class TPGradBtn;
class TPGradPanel;

// Mime type of a drag from the export grid (what is dragged lives in the editor model).
inline constexpr const char* kExportDragMime = "application/x-quintrel-export-drag";

// The separator field: the Tab key types a tab here, shown as "→" while the model
// holds the tab character itself.
class TSeparatorEdit : public QLineEdit {
  Q_OBJECT
public:
  explicit TSeparatorEdit(QWidget* parent = nullptr);
  // Model text (Windows-1252, may hold tabs) <-> what the field shows.
  static QString Shown(const std::string& modelText);
  static std::string FromShown(const QString& shown);

protected:
  bool event(QEvent* event) override;
};

// The export grid SGCSV: a mouse press on a column header or a data cell starts a
// drag once the mouse has moved two pixels.
class TExportGridView : public QTableView {
  Q_OBJECT
public:
  static constexpr int kDragThreshold = 2;
  explicit TExportGridView(QWidget* parent = nullptr);

signals:
  // Press on grid cell (col, row) of the ExportTable (row 0 = header); the slot
  // answers whether a drag may start.
  void GridPressed(int col, int row, bool* dragStarts);
  // The mouse moved far enough: start the drag now.
  void DragWanted();
  // Pressed and released without a drag.
  void PressEnded();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  bool Press(int col, int row, QPoint pos);
  bool Move(QPoint pos);
  bool pending_ = false;
  QPoint pressPos_;
};

struct MainFormOptions {
  std::string name;            // base name of the program's files; empty: the program file's
  StartOptions start;          // where the program lies, screen size
  PrinterCanvas* canvas = nullptr; // where print-outs go
};

class TMainForm : public QMainWindow, public MainView {
  Q_OBJECT
public:
  explicit TMainForm(const MainFormOptions& options = {}, QWidget* parent = nullptr);
  ~TMainForm() override;

  // False when the start-up failed (its message was shown): the program ends.
  bool StartOK() const { return startOk_; }
  // The first-paint set-up with the log-on; runs once, on its own after the first
  // show. False when the log-on failed and the program ends.
  bool FirstPaintSetUp();
  // True once the program has ended (closed, or a failed log-on).
  bool Ended() const { return ended_; }

  MainController& Controller() { return ctrl_; }
  QtTransferLogView& LogView() { return logView_; }
  // The control of the enabling model (button, menu or menu command; the filter panel).
  QObject* ControlObject(MainControl c) const { return controls_[c]; }
  QAction* Action(MainControl c) const;

  // A drop of what is being dragged on a target field (the widget's drop handler).
  bool DropOnTarget(DropTarget target);
  QWidget* DropWidget(DropTarget target) const;

  // MainView
  void RepaintNow() override;
  void ExportGridReloaded() override;
  void ShowAbout() override;

  // --- Controls, named as in the form ---
  TPGradPanel* PTools = nullptr;
  TPGradBtn *FilNewBtn = nullptr, *FilOpenBtn = nullptr, *FilSavBtn = nullptr, *FilPrBtn = nullptr;
  TPGradBtn *CSVBtn = nullptr, *ExpBtn = nullptr, *HlpBtn = nullptr, *ExitBtn = nullptr;

  QWidget* PFilter = nullptr;
  QTabWidget* NBFil = nullptr;
  QWidget* FilAZo = nullptr;
  QWidget* FilWZo = nullptr;
  QWidget* PRightAZo = nullptr; // right-hand panel of page FilAZo
  QLabel *LFiBez = nullptr, *LBSBG = nullptr, *LbDFormat = nullptr, *LbabNr = nullptr;
  QLabel *LbSPC = nullptr, *LbSPC2 = nullptr, *Lbnpd = nullptr;
  QLineEdit* EFiBez = nullptr;
  QLineEdit* ESBG = nullptr;
  TSeparatorEdit* EdSPC = nullptr;
  QComboBox *CBxDFormat = nullptr, *CBxabNr = nullptr, *CBxnpd = nullptr;
  QGroupBox* GBxFil = nullptr;
  QLabel *LbSBG2 = nullptr, *LbDatum = nullptr, *LbBem = nullptr, *LbZeit = nullptr, *LbOFile = nullptr;
  QComboBox *CBxSBG = nullptr, *CBxDatum = nullptr, *CBxBem = nullptr, *CBxZeit = nullptr;
  QComboBox *CBxOFS = nullptr, *CBxOFZ = nullptr;

  QGroupBox* GBxWert = nullptr;
  QLabel *LbWert = nullptr, *LbArrow = nullptr, *LbChartFile = nullptr, *LbChartBez = nullptr;
  QLabel *LbBed = nullptr, *LbBedSp = nullptr, *LbBedInh = nullptr;
  QComboBox *CBxWert = nullptr, *CBxBed = nullptr;
  QLineEdit *EChartFile = nullptr, *EChartBez = nullptr, *EBed = nullptr;
  TPGradBtn *ChartFBtn = nullptr, *BtnEdAbr = nullptr, *BtnTake = nullptr;

  QLabel* LbUList = nullptr;
  QLabel* LbUser = nullptr;
  QTableView* FSG = nullptr;
  TPGradBtn *BtnUp = nullptr, *BtnEdit = nullptr, *BtnDown = nullptr, *BtnDel = nullptr;

  QWidget* PCSV = nullptr;
  QLabel* LbCsv = nullptr;
  TElidedLabel* LBCsvFile = nullptr;
  TExportGridView* SGCSV = nullptr;
  QWidget* PLegend = nullptr;  // what the grid's colours mean, while it is marked
  QLabel* LbMarks = nullptr;   // how many lines give values, where a run would stop

  QMenu *MDatei = nullptr, *MFilterEdit = nullptr, *MExport = nullptr, *MHelp = nullptr;
  QAction* MShowLastLog = nullptr;  // "Letztes &Protokoll anzeigen"
  QAction* MAuditBook = nullptr;    // "Protokoll&buch …"

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void BuildToolbar();
  void BuildFilterPanel();
  void BuildPageAZo();
  void BuildPageWZo();
  void BuildTransferStrip(QWidget* parent);
  void BuildExportPanel();
  void BuildMenus();
  void BuildFileMenu();
  void BuildFilterMenu();
  void BuildExportMenu();
  void BuildHelpMenu();
  void ShowQcReportDialog();
  void BindControlHints();
  QMenu* AddMenu(MainControl c);
  // A menu command of the enabling model; it runs through Run.
  QAction* MenuCommand(QMenu* menu, MainControl c, std::function<void()> command,
                       const QKeySequence& keys = QKeySequence());
  void ContextHelp();
  void FillLists();
  void BindEditor();
  void BindDropTargets();

  // Runs one command of the controller and shows its outcome.
  template <typename F>
  void Run(F&& command);
  // Shows the model: fields, lists, page, grids, labels, caption, enabling.
  void ShowModel();
  void ShowEnabling();
  void ApplyLayout();
  void EndProgram();
  void ExitCommand();
  void StartExportDrag();
  void FitExportColumns();
  void BuildGridLegend(QWidget* parent);
  // Works the grid's marks out again and shows them.
  void ShowGridMarks();
  void FsgRowChosen();

  QtTransferLogView logView_;
  MainController ctrl_;
  PrinterCanvas* canvas_ = nullptr;
  ExportTableModel* exportModel_ = nullptr;
  StringGridModel* fsgModel_ = nullptr;
  std::array<QObject*, kMainControlCount> controls_{};
  bool startOk_ = false;
  bool firstPaintScheduled_ = false;
  bool ended_ = false;
  bool showing_ = false; // ShowModel is writing into the controls
};

} // namespace quintrel
