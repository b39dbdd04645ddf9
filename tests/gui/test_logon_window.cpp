// The log-on window driven as a user drives it: typing the password, Enter and OK,
// wrong passwords, the eighth try, choosing a name, the focus colours.
#include <QComboBox>
#include <QtTest>

#include "app/logon.h"
#include "app/system_params.h"
#include "core/cp1252.h"
#include "gui/grad_btn.h"
#include "gui/logon_window.h"
#include "support/fake_messages.h"

using namespace quintrel;

namespace {

// Two users: Tom Schulz (rights 1, password GEHEIM) and Dr. Anna Berger (rights 0,
// stored in lower case with a leading blank: " labor").
LogOnModel TwoUsers() {
  LogOnModel m;
  m.Persons = {"1GEHEIM    Tom Schulz", "0 labor     Dr. Anna Berger"};
  m.Names = {"Tom Schulz", "Dr. Anna Berger"};
  m.PersonCount = 1;
  m.Selected = 0;
  return m;
}

const QString kGlyph = QString(QChar(0x2039));

} // namespace

class LogOnWindowTest : public QObject {
  Q_OBJECT

private slots:
  void init() { messages = std::make_unique<test::FakeMessages>(); }
  void cleanup() { messages.reset(); }

  void passwordIsKeptInCapitalsAndShownAsGlyphs() {
    LogOnModel m = TwoUsers();
    TQNTLTit w(m);
    w.show();
    QTest::keyClicks(w.EP, QStringLiteral("gEh"));
    QCOMPARE(w.EP->text(), kGlyph.repeated(3));
    QCOMPARE(w.EP->Password(), std::string("GEH"));
    QTest::keyClick(w.EP, Qt::Key_Backspace);
    QCOMPARE(w.EP->Password(), std::string("GE"));
    // At most 10 characters; umlauts are capitals too.
    QTest::sendKeyEvent(QTest::Click, w.EP, Qt::Key_Adiaeresis, QString::fromUtf8("ä"), Qt::NoModifier);
    QTest::keyClicks(w.EP, QStringLiteral("bcdefghijkl"));
    QCOMPARE(w.EP->Password(), Ansi("GEÄBCDEFGH"));
    QCOMPARE(w.EP->text(), kGlyph.repeated(10));
    // The text cannot be copied out or edited in the middle.
    QTest::keyClick(w.EP, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w.EP, Qt::Key_Left);
    QTest::keyClick(w.EP, Qt::Key_Delete);
    QCOMPARE(w.EP->Password(), Ansi("GEÄBCDEFGH"));
  }

  void enterWithTheRightPasswordLogsOn() {
    LogOnModel m = TwoUsers();
    TQNTLTit w(m);
    w.show();
    w.CBxN->setCurrentIndex(1);
    // The stored " labor" matches the typed LABOR.
    QTest::keyClicks(w.EP, QStringLiteral("labor"));
    QTest::keyClick(w.EP, Qt::Key_Return);
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QVERIFY(!w.isVisible());
    QCOMPARE(m.UserRights, int16_t(0));
    QCOMPARE(m.UserName, std::string(" Dr. Anna Berger"));
    QVERIFY(messages->dialogs.empty());
  }

  void wrongPasswordsKeepTheWindowOpenUntilTheEighth() {
    LogOnModel m = TwoUsers();
    TQNTLTit w(m);
    w.show();
    for (int i = 1; i <= 7; ++i) {
      QTest::keyClicks(w.EP, QStringLiteral("falsch"));
      QTest::mouseClick(w.OKBtn, Qt::LeftButton);
      QVERIFY2(w.isVisible(), "a wrong password keeps the window open");
      QCOMPARE(w.EP->Password(), std::string());  // emptied for the next try
      QCOMPARE(w.EP->text(), QString());
    }
    QCOMPARE(int(messages->dialogs.size()), 7);
    QCOMPARE(QString::fromStdString(messages->LastText()), QString::fromUtf8("Ungültiges Passwort!\r\rNoch 1 Versuch."));
    QCOMPARE(messages->dialogs.back().position, 4);
    QVERIFY(messages->dialogs.back().beepBefore);
    // Seven wrong and then the right one still logs on.
    QTest::keyClicks(w.EP, QStringLiteral("geheim"));
    QTest::mouseClick(w.OKBtn, Qt::LeftButton);
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(m.UserRights, int16_t(1));
  }

  void theEighthWrongPasswordCloses() {
    LogOnModel m = TwoUsers();
    TQNTLTit w(m);
    w.show();
    for (int i = 1; i <= 8; ++i) {
      QTest::keyClicks(w.EP, QStringLiteral("x"));
      QTest::keyClick(w.EP, Qt::Key_Enter);
    }
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Rejected));
    QCOMPARE(int(messages->dialogs.size()), 8);
  }

  void choosingANameMovesToThePasswordWithFocusColours() {
    // Entry 12 of the published colour table.
    TSysP params;
    params.LoadSysParams("");
    params.PublishColours();
    const QColor twelve = FocusColour();
    QCOMPARE(twelve, QColor(238, 252, 255));

    LogOnModel m = TwoUsers();
    TQNTLTit w(m);
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.CBxN->setFocus();
    QTRY_VERIFY(w.CBxN->hasFocus());
    QCOMPARE(w.CBxN->palette().color(QPalette::Base), twelve);
    QCOMPARE(w.EP->palette().color(QPalette::Base), QColor(Qt::white));

    // A name chosen from the list (keyboard in the closed list).
    QTest::keyClick(w.CBxN, Qt::Key_Down);
    QCOMPARE(w.CBxN->currentIndex(), 1);
    QCOMPARE(m.Selected, int16_t(1));
    QTRY_VERIFY(w.EP->hasFocus());
    QCOMPARE(w.EP->palette().color(QPalette::Base), twelve);
    QCOMPARE(w.CBxN->palette().color(QPalette::Base), QColor(Qt::white));
  }

  void nameListShowsTheModelsNamesFirstSelected() {
    LogOnModel m = TwoUsers();
    TQNTLTit w(m);
    QCOMPARE(w.windowTitle(), QStringLiteral("QUINTREL"));
    QCOMPARE(w.size(), QSize(480, 279));
    QCOMPARE(w.CBxN->count(), 2);
    QCOMPARE(w.CBxN->itemText(1), QStringLiteral("Dr. Anna Berger"));
    QCOMPARE(w.CBxN->currentIndex(), 0);
    QVERIFY(!w.CBxN->isEditable());
    QVERIFY(w.OKBtn->isDefault());
  }

  void thePortShowsTheWindowModally() {
    LogOnModel m = TwoUsers();
    QtLogOnPort port;
    QTimer::singleShot(0, [] {
      auto* w = qobject_cast<TQNTLTit*>(QApplication::activeModalWidget());
      QVERIFY(w);
      QTest::keyClicks(w->EP, QStringLiteral("geheim"));
      QTest::keyClick(w->EP, Qt::Key_Return);
    });
    QVERIFY(port.ShowLogOn(m));
    QCOMPARE(m.UserName, std::string(" Tom Schulz"));
  }

private:
  std::unique_ptr<test::FakeMessages> messages;
};

QTEST_MAIN(LogOnWindowTest)
#include "test_logon_window.moc"
