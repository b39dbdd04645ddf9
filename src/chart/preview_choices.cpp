/*
 * Holds one flag per value each preview entry would take, all false from the constructor; the
 * counts and texts are worked out from these flags, and Values turns the set flags into the
 * LeftOutValues the run reads. The preview is kept by reference, so it must outlive these choices.
 */
#include "chart/preview_choices.h"

#include <algorithm>

namespace quintrel {

PreviewChoices::PreviewChoices(const TransferPreview& preview) : preview_(preview) {
  for (const PreviewEntry& e : preview.entries) leftOut_.emplace_back(e.takenValues.size(), false);
}

void PreviewChoices::SetLeftOut(std::size_t entry, std::size_t value, bool leftOut) {
  if (entry < leftOut_.size() && value < leftOut_[entry].size()) leftOut_[entry][value] = leftOut;
}

bool PreviewChoices::IsLeftOut(std::size_t entry, std::size_t value) const {
  return entry < leftOut_.size() && value < leftOut_[entry].size() && leftOut_[entry][value];
}

int PreviewChoices::LeftOutCount() const {
  int n = 0;
  for (const auto& values : leftOut_) n += static_cast<int>(std::count(values.begin(), values.end(), true));
  return n;
}

int PreviewChoices::TakenCount(std::size_t entry) const {
  if (entry >= leftOut_.size()) return 0;
  const auto& values = leftOut_[entry];
  return static_cast<int>(values.size() - static_cast<std::size_t>(std::count(values.begin(), values.end(), true)));
}

std::string PreviewChoices::CountText(std::size_t entry) const {
  if (entry >= preview_.entries.size()) return "";
  const PreviewEntry& e = preview_.entries[entry];
  // For example, with 3 of 5 candidates taken and 2 flagged, left is 2, so the text is the count
  // for 1 of 5 plus " (2 ausgelassen)".
  const int left = static_cast<int>(e.takenValues.size()) - TakenCount(entry);
  if (left == 0) return PreviewCountText(e.taken, e.candidates);
  return PreviewCountText(e.taken - left, e.candidates) + " (" + std::to_string(left) + " ausgelassen)";
}

LeftOutValues PreviewChoices::Values() const {
  LeftOutValues values;
  for (std::size_t i = 0; i < preview_.entries.size(); ++i) {
    const PreviewEntry& e = preview_.entries[i];
    for (std::size_t v = 0; v < e.takenValues.size(); ++v)
      if (IsLeftOut(i, v)) values.Add(e.row, e.chart, e.takenValues[v].dateTime, e.takenValues[v].value);
  }
  return values;
}

} // namespace quintrel
