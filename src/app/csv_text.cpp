/*
 * Quotes CSV fields only when needed and joins Windows-1252 fields, converted to UTF-8, into
 * ";"-separated rows ended by CR LF.
 */
#include "app/csv_text.h"

#include "core/cp1252.h"

namespace quintrel {

std::string CsvField(const std::string& utf8) {
  if (utf8.find_first_of(";\"\r\n") == std::string::npos) return utf8;
  std::string q = "\"";
  // Inner quotes are doubled, so a"b becomes "a""b".
  for (char c : utf8) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

std::string CsvRow(const std::vector<std::string>& ansiFields) {
  std::string line;
  for (std::size_t i = 0; i < ansiFields.size(); ++i) line += (i ? ";" : "") + CsvField(Utf8(ansiFields[i]));
  return line + "\r\n";
}

} // namespace quintrel
