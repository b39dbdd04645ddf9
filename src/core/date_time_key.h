#pragma once
// A date-time text read once into a number, for code that compares the same
// date-times many times (the merge of the transfer, the time-order check of the
// row selection): CompareDateTime reads both texts on every call.
#include <cstdint>
#include <string_view>

namespace quintrel {

namespace detail {

// The key of the parts as read (two-digit year).
inline std::int64_t KeyOfParts(int year, int month, int day, int hour, int minute) {
  if (year < 80) year += 100;
  // Each part is the value of at most two characters (-9..199): eight bits each,
  // most significant first.
  auto byte = [](int part) { return static_cast<std::int64_t>(part + 16); };
  return (((byte(year) * 256 + byte(month)) * 256 + byte(day)) * 256 + byte(hour)) * 256 + byte(minute);
}

// Two digits at i as a number, -1 when either is no digit.
inline int TwoDigits(const char* t, std::size_t i) {
  const unsigned a = static_cast<unsigned char>(t[i]) - static_cast<unsigned>('0');
  const unsigned b = static_cast<unsigned char>(t[i + 1]) - static_cast<unsigned>('0');
  return a <= 9 && b <= 9 ? static_cast<int>(a * 10 + b) : -1;
}

// DateTimeKey of any text.
std::int64_t KeyOfText(std::string_view text);

} // namespace detail

// DateTimeKey(a) < DateTimeKey(b) exactly when CompareDateTime(a, b) is +1 (b later),
// equal keys exactly when it is 0; for every text, canonical or not.
inline std::int64_t DateTimeKey(std::string_view text) {
  // The canonical text ("05.03.24  08:05") here, as the general reading takes each
  // of its digit pairs: the merge keys every line of a chart.
  if (text.size() >= 15) {
    using detail::TwoDigits;
    const char* t = text.data();
    const int day = TwoDigits(t, 0), month = TwoDigits(t, 3), year = TwoDigits(t, 6), hour = TwoDigits(t, 10),
              minute = TwoDigits(t, 13);
    if ((day | month | year | hour | minute) >= 0) return detail::KeyOfParts(year, month, day, hour, minute);
  }
  return detail::KeyOfText(text);
}

// CompareDateTime's answer from two keys.
inline int CompareKeys(std::int64_t a, std::int64_t b) { return a < b ? 1 : a > b ? -1 : 0; }

} // namespace quintrel
