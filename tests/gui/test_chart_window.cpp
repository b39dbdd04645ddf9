// The chart window on real chart files: what the plot shows first and on request,
// the table and findings, the tooltip, PDF (read back with pdftotext), PNG and the
// print without a printer; and the three ways it opens: the transfer log, the
// Datei menu's file dialog, and the run's new values marked.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QPainter>
#include <QWheelEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "chart/qc_settings.h"
#include "chart/transfer_log.h"
#include "core/cp1252.h"
#include "dialogs/help.h"
#include "gui/chart_window.h"
#include "gui/dlg_box.h"
#include "gui/grad_btn.h"
#include "gui/qt_text.h"
#include "gui/transfer_log_window.h"
#include "support/chart_fixture.h"
#include "support/fake_choosers.h"
#include "support/fake_messages.h"

using namespace quintrel;
using namespace quintrel::test;

namespace {

// Mean 10, s 1 from entry 1: 70 values 9 and 11, then 2500 (a typing error for
// 25,00), a text, and 10.
ChartLayout Layout() {
  // The tests below rely on this numbering: the 70 daily values are entries 1 to 70, and the three
  // appended lines are entries 71, 72 and 73. In the table these are rows 70, 71 and 72.
  ChartLayout l;
  l.title = Ansi("Blei Kontrollstandard Ö");
  l.limits = {"   1 10^1^13^13^12^8^7^7^15"};
  l.data = DailyData(70, {"9", "11"});
  l.data.push_back(DataLine("2500", "05.03.24  08:05", "Berger / LAUF.DAT", Ansi("Tippfehler")));
  l.data.push_back(DataLine("n.b.", "06.03.24  08:05"));
  l.data.push_back(DataLine("10", "07.03.24  08:05"));
  return l;
}

// Only visible windows count, so a window that CloseAll has closed is not counted again even if it
// still exists.
QList<TChartWindow*> OpenWindows() {
  QList<TChartWindow*> found;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* c = qobject_cast<TChartWindow*>(w); c && c->isVisible()) found << c;
  return found;
}

void CloseAll() {
  for (TChartWindow* w : OpenWindows()) w->close();
  // Letting the closes take effect here means the next test starts its window counts from zero.
  QApplication::processEvents();
}

} // namespace

class ChartWindowTest : public QObject {
  Q_OBJECT

private:
  // The directory lives for the whole run; chart and settings files written by one test stay there
  // for the tests after it.
  QTemporaryDir dir;
  std::string chart;

private slots:
  void initTestCase() {
    QVERIFY(dir.isValid());
    chart = FromQt(dir.filePath(QStringLiteral("blei.mwk")));
    // The shared chart is written once for the whole run; tests that need a different chart write
    // their own file beside it.
    WriteChart(chart, Layout());
  }
  // Each test ends with every chart window closed, so OpenWindows in the next test sees only what
  // that test opened.
  void cleanup() { CloseAll(); }

  void showsTheLastSixtyEntriesFirstAndAllOnRequest() {
    FakeMessages messages;
    TChartWindow* w = OpenChartWindow(chart, {}, nullptr, false);
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Kontrollkarte – Blei Kontrollstandard Ö"));
    QVERIFY(!w->isModal());
    QCOMPARE(w->Chart().points.size(), std::size_t(73));
    // Sixty entries up to the last: 73 − 60 + 1 = 14, so the first view is entries 14 to 73.
    QCOMPARE(w->Plot->Options().firstEntry, 14);
    QCOMPARE(w->Plot->Options().lastEntry, 73);
    QVERIFY(w->AllBox->isEnabled());
    w->AllBox->setChecked(true);
    QCOMPARE(w->Plot->Options().firstEntry, 1);
    w->AllBox->setChecked(false);
    QCOMPARE(w->Plot->Options().firstEntry, 14);
    QVERIFY(messages.dialogs.empty());
  }

