/*
 * Keeps the transfer log's lines, each cut to a short string, and a record for each transfer-list
 * entry. BeginEntry marks the line just added as an entry's first line. SetNewValues,
 * SetNewValueText and SetSkippedValues fill in the last begun entry, so they must follow its
 * BeginEntry. EntryAtLine maps a line index back to its entry.
 */
#include "chart/transfer_log.h"

#include <iterator>

#include "core/cp1252.h"
#include "core/text_util.h"

namespace quintrel {

void TransferLog::Add(const std::string& line) { lines_.push_back(ShortText(line)); }

void TransferLog::AddIndented(const std::string& text) {
  Add(std::string(kIndent, ' ') + text);
}

void TransferLog::AddNote(const std::string& text) { lines_.push_back(NoteLine(text)); }

std::string TransferLog::NoteLine(const std::string& text) {
  // Built in place: a transfer writes a note line for every rule break.
  static_assert(static_cast<std::size_t>(kNoteIndent) < kShortMax);
  std::string line(kNoteIndent, ' ');
  // The text is cut so that the blanks and the text together stay within kShortMax.
  line.append(std::string_view(text).substr(0, kShortMax - static_cast<std::size_t>(kNoteIndent)));
  return line;
}

void TransferLog::AddNoteLines(std::vector<std::string> lines) {
  lines_.insert(lines_.end(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
}

void TransferLog::BeginEntry(const std::string& chart) {
  LogEntryInfo e;
  // The entry line is the one added just before, so with five lines firstLine is 4; an empty log
  // gives 0.
  e.firstLine = lines_.empty() ? 0 : static_cast<int>(lines_.size()) - 1;
  e.chart = chart;
  entries_.push_back(std::move(e));
}

void TransferLog::SetNewValues(std::vector<int> entries, std::vector<std::string> lines) {
  std::string text;
  for (const std::string& l : lines) text.append(l).append(1, '\n');
  SetNewValueText(std::move(entries), std::move(text));
}

void TransferLog::SetNewValueText(std::vector<int> entries, std::string lineText) {
  // Before any BeginEntry there is no entry to hold the values, so they are dropped.
  if (entries_.empty()) return;
  LogEntryInfo& e = entries_.back();
  e.newEntries = std::move(entries);
  // Without keepNewLines_ only the entry numbers are kept and the joined text is discarded.
  if (keepNewLines_) e.newLineText = std::move(lineText);
}

void TransferLog::SetSkippedValues(std::vector<std::string> leftOut, std::vector<std::string> held) {
  if (entries_.empty()) return;
  entries_.back().leftOut = std::move(leftOut);
  entries_.back().held = std::move(held);
}

std::vector<std::string> LogEntryInfo::NewLines() const {
  std::vector<std::string> lines;
  // Only text ended by a line feed becomes a line; anything after the last '\n' is not returned.
  for (std::size_t p = 0, end; (end = newLineText.find('\n', p)) != std::string::npos; p = end + 1)
    lines.push_back(newLineText.substr(p, end - p));
  return lines;
}

int TransferLog::EntryAtLine(int index) const {
  // Searching from the last entry backwards makes the latest entry that starts at or before index
  // the one returned.
  for (std::size_t i = entries_.size(); i-- > 0;) {
    if (index < entries_[i].firstLine) continue;
    // The last entry ends before the closing rule.
    if (i + 1 == entries_.size() && !lines_.empty() && index >= static_cast<int>(lines_.size()) - 1 &&
        lines_.back() == LogRule())
      return -1;
    return static_cast<int>(i);
  }
  return -1;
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
