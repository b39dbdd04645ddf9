#pragma once
// CSV as German spreadsheets read it: UTF-8 with a byte-order mark, ";" between
// fields, CR LF between rows. Shared by the QC report and the protocol book.
#include <string>
#include <vector>

namespace quintrel {

inline constexpr const char* kUtf8Bom = "\xEF\xBB\xBF";

// A field: quoted when it holds the separator, a quote or a line end.
std::string CsvField(const std::string& utf8);
// One row of Windows-1252 fields, converted, ended by CR LF.
std::string CsvRow(const std::vector<std::string>& ansiFields);

} // namespace quintrel
