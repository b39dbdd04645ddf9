/*
 * Tests TPathDlg, the directory chooser built from a DirDialogRequest. In restricted mode it keeps
 * navigation inside the start directory and its subdirectories. OK and a double click in the file
 * list both set Chosen(), but only OK closes the dialog. A help context decides whether the help
 * button shows and where OK and cancel sit, and a one-shot DlgPos is consumed on construction.
 * init() keeps a fixed layout in the shared temporary directory: start holds subdirectory unter
 * and file wasser.xfl, and startx is a sibling. ChooseDir is driven by zero-delay timers that act
 * on the modal dialog once its loop runs.
 */
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "core/cp1252.h"
#include "core/messages.h"
#include "dialogs/dir_chooser.h"
#include "dialogs/help.h"
#include "gui/file_dialogs.h"
#include "gui/grad_btn.h"
#include "gui/path_dlg.h"
#include "gui/qt_text.h"

using namespace quintrel;

namespace {

// Records the page the dialog asks for instead of displaying it, with "contents" marking a call
// for the contents page, so a test can compare the exact sequence of requests.
struct RecordingViewer : HelpViewer {
  void ShowContents(const std::string&) override { pages.push_back("contents"); }
  void ShowTopic(const std::string&, const std::string& page) override { pages.push_back(page); }
  std::vector<std::string> pages;
};

// Returns item texts in list order with surrounding blanks trimmed, so comparisons check exact
// names and the number of entries.
QStringList Items(QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text().trimmed();
  return out;
}

} // namespace

class PathDlgTest : public QObject {
  Q_OBJECT

  QTemporaryDir tmp;
  // Absolute path of the start directory, set by init() before each test.
  QString start;

  // Builds the request every test uses; for a restricted dialog the note is derived from the same
  // startDir the dialog opens in, so the notice text can be compared against start.
  DirDialogRequest Request(bool restricted, int32_t help = 0) {
    DirDialogRequest r;
    r.caption = Ansi("Startverzeichnis für Filter auswählen");
    r.startDir = StartDirFor(FromQt(start));
    r.helpContext = help;
    r.restricted = restricted;
    // Only restricted requests carry a note; an unrestricted dialog keeps LModus hidden.
    if (restricted) r.restrictionNote = RestrictionNote(r.startDir);
    return r;
  }

private slots:
  void init() {
    start = tmp.filePath(QStringLiteral("start"));
    // mkpath also creates start itself. The sibling startx shares the prefix "start", so the later
    // check that it is refused shows whole path components are compared, not a string prefix.
    QDir().mkpath(start + QStringLiteral("/unter"));
    QDir().mkpath(tmp.filePath(QStringLiteral("startx")));
    // Opening for writing creates the empty file, giving the file list of start exactly one entry.
    QFile f(start + QStringLiteral("/wasser.xfl"));
    QVERIFY(f.open(QIODevice::WriteOnly));
  }

  void restrictedDialogShowsTheNoticeAndStaysInside() {
    TPathDlg dlg(Request(true));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Startverzeichnis für Filter auswählen"));
    QVERIFY(!dlg.LModus->isHidden());
    QCOMPARE(dlg.LModus->text(), QStringLiteral("Nur Startverzeichnis  %1   und Unterverzeichnisse zulässig!").arg(start));
    QVERIFY(dlg.DRCB->isHidden());
    QCOMPARE(dlg.CurrentDir(), start);
    QCOMPARE(dlg.LP->text(), start);
    QVERIFY(Items(dlg.DirBox).contains(QStringLiteral("unter")));
    QCOMPARE(Items(dlg.FBox), QStringList{QStringLiteral("wasser.xfl")});

    // Entering a subdirectory is allowed. Moving to the parent tmp.path() or to the sibling startx
    // puts the dialog back at start.
    dlg.ChangeDir(start + QStringLiteral("/unter"));
    QCOMPARE(dlg.CurrentDir(), start + QStringLiteral("/unter"));
    QVERIFY(Items(dlg.FBox).isEmpty());
    dlg.ChangeDir(tmp.path());
    QCOMPARE(dlg.CurrentDir(), start);
    dlg.ChangeDir(tmp.filePath(QStringLiteral("startx")));
    QCOMPARE(dlg.CurrentDir(), start);

    // A double click on an item of the directory list moves there the same way.
    QListWidgetItem* parentItem = dlg.DirBox->item(dlg.DirBox->currentRow() - 1);
    // Activating the entry one row above the current one, from start, would leave the allowed
    // area, so the directory stays at start.
    emit dlg.DirBox->itemActivated(parentItem);
    QCOMPARE(dlg.CurrentDir(), start);
  }

