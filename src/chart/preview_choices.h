#pragma once
// What the user chooses in the preview of a transfer: which of the values an entry
// would take are left out ("auslassen"). The run started from the preview then
// takes the others; every value left out is named below its entry in the log and
// stays in the export, so a later run takes it.
#include <cstddef>
#include <string>
#include <vector>

#include "chart/left_out_values.h"
#include "chart/transfer_preview.h"

namespace quintrel {

class PreviewChoices {
public:
  explicit PreviewChoices(const TransferPreview& preview);

  // entry: index into the preview's entries; value: into that entry's takenValues.
  // Out of range: nothing happens, and nothing is left out.
  void SetLeftOut(std::size_t entry, std::size_t value, bool leftOut);
  bool IsLeftOut(std::size_t entry, std::size_t value) const;
  int LeftOutCount() const;
  // The values the entry would take with the choices.
  int TakenCount(std::size_t entry) const;
  // "1 von 3 Werten (2 ausgelassen)"; the preview's own count while none is left out.
  std::string CountText(std::size_t entry) const;

  // The values left out, for the run.
  LeftOutValues Values() const;

private:
  const TransferPreview& preview_;
  std::vector<std::vector<bool>> leftOut_;  // per entry, per value taken
};

} // namespace quintrel
