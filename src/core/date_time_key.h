#pragma once
// A date-time text read once into a number, for code that compares the same
// date-times many times (the merge of the transfer, the time-order check of the
// row selection): CompareDateTime reads both texts on every call.
#include <cstdint>
#include <string_view>

namespace quintrel {

// DateTimeKey(a) < DateTimeKey(b) exactly when CompareDateTime(a, b) is +1 (b later),
// equal keys exactly when it is 0; for every text, canonical or not.
std::int64_t DateTimeKey(std::string_view text);

// CompareDateTime's answer from two keys.
inline int CompareKeys(std::int64_t a, std::int64_t b) { return a < b ? 1 : a > b ? -1 : 0; }

} // namespace quintrel
