/*
 * Tests the message box TDlgBox: the caption and symbol for each kind, the buttons shown for each
 * set, its size and placement against the LayoutDlgBox and PlaceDlgBox arithmetic, its plain-text
 * label, and the result each way of closing it gives. Execute blocks in its own event loop, so
 * every modal test first queues its action with WhenModal and only then calls Execute. The queued
 * action finds the dialog through QApplication::activeModalWidget and clicks, types or closes it
 * from inside that loop. The port test also checks that a one-shot position from DlgPos is used
 * once and then reset to the centre.
 */
#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include "core/cp1252.h"
#include "core/messages.h"
#include "gui/dlg_box.h"
#include "gui/grad_btn.h"
#include "gui/qt_message_port.h"
#include "gui/qt_text.h"

using namespace quintrel;

namespace {

// Runs `action` on the next modal dialog once it is up.
void WhenModal(std::function<void(TDlgBox*)> action) {
  // A zero-delay timer fires once the event loop turns, which is inside Execute's loop. If no
  // TDlgBox is modal yet, it queues itself again.
  QTimer::singleShot(0, [action] {
    auto* dlg = qobject_cast<TDlgBox*>(QApplication::activeModalWidget());
    if (!dlg) {
      // Not up yet: try again on the next turn of the event loop.
      WhenModal(action);
      return;
    }
    action(dlg);
  });
}

// Sets up a dialog of the given kind and returns its window title.
QString Caption(int kind) {
  TDlgBox d;
  d.Setup(kind, dbOK, "x", 0, 0);
  return d.windowTitle();
}

} // namespace

