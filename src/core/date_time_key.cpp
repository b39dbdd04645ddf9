#include "core/date_time_key.h"

#include <string>

#include "core/text_util.h"

namespace quintrel {

namespace {

// NumberFromText(text, pos, 2).intValue, without a copy for the usual two digits.
int Part(std::string_view text, int pos) {
  const std::size_t i = static_cast<std::size_t>(pos - 1);
  if (i + 1 < text.size()) {
    if (const int digits = detail::TwoDigits(text.data(), i); digits >= 0) return digits;
  }
  return NumberFromText(text, pos, 2).intValue;
}

} // namespace

std::int64_t detail::KeyOfText(std::string_view text) {
  // A date without time counts as midnight.
  std::string padded;
  if (text.size() <= 8) {
    padded.assign(text);
    padded += "  00:00";
    text = padded;
  }
  return KeyOfParts(Part(text, 7), Part(text, 4), Part(text, 1), Part(text, 11), Part(text, 14));
}

} // namespace quintrel
