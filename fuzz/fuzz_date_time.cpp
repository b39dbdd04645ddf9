// NormalizeDateTime on any text: the canonical result reads back as itself and
// compares equal to itself.
#include <string>
#include <string_view>

#include "core/date_time.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quintrel;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string canonical = NormalizeDateTime(text);
  if (!canonical.empty()) {
    // "DD.MM.YY" or "DD.MM.YY  HH:MM"
    QUINTREL_FUZZ_CHECK(canonical.size() == 8 || canonical.size() == 15);
    QUINTREL_FUZZ_CHECK(NormalizeDateTime(canonical) == canonical);
    QUINTREL_FUZZ_CHECK(CompareDateTime(canonical, canonical) == 0);
  }
  const std::string time = NormalizeTime(text);
  QUINTREL_FUZZ_CHECK(time.empty() || time.size() == 5);
  // Two halves compared both ways give opposite answers.
  const std::size_t half = size / 2;
  const std::string a = NormalizeDateTime(text.substr(0, half));
  const std::string b = NormalizeDateTime(text.substr(half));
  if (!a.empty() && !b.empty()) QUINTREL_FUZZ_CHECK(CompareDateTime(a, b) == -CompareDateTime(b, a));
  return 0;
}
