// The filter file reader on any bytes: the lines go into the editor, through the
// check before a run, into the transfer table and back into lines. The lines a
// save would write read back exactly as they were.
#include <string>
#include <vector>

#include "export/row_selection.h"
#include "filter/editor_model.h"
#include "filter/filter_def.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quintrel;
  using namespace quintrel::fuzz;
  const std::string name = ScratchFile("filter.xfl");
  WriteBytes(name, data, size);
  FilterDef filter;
  if (!ReadFilterLines(name, filter.Lines)) return 0;
  filter.FileName = name;
  EditorModel form;
  FilterToForm(filter, form);
  (void)CheckFilterForRun(form);
  const TransferTable table = LoadTransferList(form.FSG);
  QUINTREL_FUZZ_CHECK(table.Count() <= kMaxTransferEntries);
  for (int r = 1; r < form.FSG.rowCount; ++r) {
    TransferEntry e = DecodeEntryLine(EncodeEntryLine(
        TransferEntry{form.ValueCell(r), form.ConditionCell(r), form.ChartCell(r)}));
    (void)e;
  }
  FormToFilter(filter, form);
  const std::string saved = ScratchFile("gespeichert.xfl");
  if (WriteFilterLines(saved, filter.Lines)) {
    std::vector<std::string> back;
    QUINTREL_FUZZ_CHECK(ReadFilterLines(saved, back));
    QUINTREL_FUZZ_CHECK(back == filter.Lines);
  }
  return 0;
}