  void tableAndFindingsShowTheDataAsStored() {
    TChartWindow* w = OpenChartWindow(chart, {}, nullptr, false);
    QVERIFY(w);
    QCOMPARE(w->Table->rowCount(), 73);
    // Row index is entry minus one: entry 71, the 2500, is row 70.
    QCOMPARE(w->Table->item(70, 2)->text(), QStringLiteral("2500"));
    // The stored date has two spaces before the time; the table shows one.
    QCOMPARE(w->Table->item(70, 1)->text(), QStringLiteral("05.03.24 08:05"));
    QCOMPARE(w->Table->item(70, 4)->text(), QStringLiteral("Tippfehler"));
    QCOMPARE(w->Table->item(70, 7)->text(), QStringLiteral("CL"));
    // A text is kept and shown.
    QCOMPARE(w->Table->item(71, 2)->text(), QStringLiteral("n.b."));
    QCOMPARE(w->Table->item(71, 7)->text(), QString());
    // Only the 2500 gives a finding; the text entry at row 71 gets neither a severity nor a
    // z-score.
    QCOMPARE(w->Findings().size(), std::size_t(1));
    QCOMPARE(w->Findings()[0].entry, 71);
    QCOMPARE(w->FindingsTable->rowCount(), 1);
    QCOMPARE(w->FindingsTable->item(0, 0)->text(), QStringLiteral("71"));
    QCOMPARE(w->FindingsTable->item(0, 2)->text(), QStringLiteral("CL"));
    QCOMPARE(w->FindingsTable->item(0, 3)->text(), QStringLiteral("außer Kontrolle"));
    // The finding's own sentence, naming the value and its severity.
    QCOMPARE(w->FindingsTable->item(0, 4)->text(), ToQt(w->Findings()[0].text));
    QVERIFY(w->FindingsTable->item(0, 4)->text().startsWith(QStringLiteral("Wert 2500 vom 05.03.24 08:05: ")));
    QVERIFY(w->FindingsTable->item(0, 4)->text().contains(QStringLiteral("außer Kontrolle")));
    QVERIFY2(w->Summary->text().contains(QStringLiteral("1 außer Kontrolle, 0 außer statistischer Kontrolle, 0 Warnungen")),
             qPrintable(w->Summary->text()));
    // Per period in view: n, mean, s and CV %.
    QVERIFY2(w->Statistics->text().startsWith(QStringLiteral("Einträge 14 bis 73: n 59, x̄ ")),
             qPrintable(w->Statistics->text()));
    QVERIFY(w->Statistics->text().contains(QStringLiteral(" %")));
    // Mean and s with one decimal more than the values, decimal comma; the z-score.
    QCOMPARE(w->Table->item(0, 5)->text(), QStringLiteral("10,0"));
    QCOMPARE(w->Table->item(0, 6)->text(), QStringLiteral("1,0"));
    // z = (value − mean) / s: (9 − 10) / 1 = −1,00 for the first entry, and (2500 − 10) / 1 =
    // 2490,00 for entry 71.
    QCOMPARE(w->Table->item(0, 8)->text(), QStringLiteral("-1,00"));
    QCOMPARE(w->Table->item(70, 8)->text(), QStringLiteral("2490,00"));
    QCOMPARE(w->Table->item(71, 8)->text(), QString());
  }

  void aChartOpenAgainComesToTheFrontAndTwoChartsStandSideBySide() {
    FakeMessages messages;
    TChartWindow* w = OpenChartWindow(chart, {}, nullptr, false);
    QVERIFY(w);
    // Opening the same path again returns the window already open rather than a second one.
    QCOMPARE(OpenChartWindow(chart, {}, nullptr, false), w);
    QCOMPARE(OpenWindows().size(), 1);
    const std::string second = FromQt(dir.filePath(QStringLiteral("blei2.mwk")));
    ChartLayout other = Layout();
    other.title = "Blei Kontrollstandard 2";
    WriteChart(second, other);
    TChartWindow* v = OpenChartWindow(second, {}, nullptr, false);
    QVERIFY(v && v != w);
    QCOMPARE(OpenWindows().size(), 2);
    QCOMPARE(v->windowTitle(), QStringLiteral("Kontrollkarte – Blei Kontrollstandard 2"));
    QVERIFY(w->isVisible() && !w->isModal() && !v->isModal());
    QVERIFY(messages.dialogs.empty());
  }

