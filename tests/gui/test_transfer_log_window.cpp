// The log window's lines: a file's name comes first, its folder after it, so that
// long folders wrap behind the name; the log itself (printed, kept) stays as written.
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QtTest>

#include "core/cp1252.h"
#include "gui/transfer_log_window.h"

using namespace quintrel;

class TransferLogWindowTest : public QObject {
  Q_OBJECT

private slots:
  void fileNamesComeFirst_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("shown");
    QTest::newRow("chart") << QStringLiteral("  E  [  B:QS-KS ]   ---> /labor/karten/nitrat.mwk")
                           << QStringLiteral("  E  [  B:QS-KS ]   ---> nitrat.mwk   (/labor/karten)");
    QTest::newRow("export file") << QStringLiteral(" Export-Datei: /labor/export/labor_2024-03.csv")
                                 << QStringLiteral(" Export-Datei: labor_2024-03.csv   (/labor/export)");
    QTest::newRow("windows path") << QStringLiteral("  F  [ ]   ---> K:\\QS\\Karten\\sulfat.mwk")
                                  << QStringLiteral("  F  [ ]   ---> sulfat.mwk   (K:\\QS\\Karten)");
    QTest::newRow("name without folder") << QStringLiteral("  E  [ ]   ---> nitrat.mwk")
                                         << QStringLiteral("  E  [ ]   ---> nitrat.mwk");
    QTest::newRow("no file") << QString::fromUtf8("                                7 von 7 Werten übernommen")
                             << QString::fromUtf8("                                7 von 7 Werten übernommen");
    QTest::newRow("rule") << QString(60, QLatin1Char('_')) << QString(60, QLatin1Char('_'));
  }
  void fileNamesComeFirst() {
    QFETCH(QString, line);
    QFETCH(QString, shown);
    QCOMPARE(TMChInpDlg::ShownLine(Ansi(line.toStdString())), shown);
  }

  void windowShowsOneLinePerLogLineAndKeepsTheLog() {
    TransferLog log;
    log.WriteHead("/labor/export/a.csv");
    log.Add("  E  [ ]   ---> /labor/karten/" + std::string(200, 'k') + ".mwk");
    log.WriteClosing();
    TMChInpDlg w(nullptr);
    w.SetLog(log);
    QCOMPARE(w.Lines(), log.Lines());
    QCOMPARE(w.PMemo->document()->blockCount(), int(log.Lines().size()));
    // Long lines wrap inside the window instead of needing sideways scrolling.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(!w.PMemo->horizontalScrollBar()->isVisible());
  }
};

QTEST_MAIN(TransferLogWindowTest)
#include "test_transfer_log_window.moc"
