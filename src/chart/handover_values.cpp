#include "chart/handover_values.h"

#include <functional>

#include "core/file_objects.h"
#include "core/text_lines.h"
#include "core/text_util.h"

namespace quintrel {

namespace {

// The entry-number field of a hand-over line (its second "^" field), untrimmed;
// empty when the line has none.
std::string_view EntryField(std::string_view line) {
  const std::size_t first = line.find('^');
  if (first == std::string_view::npos) return {};
  line.remove_prefix(first + 1);
  return line.substr(0, line.find('^'));
}

// ParseNumber(field).intValue, without a copy for a plain number of up to four digits.
int32_t EntryNumber(std::string_view field) {
  if (!field.empty() && field.size() <= 4) {
    int32_t n = 0;
    bool digits = true;
    for (char c : field) {
      if (c < '0' || c > '9') {
        digits = false;
        break;
      }
      n = n * 10 + (c - '0');
    }
    if (digits) return n;
  }
  return ParseNumber(field).intValue;
}

// Entry numbers a transfer list can have (up to 50), with room to spare.
constexpr int32_t kListedEntries = 64;

} // namespace

HandOverValues::Places& HandOverValues::PlacesOf(int32_t entry) {
  if (entry >= 0 && entry < kListedEntries) {
    if (listed_.empty()) listed_.resize(kListedEntries);
    return listed_[static_cast<std::size_t>(entry)];
  }
  return others_[entry];
}

const HandOverValues::Places* HandOverValues::FindPlaces(int32_t entry) const {
  if (entry >= 0 && entry < kListedEntries) {
    return static_cast<std::size_t>(entry) < listed_.size() ? &listed_[static_cast<std::size_t>(entry)] : nullptr;
  }
  const auto it = others_.find(entry);
  return it != others_.end() ? &it->second : nullptr;
}

bool HandOverValues::Read(const std::string& name) {
  if (!ReadFile(name)) return false;
  SortLines();
  return true;
}

bool HandOverValues::ReadFile(const std::string& name) {
  TakeText(std::string());
  return ReadWholeFile(name, kShareExclusive, text_);
}

void HandOverValues::TakeText(std::string text) {
  loaded_ = false;
  text_ = std::move(text);
  assembled_.clear();
  listed_.clear();
  others_.clear();
}

void HandOverValues::SortLines() {
  const std::string_view bytes = text_;
  const std::less<const char*> before;
  ForEachReadLine(bytes, kShortMax, [&](std::string_view line) {
    // A line the reader put together is kept apart; the others stay where they lie.
    if (before(line.data(), bytes.data()) || !before(line.data(), bytes.data() + bytes.size()))
      line = assembled_.emplace_back(line);
    PlacesOf(EntryNumber(EntryField(line))).push_back(line);
  });
  loaded_ = true;
}

std::vector<std::string_view> HandOverValues::Lines(int r) const {
  const Places* places = FindPlaces(r);
  return places != nullptr ? *places : Places();
}

} // namespace quintrel
