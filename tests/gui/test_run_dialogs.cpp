// The preview and undo windows: what they show of a preview and an undo plan, and
// what their buttons answer through the RunViews port.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include "app/undo_transfer.h"
#include "chart/transfer_preview.h"
#include "core/cp1252.h"
#include "gui/grad_btn.h"
#include "gui/preview_dialog.h"
#include "gui/qt_run_views.h"
#include "gui/qt_text.h"
#include "gui/undo_dialog.h"

using namespace quintrel;

namespace {

// Builds one preview value from its date, value and remark strings; findings and severity keep
// their defaults.
PreviewValue Value(const std::string& dateTime, const std::string& value, const std::string& remark) {
  PreviewValue v;
  v.dateTime = dateTime;
  v.value = value;
  v.remark = remark;
  return v;
}

// Two entries: a written chart with one of 2 candidates to take and one already present, and a
// chart refused because the previous period is still open, which carries only its outcome line.
// The remark goes through Ansi, so the dialog must show Windows-1252 text readably.
TransferPreview SamplePreview() {
  TransferPreview p;
  p.exportFile = "/labor/lauf.csv";
  PreviewEntry taken;
  taken.entryLine = "E   ---> /k/nitrat.mwk";
  taken.outcome = EntryOutcome::Written;
  taken.outcomeLines = {"1 von 2 Werten"};
  taken.row = 1;
  taken.chart = "/k/nitrat.mwk";
  taken.taken = 1;
  taken.candidates = 2;
  taken.takenValues = {Value("05.03.24  08:15", "7.5", Ansi("Säule gespült"))};
  taken.droppedValues = {Value("04.03.24  08:15", "7.1", "")};
  PreviewEntry refused;
  refused.entryLine = "F   ---> /k/sulfat.mwk";
  refused.outcome = EntryOutcome::Preliminary;
  refused.outcomeLines = {LogPreliminary()};
  p.entries = {taken, refused};
  return p;
}

// Collects the text of every column of a tree row, so a whole row is compared at once.
QStringList Texts(QTreeWidgetItem* item) {
  QStringList out;
  for (int c = 0; c < item->columnCount(); ++c) out << item->text(c);
  return out;
}

} // namespace

class TestRunDialogs : public QObject {
  Q_OBJECT
private slots:
  void PreviewShowsEntriesOutcomesAndValues() {
    TPreviewDlg dlg(SamplePreview());
    // One top-level item per entry. Under the written entry come its outcome line, then the group
    // of values to take, then the values already present, each group heading with its count.
    QCOMPARE(dlg.Entries->topLevelItemCount(), 2);
    QTreeWidgetItem* e = dlg.Entries->topLevelItem(0);
    QCOMPARE(e->text(0), QStringLiteral("E   ---> /k/nitrat.mwk"));
    QCOMPARE(e->child(0)->text(0), QStringLiteral("1 von 2 Werten"));
    QCOMPARE(e->child(1)->text(0), QString::fromUtf8("würden übernommen (1)"));
    // A value row starts with the 'auslassen' check column, followed by time, value, remark and an
    // empty finding column.
    QCOMPARE(Texts(e->child(1)->child(0)),
             (QStringList{"auslassen", "05.03.24  08:15", "7.5", QString::fromUtf8("Säule gespült"), ""}));
    QCOMPARE(e->child(2)->text(0), QString::fromUtf8("schon vorhanden, würden nicht übernommen (1)"));
    QTreeWidgetItem* r = dlg.Entries->topLevelItem(1);
    QCOMPARE(r->childCount(), 1);
    QCOMPARE(r->child(0)->text(0), QString::fromUtf8("Vorperiode noch nicht abgeschlossen. Datenübernahme nicht möglich!"));
    QVERIFY(dlg.Summary->text().contains(QString::fromUtf8("1 Werte würden übernommen, 1 sind schon vorhanden; 1 von 2")));
    // Pressing Enter thus cancels rather than starting the transfer.
    QVERIFY(dlg.CancelBtn->isDefault());
  }

  void ButtonsAnswerThroughThePort() {
    QWidget window;
    // Constructing QtRunViews makes it the object GetRunViews returns; deleting it resets that to
    // null, as checked at the end.
    auto* views = new QtRunViews(&window);
    QCOMPARE(GetRunViews(), static_cast<RunViews*>(views));
    int shown = 0;
    bool start = true;
    // beforeShow runs for each dialog about to be shown. The zero timer queues the click, so it
    // fires from the event loop that shows the dialog rather than before the dialog is up. start
    // picks Start or Cancel at click time, and a Log mode dialog has no UndoBtn, so its CancelBtn
    // is clicked.
    views->beforeShow = [&](QDialog& d) {
      ++shown;
      QTimer::singleShot(0, &d, [&] {
        if (auto* p = qobject_cast<TPreviewDlg*>(&d)) (start ? p->StartBtn : p->CancelBtn)->click();
        if (auto* u = qobject_cast<TUndoDlg*>(&d)) {
          if (u->Reason) u->Reason->setText(QString::fromUtf8("  Säule getauscht "));
          (u->UndoBtn ? u->UndoBtn : u->CancelBtn)->click();
        }
      });
    };
    const TransferPreview sample = SamplePreview();
    LeftOutValues leftOut;
    // Start answers true with nothing left out; after start is cleared, Cancel answers false.
    QVERIFY(views->ShowPreview(sample, leftOut));
    QVERIFY(leftOut.Empty());
    start = false;
    QVERIFY(!views->ShowPreview(sample, leftOut));

    UndoPlan plan;
    plan.state = UndoState::Ready;
    plan.run.time = "14.03.2024 08:15:00";
    plan.run.user = "Berger";
    plan.items = {{"/k/nitrat.mwk", UndoAction::Restore}, {"/k/sulfat.mwk", UndoAction::ChangedSince}};
    std::string reason;
    // Undo confirms the plan, and the reason typed with blanks around it comes back trimmed and in
    // Windows-1252.
    QVERIFY(views->ConfirmUndo(plan, reason));
    QCOMPARE(reason, Ansi("Säule getauscht"));
    views->ShowUndoLog({" Zeile"});
    // Four dialogs passed through beforeShow: two previews, the undo question and the undo log.
    QCOMPARE(shown, 4);
    delete views;
    QCOMPARE(GetRunViews(), static_cast<RunViews*>(nullptr));
  }

