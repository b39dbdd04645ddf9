#pragma once
// What the screenshot programs that run the main window on a demo workspace share:
// saving pictures into one folder, a file chooser that hands out scripted picks,
// and the main window's start values for the workspace.
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QRect>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <deque>
#include <string>

#include "core/cp1252.h"
#include "dialogs/file_chooser.h"
#include "gui/dlg_box.h"
#include "gui/german_translations.h"
#include "gui/grad_btn.h"
#include "gui/logon_window.h"
#include "gui/main_form.h"
#include "gui/qt_printer_canvas.h"

namespace quintrel::shots {

inline QString outDir;
inline int failures = 0;

inline void SavePixmap(const QPixmap& pm, const QString& name) {
  const QString path = QDir(outDir).filePath(name + QStringLiteral(".png"));
  const bool ok = pm.save(path);
  if (!ok) ++failures;
  std::printf("%s %s\n", ok ? "saved" : "FAILED", qPrintable(path));
}

inline void Save(QWidget* w, const QString& name) { SavePixmap(w->grab(), name); }

// The window at its first size (name) and maximised (name + "_max"), then as it was.
inline void SaveBothSizes(QWidget* w, const QString& name) {
  Save(w, name);
  const QRect normal = w->geometry();
  w->showMaximized();
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  // A window manager may not maximise a dialog: it is given the whole screen instead.
  if (w->geometry() == normal && w->screen()) {
    w->setGeometry(w->screen()->availableGeometry());
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  Save(w, name + QStringLiteral("_max"));
  w->showNormal();
  w->setGeometry(normal);
  QCoreApplication::processEvents();
}

// The whole screen as the window manager shows it: frames, titles, where windows sit.
inline void SaveScreen(const QString& name) {
  if (QScreen* s = QGuiApplication::primaryScreen()) SavePixmap(s->grabWindow(0), name);
}

// Picks the scripted files in turn.
class ScriptedFiles : public FileChooser {
public:
  std::deque<std::string> picks;
  bool ChooseFile(const FileDialogRequest&, std::string& chosen) override {
    if (picks.empty()) return false;
    chosen = picks.front();
    picks.pop_front();
    return true;
  }
};

// A file of the workspace as the program names it.
inline std::string WorkspaceFile(const QString& ws, const QString& name) {
  return Ansi(QDir(ws).filePath(name).toStdString());
}

// The demo's filter, then its export file, as the file dialogs' first picks.
inline std::deque<std::string> DemoPicks(const QString& ws) {
  return {WorkspaceFile(ws, QStringLiteral("filter/wasser.xfl")),
          WorkspaceFile(ws, QStringLiteral("export/labor_2024-03.csv"))};
}

// The main window on the workspace (the program file taken to lie there), on a
// screen of 1280 x 1024, printing into canvas.
inline MainFormOptions DemoOptions(const QString& ws, QtPrinterCanvas* canvas) {
  MainFormOptions options;
  options.start.programFile = WorkspaceFile(ws, QStringLiteral("quintrel"));
  options.start.screenWidth = 1280;
  options.start.screenHeight = 1024;
  options.canvas = canvas;
  return options;
}

// What every screenshot program does once its QApplication is made: the workspace
// (argv[1], made absolute) and the output folder (argv[2], created), the German
// translations. False, with the usage printed, without both arguments.
inline bool StartShots(QApplication& app, int argc, char** argv, const char* tool, QString& ws) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s WORKSPACE OUTDIR\n", tool);
    return false;
  }
  ws = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
  outDir = QString::fromLocal8Bit(argv[2]);
  QDir().mkpath(outDir);
  QApplication::setApplicationName(QStringLiteral("QUINTREL"));
  InstallGermanTranslations(app);
  return true;
}

// The user at the keyboard: logs on with the demo's password, and saves (as
// messageShot) and confirms every message box, for as long as user runs.
inline void AnswerLogOnAndMessages(QTimer& user, const QString& messageShot) {
  user.setInterval(100);
  QObject::connect(&user, &QTimer::timeout, [messageShot] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* logOn = qobject_cast<TQNTLTit*>(modal)) {
      logOn->EP->SetPassword("LABOR");
      logOn->OKBtnClick();
    } else if (auto* dlg = qobject_cast<TDlgBox*>(modal)) {
      Save(dlg, messageShot);
      (dlg->YesBtn->isVisible() ? dlg->YesBtn : dlg->OKBtn)->click();
    }
  });
  user.start();
}

} // namespace quintrel::shots
