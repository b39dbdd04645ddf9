/*
 * Builds the print-out of a transfer log for the print manager. It makes a document record whose
 * heading says "Übernahme-Protokoll", optionally adding user and filter lines. It passes every log
 * line through PrintableText, puts a finished run's undone mark above the log, and prints the
 * buffer straight away.
 */
#include "app/transfer_log_printout.h"

#include "app/undone_mark.h"
#include "core/cp1252.h"
#include "print/print_markup.h"

namespace quintrel {

PrnDoc TransferLogPrnDoc() {
  PrnDoc doc;
  doc.HeadCount = 1;
  doc.HeadLeft[0] = Ansi("Übernahme-Protokoll");
  return doc;
}

PrnDoc TransferLogPrnDoc(const std::string& user, const std::string& filterFile) {
  PrnDoc doc = TransferLogPrnDoc();
  if (user.empty() && filterFile.empty()) return doc;
  // A heading line holds 60 characters.
  constexpr std::size_t kHeadWidth = 60;
  const std::string label = "Filter: ";
  std::string filter = filterFile.empty() ? "-" : filterFile;
  // Keeps the path's end and marks the cut with "...". For example, a 70-character path becomes
  // "..." plus its last 49 characters, so "Filter: " (8) + 3 + 49 fills exactly 60.
  if (label.size() + filter.size() > kHeadWidth) filter = "..." + filter.substr(filter.size() - (kHeadWidth - label.size() - 3));
  doc.HeadCount = 3;
  doc.HeadLeft[1] = "Benutzer: " + (user.empty() ? std::string("-") : user);
  doc.HeadLeft[2] = label + filter;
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

std::vector<std::string> TransferLogPrintLines(const TransferLog& log) {
  std::vector<std::string> lines;
  // The mark is looked up when the log is printed, so a run undone after it finished shows as
  // undone. An empty line separates the mark from the log only when there is a mark.
  for (const std::string& m : UndoneMark(log.JournalFile())) lines.push_back(PrintableText(" " + m));
  if (!lines.empty()) lines.push_back("");
  for (std::string& l : TransferLogPrintLines(log.Lines())) lines.push_back(std::move(l));
  return lines;
}

void PrintTransferLog(TPrnManager& manager, const TransferLog& log) {
  manager.AddDoc(TransferLogPrnDoc(log.User(), log.FilterFile()), TransferLogPrintLines(log));
  manager.PrintIfAny();
}

} // namespace quintrel
