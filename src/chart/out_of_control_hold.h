#pragma once
// The merge of an entry that holds back every new value whose finding under the
// chart's rule set would be "außer Kontrolle". Each value is judged as the chart
// would hold it: with the values before it, those of this run taken before it
// included, and the limits recomputed from them. A value held back is not in the
// chart, so the values after it are judged without it.
#include <string_view>
#include <vector>

#include "chart/value_merge.h"

namespace quintrel {

struct EntryWork;

// Merges newValues into work.data as MergeNewValues does with skips, recomputing
// the limits of chart as the run does; fills work.held and work.skipNotes.
MergedValues MergeHoldingOutOfControl(const TransferInput& input, EntryWork& work, TSList& chart,
                                      const std::vector<std::string_view>& newValues, MergeSkips skips);

} // namespace quintrel