  void zoomsAndScrollsByWheelKeysAndDragging() {
    TChartWindow* w = OpenChartWindow(chart, {}, nullptr, false);
    QVERIFY(w);
    w->resize(1000, 650);
    // The plot must be shown and painted before PointOf and the wheel and key handling have
    // positions to work with; grab forces that paint.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->Plot->grab();
    auto view = [&] { return w->Plot->View(); };
    QCOMPARE(view(), (ChartViewport{14, 73}));

    // The wheel zooms in around the entry under the mouse, out again the other way.
    const QPointF last = w->Plot->PointOf(73);
    // Every wheel event is sent at the last entry's point, so zooming keeps entry 73 at the right
    // edge.
    auto wheel = [&](QPoint angle, Qt::KeyboardModifiers mods = {}) {
      QWheelEvent e(last, w->Plot->mapToGlobal(last), {}, angle, Qt::NoButton, mods, Qt::NoScrollPhase, false);
      QApplication::sendEvent(w->Plot, &e);
      w->Plot->grab();
    };
    wheel(QPoint(0, 120));
    // Zooming in takes the span from 60 to 48 entries, anchored at entry 73: 73 − 48 + 1 = 26.
    QCOMPARE(view(), (ChartViewport{26, 73}));
    wheel(QPoint(0, -120));
    QCOMPARE(view(), (ChartViewport{14, 73}));
    // With Shift the wheel scrolls; so do the keys.
    wheel(QPoint(0, 120), Qt::ShiftModifier);
    // Shift with the wheel scrolls back six entries: 14..73 becomes 8..67.
    QCOMPARE(view(), (ChartViewport{8, 67}));
    QTest::keyClick(w->Plot, Qt::Key_Right);
    QCOMPARE(view(), (ChartViewport{9, 68}));
    QTest::keyClick(w->Plot, Qt::Key_Home);
    // Home jumps to the first 60 entries.
    QCOMPARE(view(), (ChartViewport{1, 60}));
    QTest::keyClick(w->Plot, Qt::Key_PageDown);
    // From 1..60, PageDown is clamped at the last entry, giving 14..73 again.
    QCOMPARE(view(), (ChartViewport{14, 73}));
    QTest::keyClick(w->Plot, Qt::Key_Plus);
    QCOMPARE(view().Span(), 48);
    QTest::keyClick(w->Plot, Qt::Key_Minus);
    QCOMPARE(view().Span(), 60);

    // Dragging to the right shows earlier entries, a slot's width an entry.
    w->Plot->grab();
    // From is entry 60 and to is entry 50, ten slots to the left. Moving the mouse the same
    // distance to the right shifts the view ten entries earlier: 14..73 becomes 4..63.
    const QPointF from = w->Plot->PointOf(60);
    const QPointF to = w->Plot->PointOf(50);
    QCOMPARE(view(), (ChartViewport{14, 73}));
    auto mouse = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
      QMouseEvent e(type, at, w->Plot->mapToGlobal(at), Qt::LeftButton, buttons, {});
      QApplication::sendEvent(w->Plot, &e);
    };
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    mouse(QEvent::MouseMove, QPointF(from.x() - (to.x() - from.x()), from.y()), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPointF(from.x() - (to.x() - from.x()), from.y()), Qt::NoButton);
    QCOMPARE(view(), (ChartViewport{4, 63}));
    // The summary follows the view.
    QVERIFY2(w->Summary->text().contains(QStringLiteral("gezeigt 4 bis 63")), qPrintable(w->Summary->text()));
  }

  // The entries here are one per day, with entry 14 on 14 January, so 1 to 10 February selects
  // entries 32 to 41.
  void showsADateRange() {
    FakeMessages messages;
    TChartWindow* w = OpenChartWindow(chart, {}, nullptr, false);
    QVERIFY(w);
    // The fields follow the view.
    QCOMPARE(w->FromDate->date(), QDate(2024, 1, 14));
    w->FromDate->setDate(QDate(2024, 2, 1));
    w->ToDate->setDate(QDate(2024, 2, 10));
    w->BtnRange->click();
    QCOMPARE(w->Plot->View(), (ChartViewport{32, 41}));
    QVERIFY(!w->AllBox->isChecked());
    // No entry in the range: a beep, the view stays.
    w->FromDate->setDate(QDate(2025, 1, 1));
    w->ToDate->setDate(QDate(2025, 2, 1));
    w->BtnRange->click();
    QCOMPARE(messages.beeps, 1);
    QCOMPARE(w->Plot->View(), (ChartViewport{32, 41}));
    // All entries, and the box follows.
    w->ShowView({1, 73});
    QVERIFY(w->AllBox->isChecked());
  }

  void valuesBeyondTheScaleStandAtTheEdgeWithTheirValue() {
    TChartWindow* w = OpenChartWindow(chart, {}, nullptr, false);
    QVERIFY(w);
    QImage image(1000, 600, QImage::Format_RGB32);
    // Paints straight into an image with a ChartPainter built from the window's chart and current
    // plot options. It returns the labels drawn at the scale's edge and the legend texts, so each
    // check sees the options as they are at that moment.
    auto paint = [&] {
      QPainter p(&image);
      ChartPainter painter(w->Chart(), w->Plot->Options());
      painter.Paint(p, QRectF(0, 0, 1000, 600));
      QStringList legend;
      for (const LegendItem& i : painter.Legend()) legend << ToQt(i.text);
      return std::pair(painter.EdgeLabels(), legend);
    };
    auto [labels, legend] = paint();
    QCOMPARE(labels, QStringList{QStringLiteral("2500")});
    QCOMPARE(legend, (QStringList{QStringLiteral("Mittelwert"), QStringLiteral("±1s"), QStringLiteral("Warngrenzen"),
                                  QStringLiteral("Kontrollgrenzen"), QStringLiteral("Außengrenzen"),
                                  QStringLiteral("unauffällig"), QStringLiteral("außer Kontrolle"),
                                  QStringLiteral("außerhalb des Maßstabs")}));
    // With ScaleBox checked the scale is widened to hold the outlier, so nothing is left at the
    // edge and the legend loses that item.
    w->ScaleBox->setChecked(true);
    std::tie(labels, legend) = paint();
    QVERIFY(labels.isEmpty());
    QVERIFY(!legend.contains(QStringLiteral("außerhalb des Maßstabs")));
    // Without the outlier in view the legend has no severity either.
    w->ShowView({1, 20});
    std::tie(labels, legend) = paint();
    QVERIFY(!legend.contains(QStringLiteral("außer Kontrolle")));
  }

  void choosingAFindingSelectsItsValue() {
    TChartWindow* w = OpenChartWindow(chart, {}, nullptr, false);
    QVERIFY(w);
    // The view is first moved away from entry 71, so the finding has to bring it back.
    w->ShowView({1, 20});
    w->FindingsTable->setCurrentCell(0, 4);
    QCOMPARE(w->Plot->Options().selected, 71);
    // The view moves to take in entry 71 but keeps its span of 20. The table selects that entry's
    // row, 70.
    QVERIFY(w->Plot->View().first <= 71 && w->Plot->View().last >= 71);
    QCOMPARE(w->Plot->View().Span(), 20);
    QCOMPARE(w->Table->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(w->Table->selectionModel()->selectedRows().first().row(), 70);
    // Activating it shows the plot.
    w->Pages->setCurrentIndex(1);
    // Activating the finding switches the page stack back to the plot page, index 0, from the
    // table page.
    emit w->FindingsTable->cellActivated(0, 0);
    QCOMPARE(w->Pages->currentIndex(), 0);
  }

  void ruleSetChosenInTheWindowIsKeptForTheChartAndUsed() {
    FakeMessages messages;
    const std::string file = FromQt(dir.filePath(QStringLiteral("quintrel.qcr")));
    QcSettings settings(file);
    // Installs the settings for every chart window opened from now on; it is reset to null at the
    // end of the test.
    SetChartQcSettings(&settings);
    TChartWindow* w = OpenChartWindow(chart, {}, nullptr, false);
    QVERIFY(w);
    QCOMPARE(w->RulesBox->currentText(), QStringLiteral("Nordtest"));
    // The plain chart's file ends in .mwk and the box stays hidden; for the .bwk chart below it is
    // shown.
    QVERIFY(!w->TwoSidedBox->isVisibleTo(w));  // a mean-value chart
    w->ChooseQcOptions({QcRuleSet::Westgard, false});
    QCOMPARE(w->RulesBox->currentText(), QStringLiteral("Westgard"));
    // Under Westgard the finding for entry 71 is named by its rule, 1-3s, instead of CL.
    QCOMPARE(w->Table->item(70, 7)->text(), QStringLiteral("1-3s"));
    QVERIFY(w->Summary->text().contains(QStringLiteral("Regeln: Westgard")));
    w->close();
    // Kept beside the program, not in the chart; a window opened later uses it.
    QcSettings read(file);
    read.Load();
    // The file is read back independently of the window, which shows the choice was stored under
    // the chart's path.
    QCOMPARE(read.OptionsFor(chart).ruleSet, QcRuleSet::Westgard);
    w = OpenChartWindow(chart, {}, nullptr, false);
    QCOMPARE(w->Qc().ruleSet, QcRuleSet::Westgard);
    QCOMPARE(w->Findings()[0].rule, QcRule::Control3s);
    w->close();

    // A blank-value chart: a low blank counts only when judged on both sides.
    ChartLayout blanks = Layout();
    // Twenty values of 10, then a 2 as entry 21, lying below the mean.
    blanks.data = DailyData(20, {"10"});
    blanks.data.push_back(DataLine("2", "21.01.24  08:00"));
    const std::string blank = FromQt(dir.filePath(QStringLiteral("blind.bwk")));
    WriteChart(blank, blanks);
    TChartWindow* b = OpenChartWindow(blank, {}, nullptr, false);
    QVERIFY(b);
    QVERIFY(b->TwoSidedBox->isVisibleTo(b));
    QVERIFY(b->Findings().empty());
    b->TwoSidedBox->setChecked(true);
    QCOMPARE(b->Findings().size(), std::size_t(1));
    QCOMPARE(b->Findings()[0].entry, 21);
    QVERIFY(b->Summary->text().contains(QStringLiteral("Blindwertkarte: beidseitig")));
    read.Load();
    // Load is called again because the settings file was changed after the first read.
    QVERIFY(read.OptionsFor(blank).blankTwoSided);
    SetChartQcSettings(nullptr);
    QVERIFY(messages.dialogs.empty());
  }

  void tooltipNamesValueDateOriginRemarkAndFinding() {
    TChartWindow* w = OpenChartWindow(chart, {}, nullptr, false);
    QVERIFY(w);
    // Entry 71 is the 2500, so its tip carries the remark, the origin and the finding.
    const QString tip = w->Plot->TipFor(71);
    QVERIFY2(tip.contains(QStringLiteral("Eintrag 71: 2500 mg/l")), qPrintable(tip));
    QVERIFY(tip.contains(QStringLiteral("Datum: 05.03.24 08:05")));
    QVERIFY(tip.contains(QStringLiteral("Herkunft: Berger / LAUF.DAT")));
    QVERIFY(tip.contains(QStringLiteral("Bemerkung: Tippfehler")));
    QVERIFY(tip.contains(QStringLiteral("Befund: ") + ToQt(w->Findings()[0].text)));
    QVERIFY(tip.contains(QStringLiteral("z-Wert: 2490,00")));
    // The point under the mouse is found where it was drawn.
    w->resize(1000, 650);
    w->Plot->grab();
    const QPointF at = w->Plot->PointOf(73);
    QVERIFY(at.x() > 0);
    // PointOf gives a negative x for an entry that was not drawn, such as the text at entry 72.
    QVERIFY(w->Plot->PointOf(72).x() < 0);  // a text is not drawn
  }

  void opensFromTheTransferLogWithTheNewValuesMarked() {
    FakeMessages messages;
    // A log with a head, one entry for the chart, its count line, and entries 71 and 73 as the new
    // values with their data lines.
    TransferLog log;
    log.WriteHead("export.csv");
    log.Add(" E   ---> " + chart);
    log.BeginEntry(chart);
    log.AddIndented(Ansi("2 von 2 Werten übernommen"));
    log.SetNewValues({71, 73}, {Layout().data[70], Layout().data[72]});
    log.WriteClosing();
    TMChInpDlg dlg(nullptr);
    dlg.SetLog(log);

    // A line outside every entry gives a beep and opens no window.
    dlg.OpenChartAtLine(1);  // the head belongs to no entry
    QCOMPARE(messages.beeps, 1);
    QVERIFY(OpenWindows().isEmpty());

    dlg.OpenChartAtLine(5);
    QCOMPARE(OpenWindows().size(), 1);
    TChartWindow* w = OpenWindows().first();
    // The values SetNewValues named are marked in the plot.
    QCOMPARE(w->Plot->Options().marked, (std::set<int>{71, 73}));
    QVERIFY(w->Plot->TipFor(73).contains(QStringLiteral("aus der letzten Übernahme")));
    QCOMPARE(w->windowModality(), Qt::NonModal);
    CloseAll();

    // A double click on the entry's count line, and the button on its entry line.
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // Block numbers are counted from zero in the memo's document: block 5 is the entry's count
    // line and block 4 its entry line.
    QTextCursor count(dlg.PMemo->document()->findBlockByNumber(5));
    QTest::mouseDClick(dlg.PMemo->viewport(), Qt::LeftButton, {}, dlg.PMemo->cursorRect(count).center());
    QCOMPARE(OpenWindows().size(), 1);
    CloseAll();
    dlg.PMemo->setTextCursor(QTextCursor(dlg.PMemo->document()->findBlockByNumber(4)));
    dlg.BtnChart->click();
    QCOMPARE(OpenWindows().size(), 1);
  }

  void opensFromTheMenuThroughTheFileDialog() {
    FakeMessages messages;
    FakeFileChooser files;
    // The fake chooser answers the next file dialog with this path and records what was asked.
    files.Pick(chart);
    std::string chartDir = FromQt(dir.path());
    TChartWindow* w = ShowChartFromMenu(nullptr, chartDir);
    QVERIFY(w);
    QCOMPARE(files.requests.size(), std::size_t(1));
    QCOMPARE(Utf8(files.requests[0].caption), std::string("Kontrollkarte anzeigen"));
    QCOMPARE(files.requests[0].filterItems.size(), std::size_t(5));
    // The first filter item gathers all four chart extensions; four more items follow it, five in
    // all.
    QCOMPARE(Utf8(files.requests[0].filterItems[0].description), std::string("Alle Kontrollkarten (*.mwk *.bwk *.wfk *.spk)"));
    QVERIFY(files.requests[0].mustExist);
    // A cancelled dialog opens nothing.
    files.Cancel();
    QVERIFY(!ShowChartFromMenu(nullptr, chartDir));

    // After a run, the menu marks the run's values too.
    TransferLog log;
    log.Add(" E   ---> " + chart);
    log.BeginEntry(chart);
    log.SetNewValues({73}, {Layout().data[72]});
    // After RememberTransfer, a chart opened from the menu marks the new values of that run that
    // belong to it.
    RememberTransfer(log);
    files.Pick(chart);
    w = ShowChartFromMenu(nullptr, chartDir);
    QVERIFY(w);
    QCOMPARE(w->Plot->Options().marked, (std::set<int>{73}));
  }

  void helpOpensTheChartPage() {
    TChartWindow* w = OpenChartWindow(chart, {}, nullptr, false);
    QVERIFY(w);
    int asked = 0;
    // The handler only records the context, so the test can map it to a page with HelpPageFor.
    TDlgBox::SetHelpHandler([&asked](int32_t context) { asked = context; });
    w->BtnHelp->click();
    TDlgBox::SetHelpHandler(nullptr);
    QCOMPARE(HelpPageFor(asked), std::string("kontrollkarte"));
  }

  void otherFilesAreRefusedWithAMessage() {
    FakeMessages messages;
    const std::string base = FromQt(dir.filePath(QStringLiteral("orvbasis.dat")));
    // A file that is not a chart is refused: no window opens, and one message names the file after
    // a \r.
    WriteEncodedLines(base, {"ORV Basisdaten", "[FIRMA]", "Labor", "[PERSONEN]", "0LABOR Anna"});
    QVERIFY(!OpenChartWindow(base, {}, nullptr, false));
    QCOMPARE(messages.dialogs.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(messages.LastText()), QStringLiteral("Keine ORV-Kontrollkarte:\r") + ToQt(base));
  }

  void pdfAndPngHoldThePicture() {
    TChartWindow* w = OpenChartWindow(chart, {}, nullptr, false);
    QVERIFY(w);
    const QString png = dir.filePath(QStringLiteral("blei.png"));
    QVERIFY(w->WritePng(png, QSize(1200, 800)));
    QImage image(png);
    QCOMPARE(image.size(), QSize(1200, 800));
    // The plot is not blank: red of a value out of control is in it.
    bool red = false;
    for (int y = 0; y < image.height() && !red; ++y)
      for (int x = 0; x < image.width() && !red; ++x) red = image.pixelColor(x, y) == QColor(200, 0, 0);
    QVERIFY(red);

    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty()) QSKIP("pdftotext (poppler-utils) is not installed");
    const QString pdf = dir.filePath(QStringLiteral("blei.pdf"));
    QVERIFY(w->WritePdf(pdf));
    QProcess p;
    // -layout keeps the page's line order, and - sends the text to standard output; the wait gives
    // up after 30 seconds.
    p.start(pdftotext, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const QString& s : {QStringLiteral("Blei Kontrollstandard Ö"), QStringLiteral("Mittelwertkarte"),
                             QStringLiteral("Einträge 14 bis 73 von 73"), QStringLiteral("Mittelwert 10,0, s 1,0"),
                             QStringLiteral("QC-Regeln: Nordtest"), QStringLiteral("Einträge 14 bis 73: n 59, x̄ "),
                             QStringLiteral("Eintrag 71: Wert 2500 vom 05.03.24 08:05: ")})
      QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral("\n---\n") + text));
  }

  void printWithoutPrinterGoesToAPdfFile() {
    // The test runs only where no printer is set up, so the print falls back to a PDF file.
    if (!QPrinterInfo::availablePrinters().isEmpty()) QSKIP("a printer is set up");
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    // HOME points into a temporary directory so that the PDF lands in its Quintrel-Ausdrucke
    // folder.
    qputenv("HOME", home.path().toLocal8Bit());
    FakeMessages messages;
    TChartWindow* w = OpenChartWindow(chart, {}, nullptr, false);
    QVERIFY(w);
    w->BtnPrint->click();
    // HOME is restored right after the click, before any of the checks below can end the test.
    qputenv("HOME", oldHome);
    QCOMPARE(messages.dialogs.size(), std::size_t(1));
    const QStringList pdfs = QDir(home.filePath(QStringLiteral("Quintrel-Ausdrucke"))).entryList({QStringLiteral("*.pdf")});
    QCOMPARE(pdfs.size(), 1);
    // The one message tells the name of the PDF file written.
    QVERIFY(QString::fromStdString(messages.LastText()).contains(pdfs.first()));
  }
};

QTEST_MAIN(ChartWindowTest)
#include "test_chart_window.moc"
