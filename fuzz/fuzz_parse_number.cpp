// ParseNumber on any text, and the number formatters on what it reads.
#include <cmath>
#include <string_view>

#include "core/text_util.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quintrel;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  ParsedNumber p = ParseNumber(text);
  QUINTREL_FUZZ_CHECK(p.status >= -2);
  if (p.status >= 0) {
    // A number the chart would receive is always a finite value.
    QUINTREL_FUZZ_CHECK(std::isfinite(p.value));
    const std::string sig = FormatSignificant(p.value);
    QUINTREL_FUZZ_CHECK(ParseNumber(sig).status >= 0);
    for (int width : {1, 8, 12, 20}) {
      const std::string fit = FormatFit(p.value, p.status, width);
      QUINTREL_FUZZ_CHECK(fit.size() <= 255);
      (void)ShortenNumberText(text, width);
    }
  } else {
    QUINTREL_FUZZ_CHECK(p.value == 0.0 || std::isfinite(p.value));
  }
  // A part of the text, as the chart reader takes the first four characters.
  if (size > 0) (void)NumberFromText(text, 1 + static_cast<int>(data[0] % 8), 4);
  return 0;
}
