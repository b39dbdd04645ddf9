// The log window's lines: a file's name comes first, its folder after it, so that
// long folders wrap behind the name; the log itself (printed, kept) stays as written.
// An undone run is marked at the top, also when another instance undid it.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>
#include <algorithm>

#include "app/audit_trail.h"
#include "app/transfer_journal.h"
#include "chart/log_note_marks.h"
#include "core/cp1252.h"
#include "gui/transfer_log_window.h"

using namespace quintrel;

class TransferLogWindowTest : public QObject {
  Q_OBJECT

private slots:
  // Each row pairs a log line with the text the window shows for it. A path after the arrow or
  // after 'Export-Datei:' becomes the name, three blanks, then the folder in brackets, and
  // backslash paths split the same way. Lines with no folder or no path pass unchanged.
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
    // Ansi turns the UTF-8 test text into the Windows-1252 form that log lines hold before
    // ShownLine sees it.
    QCOMPARE(TMChInpDlg::ShownLine(Ansi(line.toStdString())), shown);
  }

  void windowShowsOneLinePerLogLineAndKeepsTheLog() {
    TransferLog log;
    log.WriteHead("/labor/export/a.csv");
    // A 200-character chart name makes this line far wider than the window.
    log.Add("  E  [ ]   ---> /labor/karten/" + std::string(200, 'k') + ".mwk");
    log.WriteClosing();
    TMChInpDlg w(nullptr);
    w.SetLog(log);
    // Lines() gives back the log as written, not the reordered shown form, and the document holds
    // one block per log line.
    QCOMPARE(w.Lines(), log.Lines());
    QCOMPARE(w.PMemo->document()->blockCount(), int(log.Lines().size()));
    // Long lines wrap inside the window instead of needing sideways scrolling.
    w.show();
    // The scroll bar check below is only meaningful once the window is exposed and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(!w.PMemo->horizontalScrollBar()->isVisible());
  }
  void notesAreColouredBySeverityAndStandUnbrokenAtTheFirstSize() {
    TransferLog log;
    log.WriteHead("/labor/export/a.csv");
    log.Add("  E  [ ]   ---> /labor/karten/nitrat.mwk");
    // Each note is indented by kNoteIndent. The first three end in the three severities; the last
    // carries none.
    const std::string indent(kNoteIndent, ' ');
    const std::vector<std::string> notes = {
        indent + Ansi("Wert 27,9 vom 05.03.24 08:05: außerhalb der Kontrollgrenzen (CL, Nordtest) – außer Kontrolle"),
        indent + Ansi("Wert 25,9 vom 06.03.24 08:05: sieben Werte steigend (7 Trend, Nordtest) – außer statistischer "
                      "Kontrolle"),
        indent + Ansi("Wert 26,0 vom 07.03.24 08:05: außerhalb der Warngrenzen (WL, Nordtest) – Warnung"),
        indent + Ansi("Grenzen neu berechnet ab Eintrag 61: Mittelwert 25,06, s 0,325")};
    for (const std::string& n : notes) log.Add(n);
    log.WriteClosing();
    // ShowLog opens the window itself, and Window() hands back that window for inspection.
    QtTransferLogView view(nullptr);
    view.ShowLog(log, 0);
    TMChInpDlg& w = *view.Window();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(), QStringLiteral("Übernahmeprotokoll"));
    // Expected colours in the order of the notes: red for out of control, purple for out of
    // statistical control, orange for a warning.
    const std::vector<QColor> colours = {QColor(205, 0, 0), QColor(150, 60, 190), QColor(230, 150, 0)};
    // Finds the line's index in the log and takes the block of the same number, which relies on
    // one block per line. The colour read is that of the block's first fragment.
    auto colourOf = [&](const std::string& line) {
      const auto at = std::find(log.Lines().begin(), log.Lines().end(), line) - log.Lines().begin();
      const QTextBlock b = w.PMemo->document()->findBlockByNumber(static_cast<int>(at));
      return std::pair(b, b.begin().fragment().charFormat().foreground().color());
    };
    for (std::size_t i = 0; i < colours.size(); ++i) QCOMPARE(colourOf(notes[i]).second, colours[i]);
    // A note without a severity, and the entry line, keep the text colour.
    QVERIFY(colourOf(notes[3]).second != colours[0] && colourOf(notes[3]).second != colours[2]);
    QVERIFY(colourOf(log.Lines()[1]).second != colours[0]);
    // Not wrapped at the first size, as far as the screen allows.
    const int screen = w.screen()->availableGeometry().width();
    // The first width is WidthForNotes, capped at the screen width less 40 and never below
    // minimumWidth. For example, on a 1000-pixel screen with notes needing 1200, the window opens
    // at 960.
    QCOMPARE(w.width(), std::max(w.minimumWidth(), std::min(w.WidthForNotes(), screen - 40)));
    // On a screen too narrow for that, the window is widened by hand so the one-line check still
    // holds.
    if (w.width() < w.WidthForNotes()) w.resize(w.WidthForNotes(), w.height());
    // Lets the resize reach the text layout before the line counts are read.
    QApplication::processEvents();
    for (const std::string& n : notes) QCOMPARE(colourOf(n).first.layout()->lineCount(), 1);
  }

  void previewPaintsThePrintOut() {
    TransferLog log;
    log.WriteHead("/labor/export/a.csv");
    log.Add("  E  [ ]   ---> /labor/karten/nitrat.mwk");
    log.WriteClosing();
    TMChInpDlg w(nullptr);
    w.SetLog(log);
    QTemporaryDir dir;
    // Printing goes to a PDF file in a temporary folder so its text can be read back.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("log.pdf")));
    w.PaintLog(&printer);
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // The size check comes before the skip, so painting is still tested where pdftotext is absent.
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("log.pdf"))).size() > 0);
    if (pdftotext.isEmpty()) QSKIP("pdftotext (poppler-utils) is not installed");
    QProcess p;
    // pdftotext writes the PDF's text as UTF-8, and '-' sends it to standard output; the wait
    // allows up to 30 seconds.
    p.start(pdftotext, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), dir.filePath(QStringLiteral("log.pdf")),
                        QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // The print-out heading is spelt 'Übernahme-Protokoll', unlike the window title.
    QVERIFY2(text.contains(QStringLiteral("Übernahme-Protokoll")) && text.contains(QStringLiteral("nitrat.mwk")),
             qPrintable(text));
  }

  // Another instance undoes the run while its log is open: shown again, the window
  // says so at the top, and so does the print-out.
  void anUndoneRunIsMarkedWhenShownAgainAndPrinted() {
    QTemporaryDir dir;
    const std::string prog = dir.path().toStdString();
    JournalRun run;
    // The journal file goes into JournalDir of the temporary program folder. The run is saved
    // finished and not yet undone.
    run.file = JournalDir(prog) + "/20240314-081500-000-ABCDEFGH.jnl";
    run.time = "14.03.2024 08:15:00";
    run.user = "Berger";
    run.charts = {{"/labor/karten/nitrat.mwk", "", "1:00", {"2:00"}}};
    run.finished = true;
    QVERIFY(SaveJournalRun(run));
    TransferLog log;
    log.WriteHead("/labor/export/a.csv");
    log.Add("  E  [ ]   ---> /labor/karten/nitrat.mwk");
    log.WriteClosing();
    // Links the log to that journal run, which is marked undone further down.
    log.SetJournalFile(run.file);
    QtTransferLogView view(nullptr);
    view.ShowLog(log, 0);
    TMChInpDlg& w = *view.Window();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(!w.UndoneLabel->isVisible());

    // The other instance's undo: the run is saved again with its undone text, and an audit event
    // carrying the reason is appended.
    run.undone = "14.03.2024 09:30:12 (Huber)";
    QVERIFY(SaveJournalRun(run));
    AuditEvent undo;
    undo.kind = AuditKindUndo();
    undo.time = "14.03.2024 09:30:12";
    undo.user = "Huber";
    undo.journal = run.file;
    undo.reason = Ansi("falsche Charge, Säule neu");
    QVERIFY(AppendAuditEvent(prog, undo));
    // ShowLastLog shows the same window again, and only then does the label appear.
    QVERIFY(view.ShowLastLog());
    QVERIFY(w.UndoneLabel->isVisible());
    // The label gives the time to the minute (09:30 from 09:30:12) and the user, with the audit
    // event's reason on a second line.
    QCOMPARE(w.UndoneLabel->text(), QString::fromUtf8("Rückgängig gemacht am 14.03.2024 09:30 von Huber\n"
                                                      "Grund: falsche Charge, Säule neu"));
    // The marking stays outside the log, so Lines() is unchanged.
    QCOMPARE(w.Lines(), log.Lines());

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("log.pdf")));
    w.PaintLog(&printer);
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty()) QSKIP("pdftotext (poppler-utils) is not installed");
    QProcess p;
    p.start(pdftotext, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), dir.filePath(QStringLiteral("log.pdf")),
                        QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // The reason must come before the chart line, so the marking heads the print-out.
    QVERIFY2(text.contains(QStringLiteral("Rückgängig gemacht am 14.03.2024 09:30 von Huber")) &&
                 text.contains(QStringLiteral("Grund: falsche Charge, Säule neu")) &&
                 text.indexOf(QStringLiteral("Grund:")) < text.indexOf(QStringLiteral("nitrat.mwk")),
             qPrintable(text));
  }
};

QTEST_MAIN(TransferLogWindowTest)
#include "test_transfer_log_window.moc"
