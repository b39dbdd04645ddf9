// The chart window's "Verlauf" on a chart with two kept generations, one of them
// known to the journal: the list, a generation shown read only beside the chart's
// own window, the comparison with today's chart, and the restore after a question.
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "app/transfer_journal.h"
#include "chart/chart_history.h"
#include "core/cp1252.h"
#include "core/file_bytes.h"
#include "core/paths.h"
#include "gui/chart_history_window.h"
#include "gui/chart_window.h"
#include "gui/grad_btn.h"
#include "gui/qt_text.h"
#include "support/chart_fixture.h"
#include "support/fake_messages.h"

using namespace quintrel;
using namespace quintrel::test;

namespace {

// Writes a chart with the given data lines to tmp.mwk and returns its raw bytes, so the
// expectations hold exactly what WriteChart produces; each call overwrites the same file.
std::string ChartBytes(const QTemporaryDir& dir, const std::vector<std::string>& data) {
  ChartLayout l;
  l.title = Ansi("Blei Kontrollstandard");
  l.limits = {"   1 10^1^13^13^12^8^7^7^15"};
  l.data = data;
  const std::string tmp = FromQt(dir.filePath(QStringLiteral("tmp.mwk")));
  WriteChart(tmp, l);
  return ReadRaw(tmp);
}

// Collects the visible top-level windows of type W, to count the history windows open.
template <class W>
QList<W*> Open() {
  QList<W*> found;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* c = qobject_cast<W*>(w); c && c->isVisible()) found << c;
  return found;
}

// Closes the modal dialog the next step opens (the restore's log).
void CloseNextModal() {
  // A zero-delay single shot runs once events are next processed, which is inside the modal
  // dialog's own loop. The dialog closes there, and the call that opened it can return.
  QTimer::singleShot(0, [] {
    if (QWidget* w = QApplication::activeModalWidget()) w->close();
  });
}

} // namespace

