// SelectRows on any export file under any filter. The input is the filter file, a
// zero byte, and the export file; without a zero byte a fixed filter reads the
// whole input as export file. When the selection succeeds, every hand-over line
// has a canonical date-time, an existing entry number and a readable value, and
// each entry's values stand in time order.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "core/file_objects.h"
#include "core/paths.h"
#include "core/text_util.h"
#include "export/export_table.h"
#include "export/row_selection.h"
#include "filter/editor_model.h"
#include "filter/filter_def.h"
#include "fuzz_support.h"

namespace {

const char kFixedFilter[] =
    "Fuzz\r\n"
    "0;  1  2  4  90 0 0  2 3\r\n"
    "QS-*\r\n"
    " E B:QS-KS^karte1.mwk\r\n"
    " F ^karte2.mwk\r\n"
    " E B:QS-BW^karte3.bwk\r\n";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quintrel;
  using namespace quintrel::fuzz;
  const std::string filterName = ScratchFile("filter.xfl");
  const std::string exportName = ScratchFile("export.csv");
  const std::string handOver = ScratchFile("uebergabe.tfl");
  const std::uint8_t* zero = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
  if (zero != nullptr) {
    WriteBytes(filterName, data, static_cast<std::size_t>(zero - data));
    WriteBytes(exportName, zero + 1, size - static_cast<std::size_t>(zero + 1 - data));
  } else {
    WriteBytes(filterName, kFixedFilter);
    WriteBytes(exportName, data, size);
  }
  RemoveFile(handOver);

  FilterDef filter;
  if (!ReadFilterLines(filterName, filter.Lines)) return 0;
  EditorModel form;
  FilterToForm(filter, form);
  if (!CheckFilterForRun(form)) return 0;
  const TransferTable table = LoadTransferList(form.FSG);
  if (form.CBxSBG.index < 0) return 0;

  // The run parameters as the export command takes them from the editor.
  RunParams params;
  params.exportFile = exportName;
  params.handOverFile = handOver;
  const std::string sep = TrimText(form.EdSPC, kTrimBoth);
  params.separator = sep.empty() ? ' ' : sep[0];
  params.termColumn = static_cast<int16_t>(form.CBxSBG.index);
  params.selectionTerm = TrimText(form.ESBG, kTrimBoth);
  params.dateColumn = static_cast<int16_t>(form.dateColumn);
  params.timeColumn = static_cast<int16_t>(form.timeField);
  params.remarkColumn = static_cast<int16_t>(form.CBxBem.index - 1);
  params.dateFormat = form.dateFormat;
  params.sourceColumn = static_cast<int16_t>(form.CBxOFS.index - 1);
  params.sourceLine = static_cast<int16_t>(form.CBxOFZ.index < 0 ? 0 : form.CBxOFZ.index);

  ExportTable grid;
  if (!ReadExportFile(grid, exportName, params.separator, params.dateFormat, params.dateColumn,
                      params.timeColumn))
    return 0;
  std::string sourceFile;
  if (!SelectRows(params, table, sourceFile)) return 0;

  TTxtRFile reader;
  reader.Open(handOver, kShareShared);
  QUINTREL_FUZZ_CHECK(!reader.Failed);
  std::map<int, std::string> lastKey;
  std::vector<std::string> fields;
  int lines = 0;
  while (!reader.AtEof) {
    const std::string line = reader.ReadLn();
    if (reader.AtEof && line.empty()) break;
    ++lines;
    SplitText(line, fields, '^', 4);
    QUINTREL_FUZZ_CHECK(!fields[0].empty() && NormalizeDateTime(fields[0]) == fields[0]);
    const int entry = ParseNumber(fields[1]).intValue;
    QUINTREL_FUZZ_CHECK(entry >= 1 && entry <= table.Count());
    QUINTREL_FUZZ_CHECK(ParseNumber(fields[2]).status >= 0);
    auto it = lastKey.find(entry);
    if (it != lastKey.end()) QUINTREL_FUZZ_CHECK(CompareDateTime(it->second, fields[0]) >= 0);
    lastKey[entry] = fields[0];
  }
  reader.Close();
  QUINTREL_FUZZ_CHECK(lines > 0);
  return 0;
}
