// Prints a filter and a transfer log into PDF files and reads the text back with
// pdftotext: captions, values, the page header and German characters must be there.
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "app/filter_printout.h"
#include "app/transfer_log_printout.h"
#include "core/cp1252.h"
#include "core/messages.h"
#include "gui/qt_printer_canvas.h"

using namespace quintrel;

namespace {

// Installs itself as the message port while alive and restores the previous one on destruction.
// Messages from printing are collected in texts instead of being shown, and every dialog is
// answered with mrOK.
class RecordingPort : public MessagePort {
public:
  RecordingPort() { previous_ = SetMessagePort(this); }
  ~RecordingPort() override { SetMessagePort(previous_); }
  int ShowDialog(const DlgRequest& r) override {
    // Converted to UTF-8 so the texts can be searched for QString file paths.
    texts << QString::fromStdString(Utf8(r.text));
    return mrOK;
  }
  void Beep() override { ++beeps; }
  QStringList texts;
  int beeps = 0;

private:
  MessagePort* previous_ = nullptr;
};

// Two value rows; row 2 has a condition and its own chart. Ansi strings put the umlauts through
// the stored encoding into the PDF. The test expects date format index 0 to print as TT.MM.JJJJ.
EditorModel SampleFilter() {
  EditorModel e;
  e.EFiBez = Ansi("Blei ICP-MS Wasserproben Öl");
  e.ESBG = "PB208";
  e.EdSPC = ";";
  e.CBxDFormat.Select(0);
  e.CBxBem.Select(5);
  e.FSG.SetCell(fsgValue, 1, "G");
  e.FSG.SetCell(fsgChart, 1, "/labor/karten/pb.mwk");
  e.FSG.SetCell(fsgValue, 2, "AB");
  e.FSG.SetCell(fsgCondition, 2, Ansi("D:MÜLL"));
  e.FSG.SetCell(fsgChart, 2, "/labor/karten/pb2.mwk");
  return e;
}

} // namespace

