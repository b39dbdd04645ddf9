/*
 * Tests the Qt file dialog the program uses: its German texts and sizes, how the program's filter
 * strings become Qt name filters, and the checks that run when the user accepts a name.
 * RecordingMessages puts itself in as the message port for as long as it lives. Any message raised
 * while a dialog accepts is recorded and answered from its queue instead of being shown. Each test
 * builds a FileDialogRequest, either by hand or through TDlgFFrame::Prepare, and can hook canClose
 * to the frame's CanClose. It then drives a CheckedFileDialog with selectFile and accept. main
 * sets the German locale before QApplication exists, and initTestCase installs the translations
 * once, before any dialog is built.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTimer>
#include <QtTest>

#include "core/cp1252.h"
#include "core/messages.h"
#include "dialogs/file_chooser.h"
#include "gui/file_dialogs.h"
#include "gui/german_translations.h"
#include "gui/qt_text.h"

using namespace quintrel;

namespace {

// Records the program's messages and answers them from a list (default Cancel).
struct RecordingMessages : MessagePort {
  // Keeps the port that was active before and hands it back in the destructor, so the port in
  // force after a test is the one that was there before it.
  RecordingMessages() { previous = SetMessagePort(this); }
  ~RecordingMessages() override { SetMessagePort(previous); }
  int ShowDialog(const DlgRequest& r) override {
    texts << ToQt(r.text);
    // Answers are used up in the order they were queued. Once the list is empty, every further
    // dialog gets mrCancel, which is the answer a test gets if it queues nothing.
    return answers.isEmpty() ? mrCancel : answers.takeFirst();
  }
  void Beep() override {}
  QStringList texts;
  QList<int> answers;
  MessagePort* previous = nullptr;
};

// One "label|pattern" pair in the program's own filter notation, covering only .xfl files.
const std::string kXfl = "Filterdateien (*.xfl)|*.xfl";

} // namespace

class FileDialogsTest : public QObject {
  Q_OBJECT
  QTemporaryDir tmp;

private slots:
  // Runs once before all tests; if the translations cannot be installed, the whole run fails here
  // rather than in each dialog test.
  void initTestCase() { QVERIFY(InstallGermanTranslations(*qApp)); }

  // Qt's own texts of the dialog in German, every column wide enough to read.
  void columnsAreGermanAndReadable() {
    // The only file in the fresh temporary directory, so the dialog's list has exactly one row to
    // measure.
    QFile f(tmp.filePath(QStringLiteral("labor_2024-03.csv")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Four characters plus CR LF gives 5 bytes, the "5 Bytes" expected in the size column.
    f.write("1;2\r\n");
    f.close();
    FileDialogRequest r;
    r.read = true;
    r.caption = Ansi("Export-Datei auswählen");
    r.directory = FromQt(tmp.path());
    CheckedFileDialog dlg(r);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto* tree = dlg.findChild<QTreeView*>(QStringLiteral("treeView"));
    QVERIFY(tree);
    // QTRY_COMPARE polls, because the dialog's list fills only after the dialog is shown.
    QTRY_COMPARE(tree->model()->rowCount(tree->rootIndex()), 1);
    QHeaderView* h = tree->header();
    QStringList titles;
    // For every column the header title must fit its section width. From the second column on, the
    // one row's cell text must fit as well; column 0 holds the file name and is not measured.
    for (int c = 0; c < h->count(); ++c) {
      const QString title = tree->model()->headerData(c, Qt::Horizontal).toString();
      titles << title;
      QVERIFY2(h->sectionSize(c) >= h->fontMetrics().horizontalAdvance(title), qPrintable(title));
      if (c > 0) {
        const QString cell = tree->model()->index(0, c, tree->rootIndex()).data().toString();
        QVERIFY2(h->sectionSize(c) >= tree->fontMetrics().horizontalAdvance(cell), qPrintable(cell));
      }
    }
    // None of these English words may turn up among the collected header titles.
    for (const char* english : {"Size", "Type", "Date Modified", "Look in:", "File name:", "Cancel"})
      QVERIFY2(!titles.contains(QLatin1String(english)), english);
    QCOMPARE(titles.value(1), QString::fromUtf8("Größe"));
    QCOMPARE(tree->model()->index(0, 1, tree->rootIndex()).data().toString(), QStringLiteral("5 Bytes"));
    QCOMPARE(tree->model()->index(0, 2, tree->rootIndex()).data().toString(), QStringLiteral("CSV-Datei"));
    // Dates and sizes as they are written in German.
    const QString modified = tree->model()->index(0, 3, tree->rootIndex()).data().toString();
    // Only the start of the date is checked: two digits, a dot, two digits, a dot, two digits, as
    // in 05.03.24.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d\\d")).match(modified).hasMatch(),
             qPrintable(modified));
    QCOMPARE(dlg.labelText(QFileDialog::Reject), QStringLiteral("Abbrechen"));
  }

  // Sizes as a German user writes them, at the steps between the units.
  void germanFileSizes() {
    // Traced values: 1536 is 1.5 × 1024, so "1,5 KB". 1024 × 1024 − 1 rounds up to "1,0 MB" rather
    // than staying in KB. 5 MB plus 300 KB is 5.29 MB, shown as "5,3 MB". From 20 KB on, no
    // decimal is shown.
    const std::pair<qint64, const char*> cases[] = {
        {0, "0 Bytes"},         {1, "1 Byte"},           {1023, "1023 Bytes"},
        {1024, "1,0 KB"},       {1536, "1,5 KB"},        {20 * 1024, "20 KB"},
        {1024 * 1024 - 1, "1,0 MB"}, {5 * 1024 * 1024 + 300 * 1024, "5,3 MB"},
        {3LL * 1024 * 1024 * 1024, "3,0 GB"},
    };
    for (const auto& [bytes, text] : cases) QCOMPARE(GermanFileSize(bytes), QString::fromUtf8(text));
  }

  void nameFiltersForQt() {
    TDlgFFrame frame;
    // The program's filter string separates the patterns of one entry with ";". The expected Qt
    // filters below have spaces in their place, and the "|" pairs become separate list entries.
    FileDialogRequest r = frame.Prepare(
        "T", "", "", "CSV/PRN/TCF-Dateien (*.csv;*.prn;*.tcf)|*.csv;*.prn;*.tcf|TXT-Dateien (*.txt)|*.txt|Alle Dateien (*.*)|*.*",
        "RE", 0);
    QCOMPARE(QtNameFilters(r), (QStringList{QStringLiteral("CSV/PRN/TCF-Dateien (*.csv *.prn *.tcf)"),
                                             QStringLiteral("TXT-Dateien (*.txt)"),
                                             QStringLiteral("Alle Dateien (*.*)")}));
  }

  void refusedNameKeepsTheDialogOpen() {
    RecordingMessages messages;
    TDlgFFrame frame;
    // With these options the dialog opens in save mode, as the next checks confirm.
    FileDialogRequest r = frame.Prepare("Speichern als", FromQt(tmp.path()), "*.xfl", kXfl, "AC", 0);
    // CanClose gets the name by reference, so the frame can change the name itself, as with the
    // default extension below, before the dialog takes it.
    r.canClose = [&frame](std::string& name) { return frame.CanClose(name); };
    CheckedFileDialog dlg(r);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Speichern als"));
    QCOMPARE(dlg.acceptMode(), QFileDialog::AcceptSave);
    dlg.show();

    dlg.selectFile(tmp.filePath(QStringLiteral("liste.txt")));
    // The refused accept keeps the dialog visible, leaves Chosen empty and raises exactly one
    // message.
    dlg.accept();
    QVERIFY(dlg.isVisible());
    QVERIFY(dlg.Chosen().empty());
    QCOMPARE(messages.texts, QStringList{QStringLiteral("liste.txt :\r\n\r\nUnzulässiger Dateiname!")});

    // Without an extension the default one is added before the checks.
    dlg.selectFile(tmp.filePath(QStringLiteral("Liste")));
    // "Liste" has no extension, so ".xfl" is added. The full path with the extension is what
    // Chosen returns.
    dlg.accept();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(ToQt(dlg.Chosen()), tmp.filePath(QStringLiteral("Liste.xfl")));
  }

  // The program asks whether to overwrite an existing file; Qt must not ask a second time on top
  // of that.
  void overwriteIsAskedOnceByTheProgram() {
    RecordingMessages messages;
    QFile f(tmp.filePath(QStringLiteral("alt.xfl")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    TDlgFFrame frame;
    FileDialogRequest r = frame.Prepare("Speichern als", FromQt(tmp.path()), "*.xfl", kXfl, "AC", 0);
    r.canClose = [&frame](std::string& name) { return frame.CanClose(name); };
    CheckedFileDialog dlg(r);
    dlg.show();
    dlg.selectFile(f.fileName());
    // Answering No to the overwrite question keeps the dialog open. The Yes queued next lets the
    // second accept close it.
    messages.answers << mrNo;
    dlg.accept();
    QVERIFY(dlg.isVisible());
    messages.answers << mrYes;
    dlg.accept();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // Exactly two messages for two accepts: only the program's own question was shown, once per
    // accept.
    QCOMPARE(messages.texts.size(), 2);
    QVERIFY(messages.texts[1].endsWith(QStringLiteral("Überschreiben?")));
  }

  // The dialog is reached only through the FileDialog function, with the Qt chooser set as the
  // file-chooser port.
  void fileDialogThroughTheChooser() {
    RecordingMessages messages;
    QFile f(tmp.filePath(QStringLiteral("wasser.xfl")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QtFileChooser chooser;
    // SetFileChooser returns the chooser that was set before; it is put back at the end of the
    // test.
    FileChooser* old = SetFileChooser(&chooser);
    // The zero-delay timer fires only once the modal dialog's event loop is running, so the active
    // modal widget is the dialog FileDialog opened.
    QTimer::singleShot(0, [&f] {
      auto* dlg = qobject_cast<CheckedFileDialog*>(QApplication::activeModalWidget());
      QVERIFY(dlg);
      QCOMPARE(dlg->fileMode(), QFileDialog::ExistingFile);
      dlg->selectFile(f.fileName());
      dlg->accept();
    });
    std::string chosen;
    // With these options the dialog asks for a file that already exists (ExistingFile mode,
    // checked in the timer).
    QVERIFY(FileDialog("Filterdatei auswählen", FromQt(tmp.path()), "*.xfl", kXfl, "REC", 0, chosen));
    QCOMPARE(ToQt(chosen), f.fileName());

    QTimer::singleShot(0, [] {
      auto* dlg = qobject_cast<CheckedFileDialog*>(QApplication::activeModalWidget());
      QVERIFY(dlg);
      dlg->reject();
    });
    // Rejecting the dialog makes FileDialog return false and leaves the output string empty.
    QVERIFY(!FileDialog("Filterdatei auswählen", FromQt(tmp.path()), "*.xfl", kXfl, "REC", 0, chosen));
    QVERIFY(chosen.empty());
    SetFileChooser(old);
    // Neither pick raised a message, so the chosen existing file passed the checks silently.
    QVERIFY(messages.texts.isEmpty());
  }
};

// The German conventions are taken before the application starts, as the program does.
int main(int argc, char** argv) {
  // The locale is prepared before QApplication is constructed.
  PrepareGermanLocale();
  QApplication app(argc, argv);
  FileDialogsTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "test_file_dialogs.moc"
