#pragma once
// The merge of an entry's new values into its chart's data lines: in time order,
// each existing line kept, a value the chart holds already not taken again.
#include <string_view>
#include <vector>

#include "chart/transfer.h"
#include "core/section_list.h"

namespace quintrel {

struct MergedValues {
  int taken = 0;           // values inserted
  int candidates = 0;      // values that passed the per-day selection
  std::vector<int> fresh;  // entry numbers of the values taken, ascending
};

// Merges newValues (the entry's hand-over lines) into a chart's data lines, held
// apart from the chart; state.FirstNew becomes the entry number of the first value
// inserted (0: none).
MergedValues MergeNewValues(const TransferInput& input, TransferState& state, HeldLines& data,
                            std::vector<std::string_view> newValues);

} // namespace quintrel