  void PreviewLeavesOutTheValuesChecked() {
    TransferPreview sample = SamplePreview();
    QcFinding finding;
    finding.severity = QcSeverity::OutOfControl;
    finding.text = Ansi("Wert 7,5 vom 05.03.24 08:15: über der oberen Kontrollgrenze (Nordtest CL) – außer Kontrolle");
    // Gives the taken value an out-of-control finding. The row still starts unchecked, so a
    // finding alone does not leave a value out.
    sample.entries[0].takenValues[0].findings = {finding};
    sample.entries[0].takenValues[0].severity = QcSeverity::OutOfControl;
    TPreviewDlg dlg(sample);
    QTreeWidgetItem* entry = dlg.Entries->topLevelItem(0);
    QTreeWidgetItem* value = entry->child(1)->child(0);
    // The finding column shows only the closing 'außer Kontrolle', while the full finding text
    // sits in a child row.
    QCOMPARE(value->text(TPreviewDlg::colFinding), QString::fromUtf8("außer Kontrolle"));
    QCOMPARE(value->childCount(), 1);
    QCOMPARE(value->child(0)->text(0), ToQt(finding.text));
    QCOMPARE(value->checkState(0), Qt::Unchecked);

    // Checking the box leaves the value out: Choices marks entry 0, value 0, and the count becomes
    // 0 of 2 with 1 left out. The value is struck through, and Values() names it by row 1, chart,
    // time and value rather than by position.
    value->setCheckState(0, Qt::Checked);
    QVERIFY(dlg.Choices.IsLeftOut(0, 0));
    QCOMPARE(entry->child(0)->text(0), QStringLiteral("0 von 2 Werten (1 ausgelassen)"));
    QVERIFY(dlg.Summary->text().contains(QString::fromUtf8("0 Werte würden übernommen")));
    QVERIFY(dlg.Summary->text().contains(QStringLiteral("Ausgelassen: 1.")));
    QVERIFY(value->font(TPreviewDlg::colValue).strikeOut());
    const LeftOutValues chosen = dlg.Choices.Values();
    QCOMPARE(chosen.Size(), std::size_t{1});
    QVERIFY(chosen.Contains(1, "/k/nitrat.mwk", "05.03.24  08:15", "7.5"));

    // Unchecking restores '1 von 2 Werten' and drops the 'Ausgelassen' part of the summary.
    value->setCheckState(0, Qt::Unchecked);
    QVERIFY(dlg.Choices.Values().Empty());
    QCOMPARE(entry->child(0)->text(0), QStringLiteral("1 von 2 Werten"));
    QVERIFY(!dlg.Summary->text().contains(QStringLiteral("Ausgelassen")));
  }

  void UndoQuestionShowsThePlan() {
    UndoPlan plan;
    plan.run.time = "14.03.2024 08:15:00";
    plan.items = {{"/k/nitrat.mwk", UndoAction::Restore}, {"/k/sulfat.mwk", UndoAction::ChangedSince}};
    TUndoDlg dlg(TUndoDlg::Mode::Ask, UndoPlanLines(plan), UndoQuestion(plan));
    const QString text = dlg.Text->toPlainText();
    QVERIFY(text.contains(QString::fromUtf8("wird auf den Stand vor der Übernahme zurückgesetzt")));
    QVERIFY(text.contains(QString::fromUtf8("wurde seit der Übernahme geändert und bleibt, wie sie ist")));
    // Only the Restore chart counts as reset, hence 1 of 2; the ChangedSince chart is listed as
    // staying as it is.
    QVERIFY(dlg.Question->text().contains(QString::fromUtf8("1 von 2 Kontrollkarten werden zurückgesetzt.")));
    QVERIFY(dlg.UndoBtn && dlg.CancelBtn->isDefault());
    // A Log mode dialog is built without a question, and both UndoBtn and Question are null.
    TUndoDlg log(TUndoDlg::Mode::Log, {" x"});
    QVERIFY(!log.UndoBtn && !log.Question);
  }
};

QTEST_MAIN(TestRunDialogs)
#include "test_run_dialogs.moc"
