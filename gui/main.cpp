// The desktop program: the Qt ports, the main window maximized, the message loop.
// The program takes no command-line arguments of its own (Qt's are left to Qt).
#include <QApplication>
#include <QScreen>

#include "gui/german_translations.h"
#include "gui/main_form.h"
#include "gui/qt_ports.h"
#include "gui/qt_printer_canvas.h"

using namespace quintrel;

int main(int argc, char** argv) {
  PrepareGermanLocale();
  QApplication app(argc, argv);
  // No display name: the window system would add it to every title a second time.
  QApplication::setApplicationName(QStringLiteral("QUINTREL"));
  InstallGermanTranslations(app);

  QtPorts ports;
  MainFormOptions options;
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    options.start.screenWidth = static_cast<int16_t>(screen->geometry().width());
    options.start.screenHeight = static_cast<int16_t>(screen->geometry().height());
  }
  options.canvas = &ports.Canvas();

  TMainForm form(options);
  if (!form.StartOK()) return 1;
  ports.SetHelpFile(form.Controller().Values().HelpFile);
  // Maximised on start; back to normal it takes its first size.
  form.resize(780, 641);
  form.showMaximized();
  return app.exec();
}