class TestDlgBox : public QObject {
  Q_OBJECT

private slots:
  void captionAndSymbolPerKind_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("symbol");
    QTest::newRow("confirm") << 1 << QString::fromUtf8("Bestätigen") << 1;
    QTest::newRow("error") << 2 << QStringLiteral("Fehler") << 2;
    QTest::newRow("info") << 3 << QStringLiteral("Information") << 3;
    QTest::newRow("warning") << 4 << QStringLiteral("Warnung") << 4;
    // Kinds outside 1 to 4 are clamped to the nearest end.
    QTest::newRow("below clamps to confirm") << 0 << QString::fromUtf8("Bestätigen") << 1;
    QTest::newRow("above clamps to warning") << 9 << QStringLiteral("Warnung") << 4;
  }
  void captionAndSymbolPerKind() {
    QFETCH(int, kind);
    QFETCH(QString, caption);
    QFETCH(int, symbol);
    TDlgBox d;
    d.Setup(kind, dbOK, "Text", 0, 0);
    QCOMPARE(d.windowTitle(), caption);
    QLabel* symbols[4] = {d.P1, d.P2, d.P3, d.P4};
    // Exactly one of the four symbol labels is shown, the one at index symbol − 1.
    for (int i = 0; i < 4; ++i) QCOMPARE(!symbols[i]->isHidden(), i == symbol - 1);
    // P1 has its picture even when another kind's symbol is the one shown.
    QVERIFY(!d.P1->pixmap().isNull());
  }

  void visibleButtonsPerSet_data() {
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("help");
    QTest::addColumn<QString>("visible"); // Y N O A H
    QTest::newRow("OK") << 0 << 0 << "O";
    QTest::newRow("OK cancel") << 1 << 0 << "OA";
    QTest::newRow("yes no") << 2 << 0 << "YN";
    QTest::newRow("yes no cancel") << 3 << 0 << "YNA";
    QTest::newRow("yes no cancel help") << 3 << 1000 << "YNAH";
    QTest::newRow("OK help") << 0 << 4000 << "OH";
    // A help context of zero or below shows no help button.
    QTest::newRow("negative help context") << 0 << -5 << "O";
  }
  void visibleButtonsPerSet() {
    QFETCH(int, set);
    QFETCH(int, help);
    QFETCH(QString, visible);
    TDlgBox d;
    d.Setup(dkConfirm, set, "Frage?", help, 0);
    QCOMPARE(!d.YesBtn->isHidden(), visible.contains('Y'));
    QCOMPARE(!d.NoBtn->isHidden(), visible.contains('N'));
    QCOMPARE(!d.OKBtn->isHidden(), visible.contains('O'));
    QCOMPARE(!d.AbBtn->isHidden(), visible.contains('A'));
    QCOMPARE(!d.HlpBtn->isHidden(), visible.contains('H'));
    // Captions of the buttons.
    QCOMPARE(d.YesBtn->text(), QStringLiteral("&Ja"));
    QCOMPARE(d.NoBtn->text(), QStringLiteral("&Nein"));
    QCOMPARE(d.OKBtn->text(), QStringLiteral("OK"));
    QCOMPARE(d.AbBtn->text(), QStringLiteral("Abbrechen"));
    QCOMPARE(d.HlpBtn->text(), QStringLiteral("&Hilfe"));
    // The captions and the button size are the same for every set.
    QCOMPARE(d.YesBtn->size(), QSize(89, 25));
  }

  void geometryFollowsTheArithmetic() {
    TDlgBox d;
    const std::string text = Ansi("Datei existiert schon!\rÜberschreiben?");
    d.Setup(dkConfirm, dbYesNo, text, 0, 0);
    // Measures the display text in the label's font, as the dialog does, and feeds that to
    // LayoutDlgBox; the dialog's geometry must match that layout exactly.
    QRect m = QFontMetrics(d.MTx->font())
                  .boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop,
                                ToQt(DlgDisplayText(text)));
    DlgLayout want = LayoutDlgBox(m.width(), m.height(), false, dbYesNo, false);
    QCOMPARE(d.size(), QSize(want.formWidth, want.clientHeight));
    QCOMPARE(d.MTx->geometry(), QRect(59, 8, want.labelWidth, want.labelHeight));
    QCOMPARE(d.YesBtn->x(), want.yesLeft);
    QCOMPARE(d.NoBtn->x(), want.noLeft);
    // The button panel BP is 33 pixels high along the bottom of the client area.
    QCOMPARE(d.BP->geometry(), QRect(0, want.clientHeight - 33, want.formWidth, 33));
    // Two lines: the label is about two lines high.
    int line = QFontMetrics(d.MTx->font()).height();
    QVERIFY(d.MTx->height() >= 2 * line);
    QVERIFY(d.MTx->height() < 3 * line);
    // The \r in the text becomes a line break in the label.
    QCOMPARE(d.MTx->text(), QString::fromUtf8("Datei existiert schon!\nÜberschreiben?"));
  }

  // A short text does not cut the title; the box sits over the window it belongs to,
  // whatever screen position it was given.
  void titleFitsAndBoxSitsOverItsWindow() {
    QWidget owner;
    owner.setGeometry(200, 150, 700, 500);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    for (int kind : {dkConfirm, dkError, dkInfo, dkWarning}) {
      TDlgBox d(&owner);
      d.Setup(kind, dbOK, "x", 0, 4);
      const int title = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(d.windowTitle());
      QVERIFY2(d.width() >= title + 80, qPrintable(d.windowTitle()));
      d.show();
      // The frame size is grown to at least the client size in case the window system reports no
      // frame.
      const QRect box(d.pos(), d.frameGeometry().size().expandedTo(d.size()));
      QVERIFY(owner.frameGeometry().contains(box));
      // Centred on its owner's frame to within one pixel, for every kind.
      QVERIFY(qAbs(box.center().x() - owner.frameGeometry().center().x()) <= 1);
      QVERIFY(qAbs(box.center().y() - owner.frameGeometry().center().y()) <= 1);
      d.hide();
    }
  }

  void shortTextKeepsMinimumSize() {
    TDlgBox d;
    d.Setup(dkInfo, dbOK, "", 0, 0);
    QCOMPARE(d.width(), 99);
    // An empty text still gives the minimum size: 99 wide and 60 plus the 33 of the button panel
    // high.
    QCOMPARE(d.height(), 33 + 60);
    QCOMPARE(d.OKBtn->x(), 5);
  }

  void textIsShownAsPlainText() {
    TDlgBox d;
    d.Setup(dkError, dbOK, "<b>A&B.xfl</b> :\r\n\r\nfehlt", 0, 0);
    QCOMPARE(d.MTx->textFormat(), Qt::PlainText);
    // Markup and & stay literal, and \r\n becomes a single \n.
    QCOMPARE(d.MTx->text(), QStringLiteral("<b>A&B.xfl</b> :\n\nfehlt"));
  }

  void buttonsGiveTheirResults_data() {
    QTest::addColumn<int>("set");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");
    QTest::newRow("Ja") << 2 << "YesBtn" << 6;
    QTest::newRow("Nein") << 2 << "NoBtn" << 7;
    QTest::newRow("OK") << 1 << "OKBtn" << 1;
    QTest::newRow("Abbrechen") << 3 << "AbBtn" << 2;
  }
  void buttonsGiveTheirResults() {
    QFETCH(int, set);
    QFETCH(QString, button);
    QFETCH(int, result);
    TDlgBox d;
    d.Setup(dkConfirm, set, "Weiter?", 0, 0);
    // The button is found by its object name, which is why the column holds member names.
    WhenModal([button](TDlgBox* dlg) { dlg->findChild<TPGradBtn*>(button)->click(); });
    QCOMPARE(d.Execute(), result);
  }

  void closeBoxGivesCancel() {
    TDlgBox d;
    d.Setup(dkConfirm, dbYesNo, "Beenden?", 0, 0);
    WhenModal([](TDlgBox* dlg) { dlg->close(); });
    // Closing by the title bar's close box and pressing Escape both give mrCancel.
    QCOMPARE(d.Execute(), int(mrCancel));
  }

  void escapeGivesCancel() {
    TDlgBox d;
    d.Setup(dkConfirm, dbYesNo, "Beenden?", 0, 0);
    WhenModal([](TDlgBox* dlg) { QTest::keyClick(dlg, Qt::Key_Escape); });
    QCOMPARE(d.Execute(), int(mrCancel));
  }

  void enterTakesTheDefaultButton() {
    TDlgBox d;
    d.Setup(dkConfirm, dbYesNo, "Beenden?", 0, 0);
    // Yes is the default button, so Return takes it.
    QVERIFY(d.YesBtn->isDefault());
    WhenModal([](TDlgBox* dlg) { QTest::keyClick(dlg, Qt::Key_Return); });
    QCOMPARE(d.Execute(), int(mrYes));
  }

  void acceleratorPressesButton() {
    TDlgBox d;
    d.Setup(dkConfirm, dbYesNo, "Beenden?", 0, 0);
    WhenModal([](TDlgBox* dlg) {
      // The window is made active so the Alt mnemonic reaches the dialog.
      QApplication::setActiveWindow(dlg);
      QTest::keyClick(dlg, Qt::Key_N, Qt::AltModifier);
      // The mnemonic clicks with a short animation; give up after a while.
      QTimer::singleShot(3000, dlg, [dlg] { dlg->done(-1); });
    });
    QCOMPARE(d.Execute(), int(mrNo));
  }

  void positionFromTheArithmetic_data() {
    QTest::addColumn<int>("position");
    // One row for each position from 0 to 4.
    for (int p = 0; p <= 4; ++p) QTest::newRow(qPrintable(QString::number(p))) << p;
  }
  void positionFromTheArithmetic() {
    QFETCH(int, position);
    TDlgBox d;
    d.Setup(dkError, dbOK, "Fehler beim Lesen", 0, position);
    d.show();
    QRect sg = d.screen()->geometry();
    QSize outer = d.frameGeometry().size().expandedTo(d.size());
    // The expected place comes from the screen size and the dialog's outer size, offset by the
    // screen's top-left corner.
    DlgPlace want = PlaceDlgBox(sg.width(), sg.height(), outer.width(), outer.height(), position);
    QCOMPARE(d.pos(), sg.topLeft() + QPoint(want.left, want.top));
    d.hide();
  }

  void portShowsOneShotPositionThenCentre() {
    QtMessagePort port;
    MessagePort* old = SetMessagePort(&port);
    QList<QPoint> seen;
    QList<QString> captions;
    auto record = [&](TDlgBox* dlg) {
      seen << dlg->pos();
      captions << dlg->windowTitle();
      // The record action closes each dialog, which is why Confirm below returns mrCancel.
      QCOMPARE(dlg->pos(), dlg->PlannedPosition());
      dlg->close();
    };
    DlgPos = 4;
    WhenModal(record);
    ErrorMsg(Ansi("Datei nicht gefunden"));
    // The position set in DlgPos is used by the first message and recorded in LastDlgPos.
    QCOMPARE(LastDlgPos, int16_t(4));
    WhenModal(record);
    int r = Confirm(Ansi("Beenden?"));
    SetMessagePort(old);
    QCOMPARE(r, int(mrCancel));
    QCOMPARE(captions, (QList<QString>{QStringLiteral("Fehler"), QString::fromUtf8("Bestätigen")}));
    // The second message falls back to position 0; its box lies higher on the screen than the
    // first one at the bottom right.
    QCOMPARE(LastDlgPos, int16_t(0));
    QRect sg = QGuiApplication::primaryScreen()->geometry();
    QVERIFY(seen[0].x() > sg.center().x() - 100);  // bottom right
    QVERIFY(seen[0].y() > sg.center().y());
    QVERIFY(seen[1].y() < seen[0].y());             // centred again
  }

  void helpButtonCallsHandlerWithContext() {
    int32_t got = 0;
    TDlgBox::SetHelpHandler([&got](int32_t c) { got = c; });
    TDlgBox d;
    d.Setup(dkInfo, dbOK, "Hilfe?", 2000, 0);
    d.HlpBtn->click();
    TDlgBox::SetHelpHandler(nullptr);
    QCOMPARE(got, 2000);
    // The help click leaves the result at 0, because the dialog does not close.
    QVERIFY(d.result() == 0); // the dialog stays open
  }

  void captionsAreTheKindNames() {
    // Kind names are the program's own texts, independent of the Qt translation.
    QCOMPARE(FromQt(Caption(1)), Ansi("Bestätigen"));
  }
};

QTEST_MAIN(TestDlgBox)
#include "test_dlg_box.moc"