class TestPrintPdf : public QObject {
  Q_OBJECT

private:
  QString pdftotext;
  // " - n - " as pdftotext gives it back (it may drop the blanks).
  static QRegularExpression PageNumber(int n) {
    // Surrounding whitespace or a line edge is required, so hyphens inside words or paths are not
    // taken for a page number.
    return QRegularExpression(QStringLiteral("(^|\\s)-\\s*%1\\s*-(\\s|$)").arg(n));
  }
  // Runs pdftotext with UTF-8 output to stdout ("-"). If it does not finish within 30 s, an empty
  // string is returned, which then fails every contains check.
  QString Text(const QString& pdf) {
    QProcess p;
    p.start(pdftotext, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
  }
  // The base name reappears as the prefix of each PDF file name. The fixed clock makes the page
  // header line exactly predictable.
  void Setup(TPrnManager& manager, QtPrinterCanvas& canvas, const QString& dir) {
    canvas.SetPdfDirectory(dir);
    PrintSettings s;
    s.baseName = "quintrel";
    s.font.name = "DejaVu Sans";
    s.font.size = 9;
    manager.SetSettings(s);
    manager.SetCanvas(&canvas);
    manager.SetClock([] { return std::string("02.03.2024 08:15"); });
  }

private slots:
  void initTestCase() {
    pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // Skipping in initTestCase skips every test of the class.
    if (pdftotext.isEmpty()) QSKIP("pdftotext (poppler-utils) is not installed");
  }

  void filterAndLogGoToPdf() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    RecordingPort port;
    QtPrinterCanvas canvas(QtPrinterCanvas::Output::Pdf);
    TPrnManager manager;
    // The PDF directory is a subdirectory not yet created inside the temporary directory.
    Setup(manager, canvas, dir.filePath(QStringLiteral("Ausdrucke")));

    QVERIFY(PrintFilter(manager, SampleFilter(), "/labor/filter/blei.xfl"));
    QCOMPARE(canvas.WrittenFiles().size(), 1);
    const QString filterPdf = canvas.WrittenFiles().at(0);
    // The file name begins with the base name set in Setup followed by "_P1000-".
    QVERIFY(QFileInfo(filterPdf).fileName().startsWith(QStringLiteral("quintrel_P1000-")));
    // Exactly one message, naming the full path of the written PDF.
    QCOMPARE(port.texts.size(), 1);
    QVERIFY2(port.texts.at(0).contains(filterPdf), qPrintable(port.texts.at(0)));

    const QString text = Text(filterPdf);
    const QStringList expected = {
        QStringLiteral("--- 02.03.2024 08:15------------------------"),
        QStringLiteral("Datei: /labor/filter/blei.xfl"),
        QStringLiteral("Filterbezeichnung : Blei ICP-MS Wasserproben Öl"),
        QStringLiteral("Auswahlbegriff :"),
        QStringLiteral("PB208"),
        QStringLiteral("Trennzeichen :"),
        QStringLiteral("Datumformat :"),
        QStringLiteral("TT.MM.JJJJ"),
        QStringLiteral("Spaltenzuordnung"),
        QStringLiteral("Name Ursprungsdatei in Feld :"),
        QStringLiteral("Werte pro Tag :"),
        QStringLiteral("Übertragungsliste :"),
        QStringLiteral("Bedingung [Spalte:Inhalt]"),
        QStringLiteral("---> Kontrollkarte"),
        QStringLiteral("[D:MÜLL]"),
        QStringLiteral("/labor/karten/pb2.mwk"),
    };
    for (const QString& s : expected) QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral("\n---\n") + text));
    QVERIFY(text.contains(PageNumber(1)));

    // 4 leading lines, 150 entries of two lines each, and a closing rule give 305 lines, enough to
    // force several pages.
    std::vector<std::string> log = {"", Ansi(" Export-Datei: /labor/export/icp.csv"), std::string(60, '_'), ""};
    for (int i = 1; i <= 150; ++i) {
      log.push_back(Ansi(" G   ---> /labor/karten/k") + std::to_string(i) + ".mwk");
      log.push_back(std::string(32, ' ') + Ansi("3 von 4 Werten übernommen"));
    }
    log.push_back(std::string(60, '_'));
    PrintTransferLog(manager, log);
    QCOMPARE(canvas.WrittenFiles().size(), 2);
    const QString logText = Text(canvas.WrittenFiles().at(1));
    QVERIFY(logText.contains(QStringLiteral("Übernahme-Protokoll")));
    QVERIFY(logText.contains(QStringLiteral("Export-Datei: /labor/export/icp.csv")));
    QVERIFY(logText.contains(QStringLiteral("3 von 4 Werten übernommen")));
    QVERIFY(logText.contains(QStringLiteral("/labor/karten/k150.mwk")));
    // A long log: several pages in one file, each with the page header and the heading,
    // page numbers counting on from the filter print-out.
    const int pages = logText.count(QLatin1Char('\f'));
    QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));
    // The heading must appear once on every page.
    QCOMPARE(logText.count(QStringLiteral("Übernahme-Protokoll")), pages);
    // Page numbering continues from the filter print-out: the log starts at 2 and ends at pages +
    // 1, and page 1 never appears.
    QVERIFY(logText.contains(PageNumber(2)));
    QVERIFY(logText.contains(PageNumber(pages + 1)));
    QVERIFY(!logText.contains(PageNumber(1)));
    // Afterwards the manager holds no pending jobs and PrintReady is set.
    QVERIFY(manager.IsEmpty());
    QVERIFY(PrintReady);
  }

  void logWithNotesNamesUserAndFilter() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    RecordingPort port;
    QtPrinterCanvas canvas(QtPrinterCanvas::Output::Pdf);
    TPrnManager manager;
    Setup(manager, canvas, dir.path());
    // Uses a TransferLog object instead of raw lines. User and filter are set after WriteClosing
    // and must still appear in the print.
    TransferLog log;
    log.WriteHead("/labor/export/icp.csv");
    log.Add(" G   ---> /labor/karten/blei.mwk");
    log.AddIndented(Ansi("2 von 2 Werten übernommen"));
    log.AddNote(Ansi("Wert 2500 vom 05.03.24 08:05: außerhalb der Kontrollgrenzen (1-3s)"));
    log.WriteClosing();
    log.SetRunInfo(Ansi("Dr. Anna Berger"), "/labor/filter/wasser.xfl");
    PrintTransferLog(manager, log);
    QCOMPARE(canvas.WrittenFiles().size(), 1);
    const QString text = Text(canvas.WrittenFiles().at(0));
    for (const QString& s : {QStringLiteral("Übernahme-Protokoll"), QStringLiteral("Benutzer: Dr. Anna Berger"),
                             QStringLiteral("Filter: /labor/filter/wasser.xfl"),
                             QStringLiteral("Wert 2500 vom 05.03.24 08:05: außerhalb der Kontrollgrenzen (1-3s)")})
      QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral("\n---\n") + text));
  }

  void withoutPrinterAutoWritesPdfAndSaysWhere() {
    // In Auto mode a configured printer would receive real output, so the test runs only where
    // none exists.
    if (!QPrinterInfo::availablePrinters().isEmpty()) QSKIP("a printer is set up here; nothing is printed on it");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    RecordingPort port;
    // Without a printer, Auto output falls back to a PDF, and the single message must say PDF and
    // give its path.
    QtPrinterCanvas canvas;  // Auto
    TPrnManager manager;
    Setup(manager, canvas, dir.path());
    PrintTransferLog(manager, std::vector<std::string>{"", Ansi(" Export-Datei: x.csv")});
    QCOMPARE(canvas.WrittenFiles().size(), 1);
    QVERIFY(QFileInfo::exists(canvas.WrittenFiles().at(0)));
    QCOMPARE(port.texts.size(), 1);
    QVERIFY(port.texts.at(0).contains(QStringLiteral("PDF")));
    QVERIFY(port.texts.at(0).contains(canvas.WrittenFiles().at(0)));
    QVERIFY(Text(canvas.WrittenFiles().at(0)).contains(QStringLiteral("Export-Datei: x.csv")));
  }
};

QTEST_MAIN(TestPrintPdf)
#include "test_print_pdf.moc"
