// "report": the monthly QC report of a set of charts, as PDF (drawn by
// quintrel-batch-pictures, which alone loads Qt) and as CSV.
#include <cstdio>
#include <string>

#include "batch_commands.h"
#include "batch_console.h"
#include "batch_report_args.h"
#include "core/cp1252.h"
#include "core/file_bytes.h"
#include "core/messages.h"
#include "platform/platform.h"

namespace quintrel::batch {

int ReportCommand(const ReportArgs& args) {
  ConsoleMessages messages(false);
  QcReportRequest request;
  std::string error;
  bool usage = false;
  // The usage flag separates bad arguments (status 2, printed to stderr) from refusals (status 1,
  // shown as an error dialog).
  if (!ReportRequestOf(args, request, error, usage)) {
    if (usage) {
      Print(stderr, "quintrel-batch: " + error + "\nHilfe: quintrel-batch --help\n");
      return kExitUsage;
    }
    ErrorMsg(error);
    return kExitRefused;
  }
  QcReport report;
  // The report is built before any PDF is drawn, so a failing chart stops the run before the other
  // program starts.
  if (!BuildQcReport(request, report, error)) {
    ErrorMsg(error);
    return kExitRefused;
  }
  if (!args.pdfFile.empty()) {
    const std::string program = PicturesProgram();
    if (!platform::FileExists(program)) {
      ErrorMsg(Ansi("Dieses quintrel-batch wurde ohne Qt gebaut und kann kein PDF schreiben."));
      return kExitRefused;
    }
    // The pictures program gets the same report arguments behind "--report" and draws the PDF
    // itself.
    std::vector<std::string> programArgs = {"--report"};
    for (const std::string& a : ReportArgList(args)) programArgs.push_back(a);
    // Flushes both streams so that this program's output comes before the child's.
    std::fflush(stdout);
    std::fflush(stderr);
    const int status = platform::RunProgram(program, programArgs);
    // A negative status means the program could not be run at all and gets a message here; any
    // nonzero status refuses.
    if (status < 0) ErrorMsg(Ansi("Der QC-Bericht kann nicht als PDF geschrieben werden:\r") + program);
    if (status != 0) return kExitRefused;
  }
  // The CSV is written only after the PDF step has succeeded.
  if (!args.csvFile.empty() && !WriteFileSafely(Ansi(args.csvFile), QcReportCsv(report))) {
    ErrorMsg(Ansi("CSV-Datei kann nicht geschrieben werden:\r") + Ansi(args.csvFile));
    return kExitRefused;
  }
  // Ends with a summary of the period and chart count, plus the files written on their own lines.
  std::string out = Ansi("QC-Bericht ") + PeriodText(report.period) + ": " + std::to_string(report.charts.size()) +
                    (report.charts.size() == 1 ? " Kontrollkarte" : " Kontrollkarten");
  if (!args.pdfFile.empty()) out += "\r  PDF: " + Ansi(args.pdfFile);
  if (!args.csvFile.empty()) out += "\r  CSV: " + Ansi(args.csvFile);
  Print(stdout, TerminalText(out) + "\n");
  return kExitOK;
}

} // namespace quintrel::batch
