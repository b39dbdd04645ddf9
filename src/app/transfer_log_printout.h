#pragma once
// Printing the transfer log: the log's lines under the heading "Übernahme-Protokoll".
#include <string>
#include <vector>

#include "chart/transfer_log.h"
#include "print/print_manager.h"

namespace quintrel {

// The document record of the log print-out: one heading line "Übernahme-Protokoll".
PrnDoc TransferLogPrnDoc();
// With the user and the filter file of the run in two more heading lines (left out
// when both are empty); a filter path too long for a heading keeps its end.
PrnDoc TransferLogPrnDoc(const std::string& user, const std::string& filterFile);

// The log lines made safe for the print markup (they are plain text, whatever the
// names of files and conditions in them hold).
std::vector<std::string> TransferLogPrintLines(const std::vector<std::string>& logLines);

// The print-out's lines of a run's log: an undone run's mark (UndoneMark, looked up
// now) and an empty line above the log.
std::vector<std::string> TransferLogPrintLines(const TransferLog& log);

// "&Drucken" of the log window: adds the whole log and prints the buffer at once.
// The log may be printed again and again.
void PrintTransferLog(TPrnManager& manager, const std::vector<std::string>& logLines);
// The log's own run information goes into the heading.
void PrintTransferLog(TPrnManager& manager, const TransferLog& log);

} // namespace quintrel
