// SplitFields and FieldAt on every line of any bytes, and ReadExportFile on them
// as a file. The first byte chooses the separator, the second the date format and
// the date and time columns.
#include <string>
#include <string_view>
#include <vector>

#include "export/export_table.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quintrel;
  using namespace quintrel::fuzz;
  if (size < 2) return 0;
  static const char kSeparators[] = {',', ';', '\t', ' ', '|', '^', '"'};
  const char separator = kSeparators[data[0] % sizeof kSeparators];
  const int dateFormat = data[1] % 10;
  const int dateColumn = (data[1] >> 4) % 4;
  const int timeColumn = (data[1] >> 6) % 3 - 1;
  std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);

  std::vector<std::string> fields;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    SplitFields(text.substr(start, end - start), fields, separator);
    const int last = static_cast<int>(fields.size()) - 1;
    for (int i = -1; i <= last + 1; ++i) {
      const std::string f = FieldAt(fields, i, last);
      QUINTREL_FUZZ_CHECK(f.size() <= 255);
      for (unsigned char c : f) QUINTREL_FUZZ_CHECK(c >= 32 && c != '^');
    }
    for (const std::string& f : fields) QUINTREL_FUZZ_CHECK(f.size() <= 255);
    ConvertDayNumbers(fields, last, dateFormat, dateColumn, timeColumn);
    start = end + 1;
  }

  const std::string name = ScratchFile("export.csv");
  WriteBytes(name, data + 2, size - 2);
  ExportTable grid;
  (void)ReadExportFile(grid, name, separator, dateFormat, dateColumn, timeColumn);
  QUINTREL_FUZZ_CHECK(grid.RowCount() <= ExportTable::kMaxRows);
  return 0;
}