class ChartHistoryWindowTest : public QObject {
  Q_OBJECT

private:
  // Fresh for each test: its history and journal start empty.
  std::unique_ptr<QTemporaryDir> fresh;
  // The leading blank in this user name does not appear in the history table, which shows
  // "Berger".
  std::string chart, progDir, user = " Berger";
  std::string older, newer, today;

private slots:
  void init() {
    // A new directory per test, so no test sees the generations or journal of another.
    fresh = std::make_unique<QTemporaryDir>();
    const QTemporaryDir& dir = *fresh;
    QVERIFY(dir.isValid());
    progDir = FromQt(dir.path());
    chart = FromQt(dir.filePath(QStringLiteral("blei.mwk")));
    // older holds 10 daily values and newer 12. today is newer without its first value and with
    // one added value of 2500.
    older = ChartBytes(dir, DailyData(10, {"9", "11"}));
    newer = ChartBytes(dir, DailyData(12, {"9", "11"}));
    std::vector<std::string> data = DailyData(12, {"9", "11"});
    data.erase(data.begin());  // a value removed since
    data.push_back(DataLine("2500", "05.03.24  08:05", "Berger / LAUF.DAT"));
    today = ChartBytes(dir, data);
    WriteRaw(chart, today);
    // older is kept first and newer second; both calls must yield a generation name.
    const std::string first = KeepGeneration(chart, older);
    const std::string second = KeepGeneration(chart, newer);
    QVERIFY(!first.empty() && !second.empty());
    JournalRun run;
    run.file = JoinPath(JournalDir(progDir), "20240314-081500-000-A.jnl");
    run.time = "14.03.2024 08:15:00";
    run.user = "Meier";
    run.filter = "/filter/blei.xfl";
    run.exportFile = "/export/lauf.csv";
    // The journal ties the second generation to a run through fingerprints of the bytes before and
    // after. The history can then name that run's user and export file.
    run.charts = {{chart, second, Fingerprint(newer), {Fingerprint(today)}}};
    run.finished = true;
    QVERIFY(SaveJournalRun(run));
    // Only pointers are passed, so progDir and user must outlive the windows that use them.
    // cleanup resets the hook before init rebuilds the members.
    SetChartHistoryUser(&progDir, &user);
  }
  void cleanup() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible()) w->close();
    // Lets the queued closings run before the next test starts.
    QApplication::processEvents();
    SetChartHistoryUser(nullptr, nullptr);
  }

  void listsTheGenerationsFromTheChartWindow() {
    FakeMessages messages;
    TChartWindow* w = OpenChartWindow(chart, {}, nullptr, false);
    QVERIFY(w && w->BtnHistory && w->BtnHistory->isVisible());
    w->BtnHistory->click();
    const QList<TChartHistoryWindow*> open = Open<TChartHistoryWindow>();
    QCOMPARE(open.size(), 1);
    TChartHistoryWindow* h = open[0];
    // Row 0 is the newest generation, with 12 values and the run's user and export. Row 1 is
    // unknown to the journal, so it has no user.
    QCOMPARE(h->Table->rowCount(), 2);
    QCOMPARE(h->Table->item(0, 0)->text(), QStringLiteral("1"));
    QCOMPARE(h->Table->item(0, 2)->text(), QStringLiteral("12"));
    QCOMPARE(h->Table->item(0, 3)->text(), QStringLiteral("Meier"));
    QCOMPARE(h->Table->item(0, 4)->text(), QStringLiteral("/export/lauf.csv"));
    QCOMPARE(h->Table->item(1, 2)->text(), QStringLiteral("10"));
    QCOMPARE(h->Table->item(1, 3)->text(), QString());
    // Today's chart has 12 values: 12, minus the removed one, plus the added one.
    QVERIFY2(h->Caption->text().contains(QStringLiteral("Heute 12 Werte")), qPrintable(h->Caption->text()));
    // Asked again, the open one comes to the front.
    w->BtnHistory->click();
    QCOMPARE(Open<TChartHistoryWindow>().size(), 1);
    QVERIFY(messages.dialogs.empty());
  }

  void showsAGenerationReadOnlyBesideTheChart() {
    FakeMessages messages;
    TChartWindow* own = OpenChartWindow(chart, {}, nullptr, false);
    TChartHistoryWindow* h = OpenChartHistory(chart, own);
    // Generation 1 is the older one, with 10 values, opened in a separate window marked read only,
    // with the rules disabled and no history button.
    TChartWindow* g = h->ShowGeneration(1);
    QVERIFY(g);
    QCOMPARE(g->Chart().points.size(), std::size_t(10));
    QVERIFY2(g->windowTitle().contains(QStringLiteral("Stand vom ") + ToQt(h->List()[1].time) + QStringLiteral(" (nur lesen)")),
             qPrintable(g->windowTitle()));
    QVERIFY(!g->RulesBox->isEnabled());
    QVERIFY(!g->BtnHistory->isVisible());
    // The chart's own window is still the one the chart opens.
    QCOMPARE(OpenChartWindow(chart, {}, nullptr, false), own);
    QCOMPARE(own->Chart().points.size(), std::size_t(12));
  }

  void comparesAGenerationWithTodaysChart() {
    FakeMessages messages;
    TChartHistoryWindow* h = OpenChartHistory(chart, nullptr);
    // Generation 0 differs from today only by the two changes made since, so the table has one row
    // for each.
    QDialog* d = h->CompareGeneration(0);
    QVERIFY(d);
    auto* table = d->findChild<QTableWidget*>();
    QVERIFY(table);
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("seither hinzugekommen"));
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("Wert 2500 vom 05.03.24 08:05"));
    QCOMPARE(table->item(0, 2)->text(), QStringLiteral("Berger / LAUF.DAT"));
    QCOMPARE(table->item(1, 0)->text(), QStringLiteral("seither entfernt"));
    QVERIFY(table->item(1, 1)->text().startsWith(QStringLiteral("Wert 9 vom 01.01.24")));
  }

  void restoresAfterTheQuestionOnly() {
    FakeMessages messages;
    TChartHistoryWindow* h = OpenChartHistory(chart, nullptr);
    // Answering "No" leaves the chart's bytes unchanged and shows only the question.
    messages.Answer(mrNo);
    QVERIFY(!h->RestoreGeneration(1));
    QCOMPARE(ReadRaw(chart), today);
    QCOMPARE(messages.dialogs.size(), std::size_t(1));
    QVERIFY2(messages.LastText().find("auf den Stand vom") != std::string::npos, messages.LastText().c_str());
    // The counts compare the older generation with today: three of today's values are not in it,
    // and one of its values is not in today's chart.
    QVERIFY2(messages.LastText().find("3 Werte werden entfernt, 1 Wert kommt wieder hinzu") != std::string::npos,
             messages.LastText().c_str());

    messages.Answer(mrYes);
    // The confirmed restore opens a modal log, which CloseNextModal closes.
    CloseNextModal();
    QVERIFY(h->RestoreGeneration(1));
    QCOMPARE(ReadRaw(chart), older);
    // The restore adds a row at the top, naming the user without the blank and
    // "(Wiederherstellung)" in place of an export file.
    QCOMPARE(h->Table->rowCount(), 3);
    QCOMPARE(h->Table->item(0, 3)->text(), QStringLiteral("Berger"));
    QCOMPARE(h->Table->item(0, 4)->text(), QStringLiteral("(Wiederherstellung)"));

    // The chart holds it already: told, nothing asked.
    messages.Clear();
    // With the new row on top, index 2 is the older generation the chart now holds. The call
    // returns false with one info message and asks nothing.
    QVERIFY(!h->RestoreGeneration(2));
    QCOMPARE(messages.dialogs.size(), std::size_t(1));
    QCOMPARE(messages.dialogs[0].kind, int(dkInfo));
  }
};

QTEST_MAIN(ChartHistoryWindowTest)
#include "test_chart_history_window.moc"
