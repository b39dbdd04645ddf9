// The main window driven through its real controls: log-on, a filter and an export
// file through the file-chooser port, dragging a column onto the lists, editing and
// taking an entry, the transfer with its log window and print-out, closing.
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <fstream>
#include <memory>

#include "app/enabling.h"
#include "core/cp1252.h"
#include "filter/filter_def.h"
#include "gui/about_window.h"
#include "gui/chart_window.h"
#include "gui/export_table_model.h"
#include "gui/grad_btn.h"
#include "gui/help_viewer.h"
#include "gui/logon_window.h"
#include "gui/main_form.h"
#include "gui/qc_rules_dialog.h"
#include "gui/qt_printer_canvas.h"
#include "gui/qt_text.h"
#include "gui/transfer_log_window.h"
#include "support/chart_fixture.h"
#include "support/fake_choosers.h"
#include "support/fake_messages.h"

using namespace quintrel;

namespace {

// Export file: A Bezeichnung, B Datum, C Zeit, D Parameter, E Wert.
const char* const kExport =
    "Bezeichnung;Datum;Zeit;Parameter;Wert\r\n"
    "PROBE 1;05.03.2024;08:15;NO3;7.5\r\n"
    "PROBE 1;05.03.2024;08:15;NH4;0.25\r\n"
    "KALIB;05.03.2024;08:20;NO3;99\r\n"
    "PROBE 2;06.03.2024;09:00;NO3;8.25\r\n";

// Binary mode writes the bytes as given, keeping CR LF unchanged; an existing file is overwritten.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string Utf8Of(const QString& s) { return s.toStdString(); }

// The needle is converted to the program's Windows-1252 form because the log lines are kept in
// that encoding. A substring of any line is enough.
bool Contains(const std::vector<std::string>& lines, const char* utf8) {
  const std::string text = Ansi(utf8);
  for (const std::string& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

} // namespace

// Each test gets a fresh temporary tree, fake ports and a new main form from init, which cleanup
// removes again.
class MainWindowTest : public QObject {
  Q_OBJECT

private slots:
  void init();
  void cleanup();

  void firstPaintLogsOnAndSetsUpTheWindow();
  void wholeRunThroughTheWindow();
  void separatorFieldTypesAndShowsATab();
  void layoutFollowsTheWindowSize();
  void exportColumnsShowTheirTexts();
  void logWindowStaysBesideAndOpensAgain();
  void helpWindowEndsWithTheProgram();
  void keysReachTheirCommands();
  void mnemonicsDoNotClash();
  void editingDisablesWhatTheRulesSay();
  void dropsOnlyWhereTheRulesAllow();
  void closingIsRefusedOnNo();
  void aboutWindowShowsVersion();
  void restrictedUserRunsButCannotEdit();
  void dateiMenuShowsAChart();
  void dateiMenuChoosesTheQcRules();

private:
  // Destroys any existing form before building one from the current files, so a test can change
  // the files first and then rebuild.
  void MakeForm();
  // Shows the window and logs on through the real log-on window (by default as the
  // built-in user, the password typed in small letters).
  void ShowAndLogOn(const QString& name = QString::fromUtf8("Qualitätssicherungs-Beauftragter"),
                    const QString& password = QStringLiteral("kwdr"));
  // Press on the export grid's header of column n (1-based).
  void PressHeader(int column);
  // Column and row are 1-based, like the grid's labels. The press starts a cell drag the way
  // PressHeader starts a column drag.
  void PressCell(int column, int row);
  // Ends the press begun by PressHeader or PressCell, so the form's drag state is reset before the
  // next step.
  void ReleaseGrid();
  // A drag of our kind arriving at a target and dropped there; true when accepted.
  bool DragAndDrop(QWidget* target);
  // Writes the filter to filter/nitrat.xfl under the root and returns its path.
  std::string WriteFilterFile(char separator);

  // Recreated for every test so no files are left over from an earlier test.
  std::unique_ptr<QTemporaryDir> tmp;
  // root holds the temporary path in the program's encoding; chart and exportFile are built from
  // it.
  std::string root, chart, exportFile;
  std::unique_ptr<test::FakeMessages> messages;
  std::unique_ptr<test::FakeFileChooser> files;
  std::unique_ptr<test::FakeDirChooser> dirs;
  std::unique_ptr<test::FakeHelpViewer> help;
  std::unique_ptr<QtLogOnPort> logOnPort;
  // The log-on port that was set before init, put back in cleanup.
  LogOnPort* oldLogOn = nullptr;
  std::unique_ptr<QtPrinterCanvas> canvas;
  std::unique_ptr<TMainForm> form;
};

void MainWindowTest::init() {
  tmp = std::make_unique<QTemporaryDir>();
  QVERIFY(tmp->isValid());
  // The program handles paths in Windows-1252, so the Qt path is converted once here.
  root = Ansi(tmp->path().toStdString());
  for (const char* d : {"data", "export", "karten", "filter", "pdf"}) QDir(tmp->path()).mkpath(QLatin1String(d));
  exportFile = root + "/export/messung.csv";
  WriteFile(exportFile, kExport);
  chart = root + "/karten/nitrat.mwk";
  test::ChartLayout layout;
  // Three daily points; the chart tests later expect exactly these three.
  layout.data = test::DailyData(3);
  test::WriteChart(chart, layout);

  messages = std::make_unique<test::FakeMessages>();
  files = std::make_unique<test::FakeFileChooser>();
  dirs = std::make_unique<test::FakeDirChooser>();
  help = std::make_unique<test::FakeHelpViewer>();
  logOnPort = std::make_unique<QtLogOnPort>();
  oldLogOn = SetLogOnPort(logOnPort.get());
  // The printer canvas writes PDF files into the temporary pdf folder, so printing can be checked
  // by the files it leaves.
  canvas = std::make_unique<QtPrinterCanvas>(QtPrinterCanvas::Output::Pdf);
  canvas->SetPdfDirectory(tmp->filePath(QStringLiteral("pdf")));
  canvas->SetAnnouncePdf(false);

  MakeForm();
}

// The program file is placed in the temporary root, so the files looked up beside it
// (quintrel.fil, the help file, the QC settings) are the test's own. setCurrentDir is false, so
// the process's working directory is left alone.
void MainWindowTest::MakeForm() {
  form.reset();
  MainFormOptions options;
  options.start.programFile = root + "/quintrel";
  options.start.screenWidth = 1280;
  options.start.screenHeight = 1024;
  options.start.setCurrentDir = false;
  options.canvas = canvas.get();
  form = std::make_unique<TMainForm>(options);
  QVERIFY(form->StartOK());
}

// The form goes first because it holds the canvas and uses the ports. The old log-on port is set
// back before the Qt port is destroyed. The temporary directory goes last, after everything that
// may still use its files.
void MainWindowTest::cleanup() {
  form.reset();
  canvas.reset();
  SetLogOnPort(oldLogOn);
  logOnPort.reset();
  help.reset();
  dirs.reset();
  files.reset();
  messages.reset();
  tmp.reset();
}

// The log-on window runs modally from the form's first paint and blocks there. A timer firing
// every 20 ms inside that modal loop finds the window and types into it the way a user would.
void MainWindowTest::ShowAndLogOn(const QString& name, const QString& password) {
  bool seen = false;
  QTimer user;
  user.setInterval(20);
  connect(&user, &QTimer::timeout, this, [&] {
    if (auto* w = qobject_cast<TQNTLTit*>(QApplication::activeModalWidget())) {
      seen = true;
      // findText gives −1 for an unknown name; the next comparison then fails and shows which name
      // was missing.
      w->CBxN->setCurrentIndex(w->CBxN->findText(name));
      QCOMPARE(w->CBxN->currentText(), name);
      QTest::keyClicks(w->EP, password);
      QTest::keyClick(w->EP, Qt::Key_Return);
    }
  });
  user.start();
  form->resize(1200, 1000);
  form->show();
  // The first paint has been handled once log-on has finished, so the helper timer can be stopped.
  QTRY_VERIFY(!form->Controller().FirstPaintPending());
  user.stop();
  QVERIFY(seen);
  // A log-on that failed would end the program, so the form must still be running.
  QVERIFY(!form->Ended());
}

// Presses in the middle of the section. sectionViewportPosition accounts for horizontal scrolling,
// so the press lands on the right header even after the grid has scrolled.
void MainWindowTest::PressHeader(int column) {
  QHeaderView* h = form->SGCSV->horizontalHeader();
  const int x = h->sectionViewportPosition(column - 1) + h->sectionSize(column - 1) / 2;
  QTest::mousePress(h->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, h->height() / 2));
}

void MainWindowTest::PressCell(int column, int row) {
  const QModelIndex index = form->SGCSV->model()->index(row - 1, column - 1);
  const QRect r = form->SGCSV->visualRect(index);
  QTest::mousePress(form->SGCSV->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
}

void MainWindowTest::ReleaseGrid() {
  QTest::mouseRelease(form->SGCSV->viewport(), Qt::LeftButton);
}

// Imitates a drag without Qt's drag loop: an enter event, then a drop only if the enter was
// accepted. What is being dragged comes from the earlier press on the grid; the mime data only
// marks the drag as the program's own kind.
bool MainWindowTest::DragAndDrop(QWidget* target) {
  QMimeData mime;
  mime.setData(QLatin1String(kExportDragMime), QByteArray("1"));
  const QPoint at = target->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  return drop.isAccepted();
}

// Separator, selection term PROBE*, selection-term column A, date column B, no time
// column, date format 0, empty transfer list.
std::string MainWindowTest::WriteFilterFile(char separator) {
  // Only the second character varies between calls; the rest of the parameter line is written
  // unchanged.
  std::string param = "0" + std::string(1, separator) + "  0  1  0  00 0 000000";
  const std::string path = root + "/filter/nitrat.xfl";
  // A name line, the parameter line and the selection term, and no entry lines after them, so the
  // transfer list loaded from it is empty.
  WriteFile(path, "Nitrat im Ablauf\r\n" + param + "\r\nPROBE*\r\n");
  return path;
}

// The title is set before log-on; everything after it is set up by the first paint and the log-on.
void MainWindowTest::firstPaintLogsOnAndSetsUpTheWindow() {
  QCOMPARE(form->windowTitle(), QStringLiteral("Quintrel"));
  ShowAndLogOn();
  // The name is shortened to fit the label and written with three leading blanks.
  QCOMPARE(form->LbUser->text(), QString::fromUtf8("   Qualitätssicherungs-B."));
  QCOMPARE(form->minimumSize(), QSize(780, 614));
  QCOMPARE(form->NBFil->currentIndex(), 0);

  // Transfer list: 50 entry rows below the header, numbered.
  QAbstractItemModel* fsg = form->FSG->model();
  QCOMPARE(fsg->rowCount(), 50);
  QCOMPARE(fsg->columnCount(), 4);
  QCOMPARE(fsg->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Spalte"));
  QCOMPARE(fsg->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Bedingung [Spalte:Inhalt]"));
  QCOMPARE(fsg->headerData(3, Qt::Horizontal).toString(), QStringLiteral(" ---> Kontrollkarte"));
  QCOMPARE(fsg->index(0, 0).data().toString(), QStringLiteral("  1."));
  QCOMPARE(form->FSG->selectionBehavior(), QAbstractItemView::SelectRows);

  // Export grid: 702 columns A..ZZ with the row-number column as header, 300 rows.
  QAbstractItemModel* csv = form->SGCSV->model();
  // A to ZZ is 26 single letters plus 26 × 26 two-letter names, 702 columns.
  QCOMPARE(csv->columnCount(), 702);
  QCOMPARE(csv->rowCount(), 300);
  QCOMPARE(csv->headerData(0, Qt::Horizontal).toString(), QStringLiteral("        A"));
  QCOMPARE(csv->headerData(701, Qt::Horizontal).toString(), QStringLiteral("        ZZ"));
  QCOMPARE(csv->headerData(0, Qt::Vertical).toString(), QStringLiteral(" 1."));
  QCOMPARE(form->SGCSV->horizontalHeader()->sectionSize(5), 80);
  QCOMPARE(form->SGCSV->horizontalHeader()->sectionResizeMode(5), QHeaderView::Interactive);

  // Lists as the model fills them.
  QCOMPARE(form->CBxSBG->count(), 702);
  QCOMPARE(form->CBxZeit->itemText(0), QStringLiteral("keine"));
  QCOMPARE(form->CBxOFZ->count(), 100);
  QCOMPARE(form->CBxDFormat->count(), 10);
  // The digit formats say beside them that separated dates are taken ("JJJJMMTT" is entry 4).
  QVERIFY(form->CBxDFormat->itemData(4, Qt::ToolTipRole).toString().contains(QStringLiteral("2024-03-05")));
  QVERIFY(form->CBxDFormat->itemData(0, Qt::ToolTipRole).toString().isEmpty());
  QCOMPARE(form->EdSPC->text(), QStringLiteral(","));

  // Menus with their accelerator marks; hints as tooltips.
  QCOMPARE(form->MDatei->title(), QStringLiteral("&Datei"));
  QCOMPARE(form->MExport->title(), QStringLiteral("&Export-Datei"));
  QCOMPARE(form->Action(ctlMExpRun)->text(), QStringLiteral("&Daten in Kontrollkarten exportieren"));
  QVERIFY(form->Action(ctlMExit)->text().startsWith(QStringLiteral("&Ende")));
  QCOMPARE(form->FilNewBtn->toolTip(), QStringLiteral("Filter neu anlegen"));
  QCOMPARE(form->BtnDel->toolTip(), QString::fromUtf8("Markierten Eintrag löschen"));
  QVERIFY(form->Action(ctlMBaseData)->isVisible());
  // Taking an entry is only possible while an entry is being edited, so the action starts
  // disabled.
  QVERIFY(!form->Action(ctlMTakeEntry)->isEnabled());
}

void MainWindowTest::wholeRunThroughTheWindow() {
  ShowAndLogOn();
  TMainForm& f = *form;

  // Open the filter and the export file through the file-chooser port.
  files->Pick(WriteFilterFile(';'));
  QTest::mouseClick(f.FilOpenBtn, Qt::LeftButton);
  QCOMPARE(f.EFiBez->text(), QStringLiteral("Nitrat im Ablauf"));
  QCOMPARE(f.ESBG->text(), QStringLiteral("PROBE*"));
  // The separator field now shows the separator read from the filter file.
  QCOMPARE(f.EdSPC->text(), QStringLiteral(";"));
  QVERIFY(f.windowTitle().endsWith(QStringLiteral("nitrat.xfl")));
  files->Pick(exportFile);
  QTest::mouseClick(f.CSVBtn, Qt::LeftButton);
  QCOMPARE(f.LBCsvFile->text(), QString::fromStdString(Utf8(exportFile)));
  // Row index 1 is the first data line below the header row, and column index 3 is D, the
  // parameter.
  QCOMPARE(f.SGCSV->model()->index(1, 3).data().toString(), QStringLiteral("NO3"));
  QCOMPARE(f.SGCSV->model()->headerData(0, Qt::Vertical).toString(), QStringLiteral("  1."));

  // Column C's header dragged onto the time list selects C (entry 3, after "keine").
  PressHeader(3);
  QVERIFY(DragAndDrop(f.CBxZeit));
  ReleaseGrid();
  QCOMPARE(f.CBxZeit->currentText(), QStringLiteral("C"));
  QCOMPARE(f.Controller().Form().timeColumn, 3);

  // A new entry: value column E, condition D:NO3 (a cell's text dragged onto the
  // content field), the chart from the chart dialog.
  f.FSG->selectRow(0);
  QTest::mouseClick(f.BtnEdit, Qt::LeftButton);
  QCOMPARE(f.NBFil->currentIndex(), 1);
  PressHeader(5);
  QVERIFY(DragAndDrop(f.CBxWert));
  ReleaseGrid();
  QCOMPARE(f.CBxWert->currentText(), QStringLiteral("E"));
  PressHeader(4);
  QVERIFY(DragAndDrop(f.CBxBed));
  ReleaseGrid();
  PressCell(4, 2);  // " NO3 " in row 2, column D
  QVERIFY(DragAndDrop(f.EBed));
  ReleaseGrid();
  QCOMPARE(f.EBed->text(), QStringLiteral("NO3"));
  files->Pick(chart);
  QTest::mouseClick(f.ChartFBtn, Qt::LeftButton);
  QCOMPARE(f.EChartFile->text(), QString::fromStdString(Utf8(chart)));
  QCOMPARE(f.EChartBez->text(), QStringLiteral("Testkarte"));
  // Taking the entry goes back to the first page and writes the entry into the selected row.
  // Column texts start with a blank.
  QTest::mouseClick(f.BtnTake, Qt::LeftButton);
  QCOMPARE(f.NBFil->currentIndex(), 0);
  QAbstractItemModel* fsg = f.FSG->model();
  QCOMPARE(fsg->index(0, 1).data().toString(), QStringLiteral(" E"));
  QCOMPARE(fsg->index(0, 2).data().toString(), QStringLiteral(" D:NO3"));
  QCOMPARE(fsg->index(0, 3).data().toString(), QString::fromStdString(Utf8(chart)));

  // The transfer: its log window shows the result; "&Drucken" prints it to PDF.
  std::vector<std::string> logLines;
  bool printed = false;
  // The hook runs before the log window is shown. It captures the lines and queues the print and
  // OK clicks, so they happen once the window is up, outside the hook.
  f.LogView().beforeShow = [&](TMChInpDlg& log) {
    logLines = log.Lines();
    QCOMPARE(log.windowTitle(), QStringLiteral("Daten - Export"));
    // One more line than newlines: the memo shows exactly the log's lines.
    QCOMPARE(log.PMemo->toPlainText().count(QLatin1Char('\n')) + 1, int(logLines.size()));
    QVERIFY(log.PMemo->isReadOnly());
    QTimer::singleShot(0, &log, [&log, &printed] {
      QTest::mouseClick(log.BtnPrn, Qt::LeftButton);
      printed = true;
      QTest::mouseClick(log.OkBtn, Qt::LeftButton);
    });
  };
  // Cleared so that only messages raised by the transfer count.
  messages->Clear();
  QTest::mouseClick(f.ExpBtn, Qt::LeftButton);
  QVERIFY2(messages->dialogs.empty(), messages->LastText().c_str());
  // The log window stays beside the main window: the button is pressed after the run.
  QTRY_VERIFY(printed);
  // Of the four data rows, PROBE* keeps the three PROBE rows and the condition D:NO3 keeps two of
  // those. KALIB is dropped by the selection term and NH4 by the condition, which gives "2 von 2".
  QVERIFY(Contains(logLines, "2 von 2 Werten übernommen"));
  const QStringList pdfs = canvas->WrittenFiles();
  QCOMPARE(pdfs.size(), 1);
  QVERIFY(QFileInfo(pdfs.first()).size() > 0);
  // Three points from init plus the two taken over makes 5 lines in the chart's data section.
  const std::vector<std::string> data = test::SectionLines(test::ReadEncodedLines(chart), "[DATA]");
  QCOMPARE(int(data.size()), 5);
  // rfind with position 0 tests a prefix: the fourth line is the first new value with its date and
  // time.
  QVERIFY(data[3].rfind("7.5^05.03.24  08:15", 0) == 0);

  // Closing: the changed filter is discarded, then "Beenden?".
  messages->Answer(mrYes);
  messages->Answer(mrYes);
  QVERIFY(f.close());
  QCOMPARE(Utf8Of(ToQt(messages->dialogs.back().text)), std::string("Beenden?"));
  QVERIFY(f.Ended());
}

void MainWindowTest::separatorFieldTypesAndShowsATab() {
  ShowAndLogOn();
  TMainForm& f = *form;
  f.EdSPC->setFocus();
  f.EdSPC->selectAll();
  // Tab typed into the separator field becomes the separator itself instead of moving the focus,
  // and it is shown as an arrow (U+2192).
  QTest::keyClick(f.EdSPC, Qt::Key_Tab);
  QCOMPARE(f.Controller().Form().EdSPC, std::string("\t"));
  QCOMPARE(f.EdSPC->text(), QString(QChar(0x2192)));
  // Focus can only be checked while the window is active, so an inactive window passes too.
  QVERIFY(f.EdSPC->hasFocus() || !f.isActiveWindow());

  // Capitals as typed in the selection term.
  f.ESBG->clear();
  QTest::keyClicks(f.ESBG, QStringLiteral("probe*"));
  QCOMPARE(f.ESBG->text(), QStringLiteral("PROBE*"));
  QCOMPARE(f.Controller().Form().ESBG, std::string("PROBE*"));

  // A filter whose separator is a tab shows it as the arrow.
  messages->Answer(mrYes);  // discard the changes made above
  files->Pick(WriteFilterFile('\t'));
  // The menu action leads through the same file-chooser port as the open button.
  f.Action(ctlMFilOpen)->trigger();
  QCOMPARE(f.EdSPC->text(), QString(QChar(0x2192)));
  QCOMPARE(f.Controller().Form().EdSPC, std::string("\t"));
}

// Every label and field of a page lies inside the window, shows its whole text and
// covers no other control.
void ExpectNothingHidden(QWidget* page, const char* size) {
  QWidget* window = page->window();
  std::vector<QWidget*> controls;
  for (QWidget* w : page->findChildren<QWidget*>()) {
    if (!w->isVisible() || qobject_cast<QComboBox*>(w->parentWidget())) continue;
    if (qobject_cast<QLabel*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
        qobject_cast<QAbstractButton*>(w))
      if (!qobject_cast<QComboBox*>(w->parentWidget()) && !qobject_cast<QLineEdit*>(w->parentWidget()))
        controls.push_back(w);
  }
  QVERIFY2(!controls.empty(), size);
  const QRect inside = window->rect();
  for (QWidget* w : controls) {
    const QString what = QStringLiteral("%1 %2 at %3").arg(w->objectName(), QString::fromUtf8(size),
                                                          QLatin1String(page->objectName().toLatin1()));
    // Mapped to window coordinates, so rectangles of widgets with different parents can be
    // compared.
    const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
    QVERIFY2(inside.contains(r), qPrintable(what + QStringLiteral(" leaves the window")));
    // Only the first line of a multi-line label is measured against its width.
    if (auto* l = qobject_cast<QLabel*>(w); l && !l->text().isEmpty())
      QVERIFY2(l->width() >= l->fontMetrics().horizontalAdvance(l->text().split(QLatin1Char('\n')).first()),
               qPrintable(l->text() + QStringLiteral(" is cut at ") + QString::fromUtf8(size)));
    for (QWidget* o : controls) {
      if (o == w || o->isAncestorOf(w) || w->isAncestorOf(o)) continue;
      const QRect ro(o->mapTo(window, QPoint(0, 0)), o->size());
      QVERIFY2(!r.intersects(ro), qPrintable(what + QStringLiteral(" covers ") + o->objectName()));
    }
  }
}

void MainWindowTest::layoutFollowsTheWindowSize() {
  ShowAndLogOn();
  TMainForm& f = *form;
  // Given a name so that failure messages can name the label.
  f.LbabNr->setObjectName(QStringLiteral("LbabNr"));
  struct Size {
    int width, height;
    const char* name;
  } sizes[] = {{780, 641, "first size"}, {1100, 1000, "larger"}, {1600, 1200, "maximised"}, {780, 641, "back"}};
  for (const Size& s : sizes) {
    f.resize(s.width, s.height);
    QTRY_COMPARE(f.size(), QSize(s.width, s.height));
    // The filter panel takes half the window when that is enough for its controls.
    QTRY_COMPARE(f.PFilter->height(), std::max(s.height / 2 + 5, f.PFilter->minimumSizeHint().height()));
    // The chart column of the transfer list takes the rest of the grid.
    QHeaderView* h = f.FSG->horizontalHeader();
    // The header is exactly as wide as the viewport, so the last column fills the rest of the grid
    // with no gap or scrolling.
    QTRY_COMPARE(h->length(), f.FSG->viewport()->width());
    for (int page : {0, 1}) {
      f.NBFil->setCurrentIndex(page);
      // qWait(0) lets pending layout events run after the page switch, before anything is
      // measured.
      QTest::qWait(0);
      ExpectNothingHidden(f.NBFil->currentWidget(), s.name);
    }
    f.NBFil->setCurrentIndex(0);
    // "ab lfd. Nr." stands beside its list.
    QVERIFY(f.LbabNr->isVisible());
    QVERIFY(f.LbabNr->x() + f.LbabNr->width() <= f.CBxabNr->x());
    QCOMPARE(f.LbabNr->y() + f.LbabNr->height() / 2, f.CBxabNr->y() + f.CBxabNr->height() / 2);
  }
}

void MainWindowTest::exportColumnsShowTheirTexts() {
  ShowAndLogOn();
  TMainForm& f = *form;
  // Four columns, the last with a 200-character remark, to show the width cap.
  WriteFile(exportFile, "Bezeichnung;Datum;Nitrat [mg/l];Bemerkung\r\n"
                        "PROBE 1;05.03.2024;7,5;" + std::string(200, 'x') + "\r\n");
  // A ";" filter is opened so that the lines split into their four columns.
  WriteFilterFile(';');
  files->Pick(root + "/filter/nitrat.xfl");
  QTest::mouseClick(f.FilOpenBtn, Qt::LeftButton);
  files->Pick(exportFile);
  QTest::mouseClick(f.CSVBtn, Qt::LeftButton);
  const QFontMetrics fm = f.SGCSV->fontMetrics();
  QAbstractItemModel* m = f.SGCSV->model();
  int widest = 0;
  for (int c = 0; c < 4; ++c) {
    const int text = fm.horizontalAdvance(m->index(0, c).data().toString());
    widest = std::max(widest, f.SGCSV->columnWidth(c));
    // The first three columns must be wider than their first row's text; the remark column is
    // checked against the cap below.
    if (c < 3) QVERIFY2(f.SGCSV->columnWidth(c) > text, qPrintable(m->index(0, c).data().toString()));
  }
  // The long remark is capped and leaves the others in sight.
  QVERIFY(f.SGCSV->columnWidth(3) < fm.horizontalAdvance(QString(200, QLatin1Char('x'))));
  QVERIFY(f.SGCSV->columnWidth(0) + f.SGCSV->columnWidth(1) + f.SGCSV->columnWidth(2) < f.SGCSV->viewport()->width());
  // Columns without text stay narrow.
  QVERIFY(f.SGCSV->columnWidth(6) < widest);
}

void MainWindowTest::logWindowStaysBesideAndOpensAgain() {
  ShowAndLogOn();
  TMainForm& f = *form;
  // Before any transfer there is no log to show again.
  QVERIFY(!f.MShowLastLog->isEnabled());
  TransferLog log;
  log.WriteHead(root + "/export/messung.csv");
  log.Add(Ansi("  E  [ D:NO3 ]   ---> ") + chart);
  log.AddIndented(Ansi("2 von 2 Werten übernommen"));
  log.WriteClosing();
  f.LogView().ShowLog(log, 0);
  TMChInpDlg* w = f.LogView().Window();
  QVERIFY(w);
  QVERIFY(w->isVisible());
  // Not modal: the main window stays usable while the log is open.
  QVERIFY(!w->isModal());
  QVERIFY(QApplication::activeModalWidget() == nullptr);
  // Resizable from its first size up; the chart's file name comes first.
  QVERIFY(w->maximumWidth() > w->width() && w->maximumHeight() > w->height());
  QCOMPARE(w->minimumSize(), w->size());
  // The chart path from the entry line is shown as the file name first, then its directory in
  // parentheses.
  QVERIFY(w->PMemo->toPlainText().contains(QStringLiteral("---> nitrat.mwk   (") + tmp->path() + QStringLiteral("/karten)")));
  QCOMPARE(w->Lines(), log.Lines());

  // Escape only hides the window. The same object is shown again by the menu item, with the same
  // lines.
  QTest::keyClick(w, Qt::Key_Escape);
  QTRY_VERIFY(!w->isVisible());
  QVERIFY(f.isVisible());
  QVERIFY(f.MShowLastLog->isEnabled());
  f.MShowLastLog->trigger();
  QTRY_VERIFY(w->isVisible());
  QCOMPARE(f.LogView().Window(), w);
  QCOMPARE(w->Lines(), log.Lines());
  w->close();
}

// The help window is opened before log-on and stays open. The test runs the real event loop with
// quit-on-last-window-closed set, so the loop ends only if the program's exit closes every window.
void MainWindowTest::helpWindowEndsWithTheProgram() {
  HelpWindow helpWindow;
  helpWindow.show();
  QVERIFY(QTest::qWaitForWindowExposed(&helpWindow));
  ShowAndLogOn();
  // "Datei > Ende > Ja" with the help open: the program's loop ends.
  messages->Answer(mrYes);
  QTimer::singleShot(0, form.get(), [this] { form->Action(ctlMExit)->trigger(); });
  bool hung = false;
  // If the loop is still running after 5 s, it is stopped with code 1 and hung is set, which fails
  // the test.
  QTimer::singleShot(5000, qApp, [&hung] {
    hung = true;
    QApplication::exit(1);
  });
  const bool quits = QApplication::quitOnLastWindowClosed();
  QApplication::setQuitOnLastWindowClosed(true);
  const int rc = QApplication::exec();
  // The setting is put back so later tests keep their own quit behaviour.
  QApplication::setQuitOnLastWindowClosed(quits);
  QVERIFY2(!hung, "the help window kept the program running");
  QCOMPARE(rc, 0);
  QVERIFY(form->Ended());
}

void MainWindowTest::keysReachTheirCommands() {
  WriteFile(root + "/quintrel.chm", "");  // the help pages come from the fake viewer
  ShowAndLogOn();
  TMainForm& f = *form;
  f.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&f));
  // The standard keys open the file commands.
  const std::pair<QKeySequence, MainControl> keys[] = {{QKeySequence::Open, ctlMFilOpen},
                                                       {QKeySequence::Save, ctlMFilSave},
                                                       {QKeySequence::New, ctlMFilNew},
                                                       {QKeySequence::Print, ctlMFilPrint}};
  for (const auto& [key, control] : keys) QCOMPARE(f.Action(control)->shortcut(), key);
  // The fake chooser cancels the next request; only the number of requests is checked.
  files->Cancel();
  QTest::keySequence(&f, QKeySequence::Open);
  QCOMPARE(int(files->requests.size()), 1);

  // F1 shows the page of the part being worked in.
  help->calls.clear();
  f.EFiBez->setFocus();
  QTest::keyClick(f.EFiBez, Qt::Key_F1);
  QCOMPARE(int(help->calls.size()), 1);
  // The help page follows the widget that has focus: the filter name field leads to the filter
  // page, the grid to the general page.
  QCOMPARE(help->calls.back().pagePath, std::string("/html/deffilterl.htm"));
  f.SGCSV->setFocus();
  QTest::keyClick(f.SGCSV, Qt::Key_F1);
  QCOMPARE(int(help->calls.size()), 2);
  QCOMPARE(help->calls.back().pagePath, std::string("/html/allgbed.htm"));

  // Alt+X asks "Beenden?" once and opens no menu.
  messages->Clear();
  messages->Answer(mrNo);
  QTest::keyClick(&f, Qt::Key_X, Qt::AltModifier);
  QTRY_COMPARE(int(messages->dialogs.size()), 1);
  QCOMPARE(Utf8Of(ToQt(messages->dialogs.back().text)), std::string("Beenden?"));
  // Alt+X went to the exit command, and no menu popup opened.
  QVERIFY(QApplication::activePopupWidget() == nullptr);
  QVERIFY(!f.Ended());
}

void MainWindowTest::mnemonicsDoNotClash() {
  ShowAndLogOn();
  // Returns the lower-cased character after the first '&', or a null QChar when there is none.
  auto mnemonic = [](const QString& text) {
    const int at = text.indexOf(QLatin1Char('&'));
    return at >= 0 && at + 1 < text.size() ? text.at(at + 1).toLower() : QChar();
  };
  auto expectDistinct = [&](const QList<QAction*>& actions, const QString& where) {
    QSet<QChar> seen;
    for (QAction* a : actions) {
      if (a->isSeparator()) continue;
      const QChar m = mnemonic(a->text());
      // Every action needs a mnemonic, and no letter may repeat within the same bar or menu.
      QVERIFY2(!m.isNull(), qPrintable(where + QStringLiteral(": no mnemonic in ") + a->text()));
      QVERIFY2(!seen.contains(m), qPrintable(where + QStringLiteral(": ") + a->text() + QStringLiteral(" repeats ") + m));
      seen.insert(m);
    }
  };
  expectDistinct(form->menuBar()->actions(), QStringLiteral("menu bar"));
  for (QMenu* m : {form->MDatei, form->MFilterEdit, form->MExport, form->MHelp}) expectDistinct(m->actions(), m->title());
  // The menu bar's letters are no shortcut of a command.
  for (QAction* bar : form->menuBar()->actions())
    for (QAction* a : form->findChildren<QAction*>())
      if (!a->shortcut().isEmpty())
        QVERIFY2(a->shortcut() != QKeySequence(Qt::ALT | mnemonic(bar->text()).toUpper().unicode()),
                 qPrintable(a->text()));
}

void MainWindowTest::editingDisablesWhatTheRulesSay() {
  ShowAndLogOn();
  TMainForm& f = *form;
  // A row must be selected for editing to start.
  f.FSG->selectRow(3);
  QTest::mouseClick(f.BtnEdit, Qt::LeftButton);
  QVERIFY(f.Controller().Form().EntryEditing);
  QCOMPARE(f.Controller().Values().HelpContext, 2000);
  for (QWidget* w : std::initializer_list<QWidget*>{f.BtnDel, f.BtnEdit, f.BtnUp, f.BtnDown, f.ExitBtn,
                                                    f.FilNewBtn, f.FilOpenBtn, f.ExpBtn})
    QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
  QVERIFY(!f.MDatei->menuAction()->isEnabled());
  QVERIFY(!f.Action(ctlMExpRun)->isEnabled());
  QVERIFY(f.Action(ctlMTakeEntry)->isEnabled());
  QVERIFY(f.CSVBtn->isEnabled());

  // Closing is refused with a beep while editing.
  messages->Clear();
  // While an entry is being edited, closing is refused with a beep and no question.
  QVERIFY(!f.close());
  QCOMPARE(messages->beeps, 1);
  QVERIFY(messages->dialogs.empty());

  // Aborting the edit returns to the first page and enables what editing had disabled.
  f.Action(ctlMAbortEdit)->trigger();
  QCOMPARE(f.NBFil->currentIndex(), 0);
  QVERIFY(f.BtnDel->isEnabled());
  QVERIFY(f.MDatei->menuAction()->isEnabled());
  QVERIFY(!f.Action(ctlMTakeEntry)->isEnabled());
}

void MainWindowTest::dropsOnlyWhereTheRulesAllow() {
  ShowAndLogOn();
  TMainForm& f = *form;
  files->Pick(exportFile);
  // The export file is opened through the menu action, which uses the same file-chooser port.
  f.Action(ctlMExpOpen)->trigger();
  // This export file needs ";" as separator; with "," it is one column, which is
  // enough to drag from.
  messages->Clear();

  // A header is not taken by a text field, a cell not by a list.
  PressHeader(2);
  // A column header dropped on a text field is refused. After the release, the drag state returns
  // to dragNothing.
  QVERIFY(!DragAndDrop(f.ESBG));
  ReleaseGrid();
  QCOMPARE(f.Controller().Form().DragKind, int(dragNothing));
  PressCell(1, 2);
  QVERIFY(!DragAndDrop(f.CBxSBG));
  ReleaseGrid();
  // The list's index must still match the controller's, so the refused drop changed nothing.
  QCOMPARE(f.CBxSBG->currentIndex(), f.Controller().Form().CBxSBG.index);

  // A cell's text onto the selection-term field replaces it.
  PressCell(1, 2);
  QVERIFY(DragAndDrop(f.ESBG));
  ReleaseGrid();
  QVERIFY(!f.ESBG->text().isEmpty());
  // The field shows exactly the text the controller stored.
  QCOMPARE(Utf8Of(f.ESBG->text()), Utf8(f.Controller().Form().ESBG));

  // The row-number column starts no drag; foreign drags are refused.
  QMimeData foreign;
  foreign.setText(QStringLiteral("X"));
  QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &foreign, Qt::LeftButton, Qt::NoModifier);
  // A drag carrying only plain text is not the program's kind and is refused at enter.
  QApplication::sendEvent(f.CBxDatum, &enter);
  QVERIFY(!enter.isAccepted());
}

void MainWindowTest::closingIsRefusedOnNo() {
  ShowAndLogOn();
  messages->Answer(mrNo);
  QVERIFY(!form->close());
  QCOMPARE(Utf8Of(ToQt(messages->dialogs.back().text)), std::string("Beenden?"));
  QVERIFY(!form->Ended());
  QVERIFY(form->isVisible());
  // Alt+X is "&Ende".
  messages->Answer(mrYes);
  form->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(form.get()));
  // Alt+X triggers "&Ende" with Yes queued. QTRY waits until the form reports that it has ended.
  QTest::keyClick(form.get(), Qt::Key_X, Qt::AltModifier);
  QTRY_VERIFY(form->Ended());
}

