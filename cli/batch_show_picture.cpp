// The chart's picture for "show": the desktop program's drawing, on an off-screen
// surface. Without Qt the tool says that it cannot draw.
#include <string>

#include "batch_commands.h"
#include "core/cp1252.h"
#include "core/messages.h"

#if QUINTREL_BATCH_PICTURES
#include <QGuiApplication>
#include <cstdio>

#include "gui/chart_output.h"
#include "gui/qt_text.h"
#endif

namespace quintrel::batch {

bool WriteChartPictures(const ChartViewData& chart, int first, int last, const ShowArgs& args) {
#if QUINTREL_BATCH_PICTURES
  // Qt's own notes (no runtime directory and the like) are not for the user of a
  // command-line tool; only its errors are passed on.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
    if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(msg));
  });
  // Text needs a font database; the off-screen platform needs no display.
  static int argc = 3;
  static char arg0[] = "quintrel-batch", arg1[] = "-platform", arg2[] = "offscreen";
  static char* argv[] = {arg0, arg1, arg2, nullptr};
  static QGuiApplication* app = QGuiApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
  (void)app;
  ChartPaintOptions options;
  options.firstEntry = first;
  options.lastEntry = last;
  bool ok = true;
  if (!args.pdfFile.empty() && !WriteChartPdf(chart, options, QString::fromStdString(args.pdfFile))) {
    ErrorMsg(Ansi("PDF-Datei kann nicht geschrieben werden:\r") + Ansi(args.pdfFile));
    ok = false;
  }
  if (!args.pngFile.empty() && !WriteChartPng(chart, options, QString::fromStdString(args.pngFile))) {
    ErrorMsg(Ansi("PNG-Datei kann nicht geschrieben werden:\r") + Ansi(args.pngFile));
    ok = false;
  }
  return ok;
#else
  (void)chart;
  (void)first;
  (void)last;
  (void)args;
  ErrorMsg(Ansi("Dieses quintrel-batch wurde ohne Qt gebaut und kann keine Bilder schreiben."));
  return false;
#endif
}

} // namespace quintrel::batch
