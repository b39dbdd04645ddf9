#include "core/date_time_key.h"

#include <string>

#include "core/text_util.h"

namespace quintrel {

namespace {

// NumberFromText(text, pos, 2).intValue, without a copy for the usual two digits.
int Part(std::string_view text, int pos) {
  const std::size_t i = static_cast<std::size_t>(pos - 1);
  if (i + 1 < text.size()) {
    const char a = text[i], b = text[i + 1];
    if (a >= '0' && a <= '9' && b >= '0' && b <= '9') return (a - '0') * 10 + (b - '0');
  }
  return NumberFromText(text, pos, 2).intValue;
}

// The key of the parts as read (two-digit year).
std::int64_t KeyOf(int year, int month, int day, int hour, int minute) {
  if (year < 80) year += 100;
  // Each part is the value of at most two characters (-9..199): eight bits each,
  // most significant first.
  std::int64_t key = 0;
  for (int part : {year, month, day, hour, minute}) key = key * 256 + (part + 16);
  return key;
}

// Two digits at i as a number, -1 when either is no digit.
int Digits(const char* t, std::size_t i) {
  const unsigned a = static_cast<unsigned char>(t[i]) - static_cast<unsigned>('0');
  const unsigned b = static_cast<unsigned char>(t[i + 1]) - static_cast<unsigned>('0');
  return a <= 9 && b <= 9 ? static_cast<int>(a * 10 + b) : -1;
}

} // namespace

std::int64_t DateTimeKey(std::string_view text) {
  // The canonical text ("05.03.24  08:05") at once, as Part reads each of its
  // digit pairs: the merge keys every line of a chart.
  if (text.size() >= 15) {
    const int day = Digits(text.data(), 0), month = Digits(text.data(), 3), year = Digits(text.data(), 6),
              hour = Digits(text.data(), 10), minute = Digits(text.data(), 13);
    if ((day | month | year | hour | minute) >= 0) return KeyOf(year, month, day, hour, minute);
  }
  // A date without time counts as midnight.
  std::string padded;
  if (text.size() <= 8) {
    padded.assign(text);
    padded += "  00:00";
    text = padded;
  }
  return KeyOf(Part(text, 7), Part(text, 4), Part(text, 1), Part(text, 11), Part(text, 14));
}

} // namespace quintrel
