#include "chart/transfer_log.h"

#include "core/cp1252.h"
#include "core/text_util.h"

namespace quintrel {

void TransferLog::Add(const std::string& line) { lines_.push_back(ShortText(line)); }

void TransferLog::AddIndented(const std::string& text) {
  Add(std::string(kIndent, ' ') + text);
}

void TransferLog::WriteHead(const std::string& exportFile) {
  Add("");
  Add(Ansi(" Export-Datei: ") + exportFile);
  Add(LogRule());
  Add("");
}

void TransferLog::WriteClosing() { Add(LogRule()); }

std::string LogRule() { return std::string(60, '_'); }

} // namespace quintrel