void MainWindowTest::aboutWindowShowsVersion() {
  ShowAndLogOn();
  bool seen = false;
  // The info window runs modally; the zero-delay timer fires inside its loop and closes it with
  // accept.
  QTimer::singleShot(0, this, [&] {
    auto* about = qobject_cast<TQNTLAbout*>(QApplication::activeModalWidget());
    QVERIFY(about);
    seen = true;
    QCOMPARE(about->windowTitle(), QStringLiteral("QUINTREL-Info"));
    QVERIFY(about->LVersion->text().contains(QStringLiteral("1.11")));
    QCOMPARE(about->LText1->text(), QStringLiteral("Daten-Export aus CSV-Dateien (csv, prn, tcf, txt, ...)"));
    QCOMPARE(about->LText2->text(), QStringLiteral("in ORV-Regelkarten"));
    about->accept();
  });
  form->Action(ctlMHelpInfo)->trigger();
  QVERIFY(seen);
  // The help button opens the page of the current help context.
  QTest::mouseClick(form->HlpBtn, Qt::LeftButton);
  // Either the help viewer was called or a message was shown; only that something happened is
  // checked.
  QCOMPARE(int(help->calls.size()) + int(messages->dialogs.size()) > 0, true);
}

void MainWindowTest::restrictedUserRunsButCannotEdit() {
  // Base data with a full-rights and a restricted user, connected beside the program.
  QDir(tmp->path()).mkpath(QStringLiteral("orv"));
  const std::string base = root + "/orv/orvbasis.dat";
  // Person lines as in the base data: a rights digit, the password field, then the name.
  test::WriteEncodedLines(base, {"ORV Basisdaten", "[PERSONEN]", "0LABOR     Dr. Anna Berger",
                                 "2PRAKTIKUM Lea Wagner"});
  // quintrel.fil beside the program names the base data file; the form is rebuilt so it reads that
  // file.
  WriteFile(root + "/quintrel.fil", base + "\r\n");
  MakeForm();
  // The password is typed in small letters; the log-on window keeps it in capitals.
  ShowAndLogOn(QStringLiteral("Lea Wagner"), QStringLiteral("praktikum"));
  TMainForm& f = *form;
  QCOMPARE(f.LbUser->text(), QStringLiteral("   Lea Wagner"));
  QVERIFY(!f.PFilter->isEnabled());
  QVERIFY(!f.EFiBez->isEnabled());
  for (QWidget* w : std::initializer_list<QWidget*>{f.FilNewBtn, f.FilSavBtn, f.BtnUp, f.BtnDown, f.BtnDel, f.BtnEdit})
    QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
  QVERIFY(!f.MFilterEdit->menuAction()->isEnabled());
  QVERIFY(!f.Action(ctlMFilNew)->isEnabled());
  QVERIFY(!f.Action(ctlMFilSaveAs)->isEnabled());
  QVERIFY(!f.Action(ctlMBaseData)->isVisible());
  // Opening and exporting stay available; only editing is shut off.
  QVERIFY(f.FilOpenBtn->isEnabled() && f.CSVBtn->isEnabled() && f.ExpBtn->isEnabled());

  // Opening a filter and an export file and running the transfer still work.
  std::string param = "0;  0  1  3  00 0 000000";
  const std::string filter = root + "/filter/nitrat.xfl";
  // This filter has one entry line, built by EncodeEntryLine, so a transfer can run without
  // editing.
  WriteFile(filter, "Nitrat\r\n" + param + "\r\nPROBE*\r\n" + EncodeEntryLine({" E", " D:NO3", chart}) + "\r\n");
  files->Pick(filter);
  QTest::mouseClick(f.FilOpenBtn, Qt::LeftButton);
  QCOMPARE(f.FSG->model()->index(0, 1).data().toString(), QStringLiteral(" E"));
  files->Pick(exportFile);
  QTest::mouseClick(f.CSVBtn, Qt::LeftButton);
  std::vector<std::string> logLines;
  f.LogView().beforeShow = [&](TMChInpDlg& log) {
    logLines = log.Lines();
    // The log window is accepted from a queued call once it is shown, so the export click returns.
    QTimer::singleShot(0, &log, &QDialog::accept);
  };
  QTest::mouseClick(f.ExpBtn, Qt::LeftButton);
  QVERIFY(Contains(logLines, "2 von 2 Werten übernommen"));
  // The filter panel stays disabled after the run.
  QVERIFY(!f.PFilter->isEnabled());
}

