// The chart window on real chart files: what the plot shows first and on request,
// the table and findings, the tooltip, PDF (read back with pdftotext), PNG and the
// print without a printer; and the three ways it opens: the transfer log, the
// Datei menu's file dialog, and the run's new values marked.
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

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
  ChartLayout l;
  l.title = Ansi("Blei Kontrollstandard Ö");
  l.limits = {"   1 10^1^13^13^12^8^7^7^15"};
  l.data = DailyData(70, {"9", "11"});
  l.data.push_back(DataLine("2500", "05.03.24  08:05", "Berger / LAUF.DAT", Ansi("Tippfehler")));
  l.data.push_back(DataLine("n.b.", "06.03.24  08:05"));
  l.data.push_back(DataLine("10", "07.03.24  08:05"));
  return l;
}

QList<TChartWindow*> OpenWindows() {
  QList<TChartWindow*> found;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* c = qobject_cast<TChartWindow*>(w); c && c->isVisible()) found << c;
  return found;
}

void CloseAll() {
  for (TChartWindow* w : OpenWindows()) w->close();
  QApplication::processEvents();
}

} // namespace

class ChartWindowTest : public QObject {
  Q_OBJECT

private:
  QTemporaryDir dir;
  std::string chart;

private slots:
  void initTestCase() {
    QVERIFY(dir.isValid());
    chart = FromQt(dir.filePath(QStringLiteral("blei.mwk")));
    WriteChart(chart, Layout());
  }
  void cleanup() { CloseAll(); }

  void showsTheLastSixtyEntriesFirstAndAllOnRequest() {
    FakeMessages messages;
    TChartWindow* w = OpenChartWindow(chart, {}, nullptr, false);
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Kontrollkarte"));
    QCOMPARE(w->Chart().points.size(), std::size_t(73));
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
    QCOMPARE(w->Table->item(70, 2)->text(), QStringLiteral("2500"));
    QCOMPARE(w->Table->item(70, 1)->text(), QStringLiteral("05.03.24 08:05"));
    QCOMPARE(w->Table->item(70, 4)->text(), QStringLiteral("Tippfehler"));
    QCOMPARE(w->Table->item(70, 7)->text(), QStringLiteral("CL"));
    // A text is kept and shown.
    QCOMPARE(w->Table->item(71, 2)->text(), QStringLiteral("n.b."));
    QCOMPARE(w->Table->item(71, 7)->text(), QString());
    QCOMPARE(w->Findings().size(), std::size_t(1));
    QCOMPARE(w->Findings()[0].entry, 71);
    QCOMPARE(w->FindingsText->toPlainText(),
             QStringLiteral("Eintrag 71: Wert 2500 vom 05.03.24 08:05: über der oberen Kontrollgrenze (Nordtest CL) – außer Kontrolle"));
    QVERIFY(w->Summary->text().contains(QStringLiteral("1 außer Kontrolle, 0 Warnungen")));
  }

  void tooltipNamesValueDateOriginRemarkAndFinding() {
    TChartWindow* w = OpenChartWindow(chart, {}, nullptr, false);
    QVERIFY(w);
    const QString tip = w->Plot->TipFor(71);
    QVERIFY2(tip.contains(QStringLiteral("Eintrag 71: 2500 mg/l")), qPrintable(tip));
    QVERIFY(tip.contains(QStringLiteral("Datum: 05.03.24 08:05")));
    QVERIFY(tip.contains(QStringLiteral("Herkunft: Berger / LAUF.DAT")));
    QVERIFY(tip.contains(QStringLiteral("Bemerkung: Tippfehler")));
    QVERIFY(tip.contains(QStringLiteral("(CL)")));
    // The point under the mouse is found where it was drawn.
    w->resize(1000, 650);
    w->Plot->grab();
    const QPointF at = w->Plot->PointOf(73);
    QVERIFY(at.x() > 0);
    QVERIFY(w->Plot->PointOf(72).x() < 0);  // a text is not drawn
  }