  void okReturnsTheDirectoryAndTheFileListChoosesWithoutClosing() {
    TPathDlg dlg(Request(false));
    QVERIFY(dlg.LModus->isHidden());
    dlg.show();
    // Unrestricted, the parent is accepted, and CurrentDir reports it in cleaned form.
    dlg.ChangeDir(tmp.path());
    QCOMPARE(dlg.CurrentDir(), QDir::cleanPath(tmp.path()));

    dlg.ChangeDir(start);
    // Double-clicking a file takes its directory as the choice, but the dialog stays visible,
    // unlike OK, which accepts.
    emit dlg.FBox->itemDoubleClicked(dlg.FBox->item(0));
    QCOMPARE(ToQt(dlg.Chosen()), start);
    QVERIFY(dlg.isVisible());

    dlg.ChangeDir(start + QStringLiteral("/unter"));
    QTest::mouseClick(dlg.OkBtn, Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(ToQt(dlg.Chosen()), start + QStringLiteral("/unter"));
  }

  void buttonsWithAndWithoutHelp() {
    TPathDlg plain(Request(false, 0));
    // Help context 0 hides the help button; any other context, here 4000, shows it.
    TPathDlg helped(Request(false, 4000));
    plain.show();
    helped.show();
    QVERIFY(plain.HlpBtn->isHidden());
    QVERIFY(helped.HlpBtn->isVisible());
    // Without help, OK and cancel sit where cancel and help would be.
    QCOMPARE(plain.OkBtn->y(), helped.AbBtn->y());
    QCOMPARE(plain.AbBtn->y(), helped.HlpBtn->y());

    RecordingViewer viewer;
    // SetHelpViewer returns the previous viewer, restored afterwards so other tests see no
    // recording viewer.
    HelpViewer* old = SetHelpViewer(&viewer);
    QString helpFile = QFile::exists(qEnvironmentVariable("QUINTREL_BIN_DIR") + QStringLiteral("/quintrel.chm"))
                           ? qEnvironmentVariable("QUINTREL_BIN_DIR") + QStringLiteral("/quintrel.chm")
                           : start + QStringLiteral("/wasser.xfl"); // any existing file will do here
    // With a help file and context 4000, the click must reach the viewer as a single topic request
    // for the start directory page.
    TPathDlg withFile(Request(false, 4000), FromQt(helpFile));
    QTest::mouseClick(withFile.HlpBtn, Qt::LeftButton);
    SetHelpViewer(old);
    QCOMPARE(viewer.pages, std::vector<std::string>{"/html/startdir.htm"});
  }

  void placedAtTheOneShotPosition() {
    // The value is one-shot: constructing the dialog copies it to LastDlgPos and resets DlgPos to
    // 0. LastDlgPos is cleared again so later dialogs are unaffected.
    DlgPos = 4;
    TPathDlg dlg(Request(false));
    QCOMPARE(LastDlgPos, int16_t(4));
    QCOMPARE(DlgPos, int16_t(0));
    LastDlgPos = 0;
  }

  void chooseDirRunsTheDialog() {
    QtDirChooser chooser;
    // With the Qt chooser installed, ChooseDir opens a TPathDlg modally; the previous chooser is
    // restored at the end.
    DirChooser* old = SetDirChooser(&chooser);
    // A zero-delay timer fires only once ChooseDir's modal loop is running, so activeModalWidget
    // is the dialog at that point.
    QTimer::singleShot(0, [this] {
      auto* dlg = qobject_cast<TPathDlg*>(QApplication::activeModalWidget());
      QVERIFY(dlg);
      dlg->ChangeDir(tmp.path()); // outside: put back
      dlg->ChangeDir(start + QStringLiteral("/unter"));
      QTest::mouseClick(dlg->OkBtn, Qt::LeftButton);
    });
    std::string chosen = ChooseDir("", FromQt(start), 0, 1);
    QCOMPARE(ToQt(chosen), start + QStringLiteral("/unter"));

    QTimer::singleShot(0, [] {
      auto* dlg = qobject_cast<TPathDlg*>(QApplication::activeModalWidget());
      QVERIFY(dlg);
      QTest::mouseClick(dlg->AbBtn, Qt::LeftButton);
    });
    // Cancel makes ChooseDir return an empty string.
    QCOMPARE(ChooseDir("", FromQt(start), 0, 1), std::string());
    SetDirChooser(old);
  }
};

QTEST_MAIN(PathDlgTest)
#include "test_path_dlg.moc"