void MainWindowTest::dateiMenuShowsAChart() {
  ShowAndLogOn();
  QAction* show = form->findChild<QAction*>(QStringLiteral("MChartShow"));
  QVERIFY(show);
  QCOMPARE(show->text(), QString::fromUtf8("K&ontrollkarte anzeigen …"));
  QVERIFY(form->MDatei->actions().contains(show));
  files->Pick(chart);
  show->trigger();
  QVERIFY(!files->requests.empty());
  // The file request offers four filter entries.
  QCOMPARE(files->requests.back().filterItems.size(), std::size_t(4));
  TChartWindow* w = nullptr;
  // The chart window is found among the visible top-level windows; with several, the last one
  // found is used.
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* c = qobject_cast<TChartWindow*>(top); c && c->isVisible()) w = c;
  QVERIFY(w);
  QCOMPARE(w->Chart().points.size(), std::size_t(3));
  w->close();
}

// "QC-Regeln": the rule set for every chart without its own choice, kept beside the program.
void MainWindowTest::dateiMenuChoosesTheQcRules() {
  ShowAndLogOn();
  QAction* rules = form->findChild<QAction*>(QStringLiteral("MQcRules"));
  QVERIFY(rules);
  QVERIFY(form->MDatei->actions().contains(rules));
  bool seen = false;
  // The rules dialog is modal; the queued lambda runs inside its loop, switches the choice and
  // presses OK.
  QTimer::singleShot(0, this, [&] {
    auto* dialog = qobject_cast<TQcRulesDialog*>(QApplication::activeModalWidget());
    QVERIFY(dialog);
    seen = true;
    QVERIFY(dialog->Nordtest->isChecked());
    dialog->Westgard->setChecked(true);
    QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
  });
  rules->trigger();
  QVERIFY(seen);
  // The choice is checked twice: in the program's values in memory, and in the settings file
  // beside the program after reloading it.
  const ProgramValues& pv = form->Controller().Values();
  QCOMPARE(pv.QcChoices.DefaultRuleSet(), QcRuleSet::Westgard);
  QcSettings written(QcSettingsFileName(pv.ProgDir, pv.BaseName));
  written.Load();
  QCOMPARE(written.DefaultRuleSet(), QcRuleSet::Westgard);
  QVERIFY(messages->dialogs.empty());
}

QTEST_MAIN(MainWindowTest)
#include "test_main_window.moc"
