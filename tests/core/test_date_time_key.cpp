#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "core/date_time_key.h"

using namespace quintrel;

namespace {

// The order of keys must be CompareDateTime's for every pair of texts.
void ExpectSameOrder(const std::vector<std::string>& texts) {
  for (const std::string& a : texts)
    for (const std::string& b : texts)
      EXPECT_EQ(CompareKeys(DateTimeKey(a), DateTimeKey(b)), CompareDateTime(a, b)) << "'" << a << "' '" << b << "'";
}

} // namespace

TEST(DateTimeKey, OrdersLikeCompareDateTimeAlsoForOddTexts) {
  ExpectSameOrder({
      "", "01.01.24", "01.01.24  00:00", "01.01.24  00:01", "31.12.23  23:59", "02.01.24  08:15",
      "01.02.24", "01.01.80", "31.12.79  23:59", "31.12.50  00:00", "31.12.99", "01.01.00",
      // not canonical: short parts, blanks, signs, letters, a decimal point, too short
      "1.1.24", " 1.01.24", "01.01.24 08:15", "01.01.24  8:15", "-1.01.24", "+5.03.24", "ab.cd.ef  gh:ij",
      ".5.01.24", "01.01.2", "01.01.24  08", "01.01.24  08:1", "01.01.24  08:15:30", "99.99.99  99:99",
      // full length, but one part not two digits, or other separators
      "0a.01.24  08:15", "01.01.24  08:1\xE4", "01.01.24 -8:15", "01x01x24yy08z15", "01.01.24  08:15 "});
}

TEST(DateTimeKey, OrdersLikeCompareDateTimeOnRandomCanonicalTexts) {
  std::mt19937 rng(3);
  auto two = [&](int lo, int hi) {
    const int v = std::uniform_int_distribution<int>(lo, hi)(rng);
    return (v < 10 ? "0" : "") + std::to_string(v);
  };
  std::vector<std::string> texts;
  for (int i = 0; i < 120; ++i) {
    std::string t = two(1, 3) + "." + two(1, 2) + "." + two(0, 99);
    if (i % 3) t += "  " + two(0, 2) + ":" + two(0, 2);
    texts.push_back(t);
  }
  // Years across the century window.
  for (const char* y : {"79", "80", "00", "99"}) texts.push_back(std::string("15.06.") + y + "  12:00");
  ExpectSameOrder(texts);
}
