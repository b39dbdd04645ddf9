#pragma once
// The merge of an entry's new values into its chart's data lines: in time order,
// each existing line kept, a value the chart holds already not taken again.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "chart/transfer.h"
#include "core/section_list.h"

namespace quintrel {

class LeftOutValues;

// Values of the entry the merge does not take although the chart lacks them.
struct MergeSkips {
  const LeftOutValues* leftOut = nullptr;  // chosen in the preview; with row and chart
  int row = 0;
  std::string_view chart;
  // Indices into the entry's hand-over lines held back (ascending).
  const std::vector<std::size_t>* held = nullptr;
  bool trackSources = false;  // fill MergedValues::sources
};

struct MergedValues {
  int taken = 0;           // values inserted
  int candidates = 0;      // values that passed the per-day selection
  std::vector<int> fresh;  // entry numbers of the values taken, ascending
  std::vector<std::string> leftOut;  // the data lines of the values left out
  std::vector<std::size_t> sources;  // per fresh value its hand-over line (trackSources)
};

// Merges newValues (the entry's hand-over lines) into a chart's data lines, held
// apart from the chart; state.FirstNew becomes the entry number of the first value
// inserted (0: none).
// A value skips names is counted as a candidate but not taken.
MergedValues MergeNewValues(const TransferInput& input, TransferState& state, HeldLines& data,
                            std::vector<std::string_view> newValues, const MergeSkips& skips = {});

} // namespace quintrel
