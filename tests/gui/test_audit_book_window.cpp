// "Protokollbuch": the events of the trail in the date range chosen, the selected one
// in full below, the shown ones as CSV.
#include <QDateEdit>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include "app/audit_trail.h"
#include "core/cp1252.h"
#include "gui/audit_book_window.h"

using namespace quintrel;

class AuditBookWindowTest : public QObject {
  Q_OBJECT

private slots:
  // Three events go into the trail: a run, a later run, and an undo of that later run.
  void listsTheRangeAndShowsTheSelectedEventInFull() {
    QTemporaryDir dir;
    const std::string prog = dir.path().toStdString();
    AuditEvent run;
    run.kind = AuditKindRun();
    run.time = "04.03.2024 08:15:00";
    run.user = "Berger";
    run.filter = "/labor/filter/wasser.xfl";
    run.exportFile = "/labor/export/labor.csv";
    // 64 characters, the length of a SHA-256 hex digest, so the details can be searched for the
    // whole line.
    run.exportSha256 = std::string(64, 'c');
    run.journal = "20240304-081500-000-A.jnl";
    // One chart with one value taken and one left out, which the list shows as "1 übernommen, 1
    // ausgelassen".
    run.charts = {{"/labor/karten/nitrat.mwk", {"Wert 24,5 vom 04.03.24 08:05"}, {"Wert 2500 vom 04.03.24 09:05"}, {}}};
    AuditEvent later = run;
    later.time = "06.03.2024 10:00:00";
    later.journal = "20240306-100000-000-B.jnl";
    AuditEvent undo;
    undo.kind = AuditKindUndo();
    undo.time = "06.03.2024 11:00:00";
    undo.user = "Huber";
    // The undo names the later run's journal; through it, each of the two rows refers to the
    // other.
    undo.journal = later.journal;
    undo.reason = "falsche Charge";
    undo.charts = {{"/labor/karten/nitrat.mwk", {"Wert 24,5 vom 04.03.24 08:05"}, {}, {}}};
    for (const AuditEvent& e : {run, later, undo}) QVERIFY(AppendAuditEvent(prog, e));

    TAuditBookDlg dlg(prog, nullptr);
    // The start date begins at the earliest event's day.
    QCOMPARE(dlg.From->date(), QDate(2024, 3, 4));
    QCOMPARE(dlg.List->topLevelItemCount(), 3);
    const QTreeWidgetItem* u = dlg.List->topLevelItem(2);
    QCOMPARE(u->text(1), QString::fromUtf8("Rückgängig"));
    QCOMPARE(u->text(4), QStringLiteral("1 entfernt"));
    QCOMPARE(u->text(5), QString::fromUtf8("Übernahme vom 06.03.2024 10:00:00; Grund: falsche Charge"));
    QCOMPARE(dlg.List->topLevelItem(1)->text(5), QString::fromUtf8("rückgängig gemacht am 06.03.2024 11:00:00 von Huber"));
    QCOMPARE(dlg.List->topLevelItem(0)->text(4), QString::fromUtf8("1 übernommen, 1 ausgelassen"));

    // Selecting a row fills the details pane with that event in full.
    dlg.List->setCurrentItem(dlg.List->topLevelItem(0));
    const QString details = dlg.Details->toPlainText();
    QVERIFY2(details.contains(QStringLiteral("SHA-256: ") + QString(64, QLatin1Char('c'))) &&
                 details.contains(QStringLiteral("Wert 24,5 vom 04.03.24 08:05")) &&
                 details.contains(QStringLiteral("Wert 2500 vom 04.03.24 09:05: ausgelassen")),
             qPrintable(details));

    // Moving the start one day on drops the first run. An end on that same day, which has no
    // events, leaves nothing.
    dlg.From->setDate(QDate(2024, 3, 5));
    QCOMPARE(dlg.List->topLevelItemCount(), 2);
    dlg.To->setDate(QDate(2024, 3, 5));
    QCOMPARE(dlg.List->topLevelItemCount(), 0);
    dlg.To->setDate(QDate(2024, 3, 6));

    const QString csv = dir.filePath(QStringLiteral("buch.csv"));
    QVERIFY(dlg.WriteCsv(csv.toStdString()));
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // Only the rows shown go into the CSV: one header line and two events, each ending in CR LF,
    // with ";" between fields and the date as year-month-day.
    QCOMPARE(text.count(QStringLiteral("\r\n")), 3);  // header and the two events shown
    QVERIFY(text.contains(QString::fromUtf8("Rückgängig;2024-03-06;11:00:00;Huber;")));
  }
};

QTEST_MAIN(AuditBookWindowTest)
#include "test_audit_book_window.moc"
