/*
 * Tests the help window against the help file the build produces. BuiltHelpFile finds that file
 * through an environment variable, falling back to the current directory, and initTestCase skips
 * every test when the file is absent. The tests cover: topics requested through the help-viewer
 * port, the contents tree and start page, links and style sheets read from inside the file, error
 * text for a missing page or an unreadable file, the window's quit behaviour, and decoding by the
 * declared charset.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTreeWidget>
#include <QtTest>

#include "core/messages.h"
#include "dialogs/help.h"
#include "gui/help_viewer.h"
#include "gui/qt_text.h"

using namespace quintrel;

namespace {

// The help file the build compiles beside the program.
std::string BuiltHelpFile() {
  // An unset or empty variable means the current directory.
  QByteArray bin = qgetenv("QUINTREL_BIN_DIR");
  return (bin.isEmpty() ? std::string(".") : bin.toStdString()) + "/quintrel.chm";
}

} // namespace

class HelpViewerTest : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() {
    // QSKIP in initTestCase skips every test of the class, not only this one.
    if (!QFile::exists(ToQt(BuiltHelpFile()))) QSKIP("help file not built");
  }

  void topicFromTheLogicOpensItsPage() {
    HelpWindow window;
    // The window is set as the help viewer only around the call, and the previous viewer is
    // restored right after.
    HelpViewer* old = SetHelpViewer(&window);
    // The topic number is looked up inside the help file; the page it leads to is checked below.
    ShowHelpTopic(BuiltHelpFile(), 3000);
    SetHelpViewer(old);
    QVERIFY(window.isVisible());
    QCOMPARE(window.CurrentPage(), QStringLiteral("/html/vbasdat.htm"));
    QVERIFY(window.Browser()->toPlainText().contains(QStringLiteral("Verbindung zu den Basisdaten")));
    // Windows-1252 text arrives as the right characters.
    QVERIFY(window.Browser()->toPlainText().contains(QStringLiteral("Qualitätssicherungs-Beauftragter")));
    QCOMPARE(window.windowTitle(), QStringLiteral("Quintrel-Hilfe"));
  }

  void contentsShowTheTreeAndTheStartPage() {
    HelpWindow window;
    window.ShowContents(BuiltHelpFile());
    QCOMPARE(window.CurrentPage(), QStringLiteral("/html/allgbed.htm"));
    QTreeWidget* toc = window.Contents();
    // The contents tree lists the file's chapters as top-level entries, 11 of them.
    QCOMPARE(toc->topLevelItemCount(), 11);
    QCOMPARE(toc->topLevelItem(4)->text(0), QStringLiteral("Kontrollkarte anzeigen"));
    QCOMPARE(toc->topLevelItem(1)->text(0), QStringLiteral("Filter und Übertragungsliste definieren"));
    QVERIFY(window.Index()->topLevelItemCount() >= 10);

    // Choosing an entry of the contents shows its page.
    emit toc->itemActivated(toc->topLevelItem(2), 0);
    QCOMPARE(window.CurrentPage(), QStringLiteral("/html/startdir.htm"));
    QVERIFY(window.Browser()->toPlainText().contains(QStringLiteral("Nur Startverzeichnis")));
  }

  void linksInsideTheFileAreFollowed() {
    HelpWindow window;
    window.ShowTopic(BuiltHelpFile(), "/html/allgbed.htm");
    QVERIFY(window.Browser()->toHtml().contains(QStringLiteral("deffilterl.htm")));
    // The link is relative and is resolved against the current page's directory, so it opens
    // "/html/deffilterl.htm".
    emit window.Browser()->anchorClicked(QUrl(QStringLiteral("deffilterl.htm")));
    QCOMPARE(window.CurrentPage(), QStringLiteral("/html/deffilterl.htm"));
    QVERIFY(window.Browser()->toPlainText().contains(QStringLiteral("Zusatzbedingung")));
    QVERIFY(window.Browser()->isBackwardAvailable());
    window.Browser()->backward();
    QCOMPARE(window.CurrentPage(), QStringLiteral("/html/allgbed.htm"));

    // The style sheet comes out of the file too.
    QVariant css = window.Browser()->loadResource(QTextDocument::StyleSheetResource,
                                                  HelpBrowser::PageUrl(QStringLiteral("/html/hilfe.css")));
    QVERIFY(css.toString().contains(QStringLiteral("font-family")));
  }

  void missingPageAndUnreadableFileAreShownInTheWindow() {
    HelpWindow window;
    window.ShowTopic(BuiltHelpFile(), "/html/gibtesnicht.htm");
    QVERIFY(window.Browser()->toPlainText().contains(QStringLiteral("nicht vorhanden")));

    QTemporaryDir dir;
    QString fake = dir.filePath(QStringLiteral("kaputt.chm"));
    QFile f(fake);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Plain text, not a help file: the window must report it and leave the contents tree empty.
    f.write("keine Hilfe-Datei");
    f.close();
    window.ShowContents(FromQt(fake));
    QVERIFY(window.Browser()->toPlainText().contains(QStringLiteral("kann nicht gelesen werden")));
    QCOMPARE(window.Contents()->topLevelItemCount(), 0);
  }

  // Esc closes the help window; it never keeps the program running on its own.
  void escapeClosesAndTheProgramDoesNotWaitForIt() {
    HelpWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Without WA_QuitOnClose, closing or keeping the help window open has no bearing on when the
    // application quits.
    QVERIFY(!w.testAttribute(Qt::WA_QuitOnClose));
    QTest::keyClick(&w, Qt::Key_Escape);
    QTRY_VERIFY(!w.isVisible());
  }

  void decodesByTheDeclaredCharset() {
    // The same "Über" given in two encodings: one Windows-1252 byte, then the two-byte UTF-8 form.
    // Each must be decoded by the charset its meta tag names.
    QCOMPARE(DecodeHelpHtml(QByteArray("<meta charset=windows-1252><p>\xDC" "ber</p>")),
             QStringLiteral("<meta charset=windows-1252><p>Über</p>"));
    QCOMPARE(DecodeHelpHtml(QByteArray("<meta charset=\"utf-8\"><p>\xC3\x9C" "ber</p>")),
             QStringLiteral("<meta charset=\"utf-8\"><p>Über</p>"));
  }
};

QTEST_MAIN(HelpViewerTest)
#include "test_help_viewer.moc"
