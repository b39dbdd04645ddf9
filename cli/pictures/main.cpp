// quintrel-batch-pictures: the chart's picture for "quintrel-batch show --pdf/--png",
// drawn as the desktop program draws it, on an off-screen surface. A program of
// its own, so that quintrel-batch starts without loading Qt for every transfer.
//
//   quintrel-batch-pictures KARTE ERSTER LETZTER [--pdf DATEI] [--png DATEI]
//                           [--rules nordtest|westgard] [--blank-both 1]
//
// Exit status as quintrel-batch's: 0 written, 1 refused (after a message on
// standard error), 2 usage error.
#include <QGuiApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "batch_commands.h"
#include "batch_console.h"
#include "chart/chart_view_data.h"
#include "core/cp1252.h"
#include "core/messages.h"
#include "gui/chart_output.h"

using namespace quintrel;
using namespace quintrel::batch;

namespace {

int Usage() {
  Print(stderr, "Aufruf: quintrel-batch-pictures KARTE ERSTER LETZTER [--pdf DATEI] [--png DATEI]"
                " [--rules nordtest|westgard] [--blank-both 1]\n");
  return kExitUsage;
}

bool WholeNumber(const std::string& text, int& value) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  value = std::stoi(text);
  return true;
}

} // namespace

int main(int argc, char** argv) {
  SetUpConsole();
  const std::vector<std::string> args = CommandLineArgs(argc, argv);
  if (args.size() < 3) return Usage();
  ShowArgs show;
  show.chartFile = args[0];
  int first = 0, last = 0;
  QcOptions qc;
  if (!WholeNumber(args[1], first) || !WholeNumber(args[2], last)) return Usage();
  for (std::size_t i = 3; i < args.size(); i += 2) {
    if (i + 1 >= args.size()) return Usage();
    if (args[i] == "--pdf")
      show.pdfFile = args[i + 1];
    else if (args[i] == "--png")
      show.pngFile = args[i + 1];
    else if (args[i] == "--rules" && ParseQcRuleSet(args[i + 1], qc.ruleSet))
      continue;
    else if (args[i] == "--blank-both" && args[i + 1] == "1")
      qc.blankTwoSided = true;
    else
      return Usage();
  }

  ConsoleMessages messages(false);
  ChartViewData chart;
  std::string error;
  if (!ReadChartForView(Ansi(show.chartFile), chart, error)) {
    ErrorMsg(error);
    return kExitRefused;
  }
  // Qt's own notes (no runtime directory and the like) are not for the user of a
  // command-line tool; only its errors are passed on.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
    if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(msg));
  });
  // Text needs a font database; the off-screen platform needs no display.
  int qtArgc = 3;
  char arg0[] = "quintrel-batch-pictures", arg1[] = "-platform", arg2[] = "offscreen";
  char* qtArgv[] = {arg0, arg1, arg2, nullptr};
  QGuiApplication app(qtArgc, qtArgv);
  ChartPaintOptions options;
  options.firstEntry = first;
  options.lastEntry = last;
  options.qc = qc;
  bool ok = true;
  if (!show.pdfFile.empty() && !WriteChartPdf(chart, options, QString::fromStdString(show.pdfFile))) {
    ErrorMsg(Ansi("PDF-Datei kann nicht geschrieben werden:\r") + Ansi(show.pdfFile));
    ok = false;
  }
  if (!show.pngFile.empty() && !WriteChartPng(chart, options, QString::fromStdString(show.pngFile))) {
    ErrorMsg(Ansi("PNG-Datei kann nicht geschrieben werden:\r") + Ansi(show.pngFile));
    ok = false;
  }
  return ok ? kExitOK : kExitRefused;
}
