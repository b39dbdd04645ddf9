/*
 * Records the values left out in a preview, each keyed by row, chart, date-time and value, all
 * trimmed, and builds the German notes that name a value. rows_ lets Contains answer false at once
 * for a row with nothing left out.
 */
#include "chart/left_out_values.h"

#include "chart/chart_file.h"
#include "chart/chart_view_data.h"
#include "core/cp1252.h"
#include "core/text_util.h"

namespace quintrel {

namespace {

std::string Trimmed(std::string_view text) { return std::string(TrimmedView(text)); }

} // namespace

void LeftOutValues::Add(int row, std::string_view chart, std::string_view dateTime, std::string_view value) {
  // Trimming in both Add and Contains makes " 24.2" and "24.2" the same key.
  keys_.emplace(row, Trimmed(chart), Trimmed(dateTime), Trimmed(value));
  rows_.insert(row);
}

bool LeftOutValues::Contains(int row, std::string_view chart, std::string_view dateTime,
                             std::string_view value) const {
  if (!HasRow(row)) return false;
  return keys_.count(Key(row, Trimmed(chart), Trimmed(dateTime), Trimmed(value))) > 0;
}

// Builds "Wert <value> vom <date-time>", with the date-time shortened to its date and time by
// AppendShortDateTime.
std::string ValueName(std::string_view value, const std::string& dateTime) {
  std::string text = "Wert ";
  text.append(TrimmedView(value)).append(" vom ");
  AppendShortDateTime(text, TrimmedView(dateTime));
  return text;
}

std::string ValueNameOfLine(std::string_view line) {
  std::string_view f[2];
  // The first two caret fields of a data line are its value and its date-time.
  SplitCaretFields(line, f, 2);
  return ValueName(f[0], std::string(TrimmedView(f[1])));
}

std::string LeftOutNote(const std::string& valueName) { return valueName + ": in der Vorschau ausgelassen"; }

std::string HeldNote(const std::string& finding) { return Ansi("zurückgehalten: ") + finding; }

} // namespace quintrel