  void opensFromTheTransferLogWithTheNewValuesMarked() {
    FakeMessages messages;
    TransferLog log;
    log.WriteHead("export.csv");
    log.Add(" E   ---> " + chart);
    log.BeginEntry(chart);
    log.AddIndented(Ansi("2 von 2 Werten übernommen"));
    log.SetNewValues({71, 73}, {Layout().data[70], Layout().data[72]});
    log.WriteClosing();
    TMChInpDlg dlg(nullptr);
    dlg.SetLog(log);

    dlg.OpenChartAtLine(1);  // the head belongs to no entry
    QCOMPARE(messages.beeps, 1);
    QVERIFY(OpenWindows().isEmpty());

    dlg.OpenChartAtLine(5);
    QCOMPARE(OpenWindows().size(), 1);
    TChartWindow* w = OpenWindows().first();
    QCOMPARE(w->Plot->Options().marked, (std::set<int>{71, 73}));
    QVERIFY(w->Plot->TipFor(73).contains(QStringLiteral("aus der letzten Übernahme")));
    QCOMPARE(w->windowModality(), Qt::ApplicationModal);
    CloseAll();

    // A double click on the entry's count line, and the button on its entry line.
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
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
    files.Pick(chart);
    std::string chartDir = FromQt(dir.path());
    TChartWindow* w = ShowChartFromMenu(nullptr, chartDir);
    QVERIFY(w);
    QCOMPARE(files.requests.size(), std::size_t(1));
    QCOMPARE(Utf8(files.requests[0].caption), std::string("Kontrollkarte anzeigen"));
    QCOMPARE(files.requests[0].filterItems.size(), std::size_t(4));
    QVERIFY(files.requests[0].mustExist);
    // A cancelled dialog opens nothing.
    files.Cancel();
    QVERIFY(!ShowChartFromMenu(nullptr, chartDir));

    // After a run, the menu marks the run's values too.
    TransferLog log;
    log.Add(" E   ---> " + chart);
    log.BeginEntry(chart);
    log.SetNewValues({73}, {Layout().data[72]});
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
    TDlgBox::SetHelpHandler([&asked](int32_t context) { asked = context; });
    w->BtnHelp->click();
    TDlgBox::SetHelpHandler(nullptr);
    QCOMPARE(HelpPageFor(asked), std::string("kontrollkarte"));
  }

  void otherFilesAreRefusedWithAMessage() {
    FakeMessages messages;
    const std::string base = FromQt(dir.filePath(QStringLiteral("orvbasis.dat")));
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
    p.start(pdftotext, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const QString& s : {QStringLiteral("Blei Kontrollstandard Ö"), QStringLiteral("Mittelwertkarte"),
                             QStringLiteral("Einträge 14 bis 73 von 73"), QStringLiteral("Mittelwert 10,0, s 1,0"),
                             QStringLiteral("Eintrag 71: Wert 2500 vom 05.03.24 08:05: über der oberen Kontrollgrenze (Nordtest CL) – außer Kontrolle")})
      QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral("\n---\n") + text));
  }

  void printWithoutPrinterGoesToAPdfFile() {
    if (!QPrinterInfo::availablePrinters().isEmpty()) QSKIP("a printer is set up");
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    FakeMessages messages;
    TChartWindow* w = OpenChartWindow(chart, {}, nullptr, false);
    QVERIFY(w);
    w->BtnPrint->click();
    qputenv("HOME", oldHome);
    QCOMPARE(messages.dialogs.size(), std::size_t(1));
    const QStringList pdfs = QDir(home.filePath(QStringLiteral("Quintrel-Ausdrucke"))).entryList({QStringLiteral("*.pdf")});
    QCOMPARE(pdfs.size(), 1);
    QVERIFY(QString::fromStdString(messages.LastText()).contains(pdfs.first()));
  }
};

QTEST_MAIN(ChartWindowTest)
#include "test_chart_window.moc"
