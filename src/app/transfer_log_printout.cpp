#include "app/transfer_log_printout.h"

#include "core/cp1252.h"
#include "print/print_markup.h"

namespace quintrel {

PrnDoc TransferLogPrnDoc() {
  PrnDoc doc;
  doc.HeadCount = 1;
  doc.HeadLeft[0] = Ansi("Übernahme-Protokoll");
  return doc;
}

std::vector<std::string> TransferLogPrintLines(const std::vector<std::string>& logLines) {
  std::vector<std::string> lines;
  lines.reserve(logLines.size());
  for (const std::string& line : logLines) lines.push_back(PrintableText(line));
  return lines;
}

void PrintTransferLog(TPrnManager& manager, const std::vector<std::string>& logLines) {
  manager.AddDoc(TransferLogPrnDoc(), TransferLogPrintLines(logLines));
  manager.PrintIfAny();
}

void PrintTransferLog(TPrnManager& manager, const TransferLog& log) { PrintTransferLog(manager, log.Lines()); }

} // namespace quintrel
