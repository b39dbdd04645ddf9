// The QC report dialog: its defaults, the chart sets it offers, and the files it
// writes through the report's logic.
#include <QDateEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include "core/cp1252.h"
#include "gui/qc_report_dialog.h"
#include "gui/qt_text.h"
#include "support/chart_fixture.h"
#include "support/fake_messages.h"
#include "support/scratch_dir.h"

using namespace quintrel;
using namespace quintrel::test;

class QcReportDialogTest : public QObject {
  Q_OBJECT

private:
  QTemporaryDir dir;
  std::string chart;

  // Builds the dialog's inputs. With a filter, the filter's last line names the chart written in
  // initTestCase; without one, filterLines stays empty. today is fixed at 2 April 2024, so the
  // default period is known.
  QcReportDialogSetup Setup(bool withFilter) const {
    QcReportDialogSetup s;
    if (withFilter) s.filterLines = {"Titel", "0,  0  1  3  00 0 000000", "*", " E B:QS^" + chart};
    s.filterName = "/filter/wasser.xfl";
    s.chartDir = FromQt(dir.path());
    s.userName = " Berger";
    s.today = {2024, 4, 2};
    return s;
  }

private slots:
  // One chart with four values around March: 9 on 28 February, 10 on 1 March, 12 on 31 March and
  // 11 on 1 April. Only the first and last days of March fall inside the period.
  void initTestCase() {
    QVERIFY(dir.isValid());
    chart = FromQt(dir.filePath(QStringLiteral("blei.mwk")));
    ChartLayout l;
    l.title = "Blei";
    l.limits = {"   1 10^1^13^13^12^8^7^7^15"};
    l.data = {DataLine("9", "28.02.24  08:05"), DataLine("10", "01.03.24  08:05"), DataLine("12", "31.03.24  08:05"),
              DataLine("11", "01.04.24  08:05")};
    WriteChart(chart, l);
  }

  void offersTheMonthBeforeAndTheFilterOnlyWhenThereIsOne() {
    TQcReportDialog without(Setup(false));
    // With today on 2 April, the two dates default to the whole previous month, 1 to 31 March.
    QCOMPARE(without.findChildren<QDateEdit*>().at(0)->date(), QDate(2024, 3, 1));
    QCOMPARE(without.findChildren<QDateEdit*>().at(1)->date(), QDate(2024, 3, 31));
    const QList<QRadioButton*> radios = without.findChildren<QRadioButton*>();
    // Without filter lines, the first radio button (the filter's) is disabled and the folder
    // button is chosen. With filter lines, the filter button is chosen instead.
    QVERIFY(!radios.at(0)->isEnabled());
    QVERIFY(radios.at(1)->isChecked());  // the charts' folder

    TQcReportDialog with(Setup(true));
    QVERIFY(with.findChildren<QRadioButton*>().at(0)->isChecked());
  }

  void writesPdfAndCsvOfTheFilterCharts() {
    FakeMessages messages;
    TQcReportDialog dialog(Setup(true));
    const QString pdf = dir.filePath(QStringLiteral("bericht.pdf")), csv = dir.filePath(QStringLiteral("bericht.csv"));
    dialog.SetFiles(pdf, csv);
    QVERIFY(dialog.WriteReport());
    QVERIFY(messages.dialogs.empty());
    QCOMPARE(QString::fromStdString(ReadRaw(FromQt(pdf)).substr(0, 5)), QStringLiteral("%PDF-"));
    // Of the four values only 10 and 12 lie in March, so the count is 2. 11,0 is their mean and
    // 1,4 is their sample standard deviation, √2, rounded to one decimal. The February and April
    // values fall outside both borders.
    const std::string text = ReadRaw(FromQt(csv));
    // March: 10 and 12 alone.
    QVERIFY2(text.find(";2024-03-01;2024-03-31;2;11,0;1,4;12,9;") != std::string::npos, text.c_str());
  }

  void refusesWithoutPdfOrChartsAndStaysOpen() {
    FakeMessages messages;
    TQcReportDialog dialog(Setup(false));
    dialog.SetFiles(QString(), QString());
    dialog.show();
    // accept() without a PDF name refuses to close: the dialog stays visible and the message asks
    // for the PDF file.
    dialog.accept();
    QVERIFY(dialog.isVisible());
    QCOMPARE(QString::fromStdString(messages.LastText()), QStringLiteral("Bitte die PDF-Datei des Berichts angeben."));

    dialog.SetFiles(dir.filePath(QStringLiteral("leer.pdf")), QString());
    dialog.ChooseCharts({});
    // With a PDF name but an empty chart choice, WriteReport returns false, and the last check
    // shows no PDF file was created.
    QVERIFY(!dialog.WriteReport());
    QVERIFY(QString::fromStdString(messages.LastText()).contains(QStringLiteral("Keine Kontrollkarte")));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("leer.pdf"))));
  }
};

QTEST_MAIN(QcReportDialogTest)
#include "test_qc_report_dialog.moc"
