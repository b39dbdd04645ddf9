#include "core/line_codec.h"

#include <algorithm>
#include <array>

#include "core/text_util.h"

namespace quintrel {
namespace {

void Swap(uint8_t& v, int a, int b) {
  uint8_t ba = (v >> a) & 1u;
  uint8_t bb = (v >> b) & 1u;
  if (ba != bb) v ^= static_cast<uint8_t>((1u << a) | (1u << b));
}

// Key modulo m, also for a key that left the 16-bit range of long files.
int Mod(int k, int m) { return ((k % m) + m) % m; }

uint8_t CodeChar(uint8_t c, int k) {
  if (c < 32) c = 46;
  uint8_t high = c & 0xE0;
  uint8_t low = c & 0x1F;
  switch (Mod(k, 3)) {
    case 0: Swap(high, 7, 5); break;
    case 1: Swap(high, 6, 5); break;
    default: Swap(high, 7, 6); break;
  }
  switch (Mod(k, 11)) {
    case 0: SwapBits34(low); SwapBits12(low); low ^= 0x01; break;
    case 1: SwapBits34(low); SwapBits12(low); low ^= 0x1F; break;
    case 2: SwapBits34(low); SwapBits01(low); low ^= 0x04; break;
    case 3: SwapBits34(low); SwapBits01(low); low ^= 0x1F; break;
    case 4: SwapBits23(low); SwapBits01(low); low ^= 0x10; break;
    case 5: SwapBits23(low); SwapBits01(low); low ^= 0x1F; break;
    case 6: SwapBits34(low); low ^= 0x07; break;
    case 7: SwapBits12(low); low ^= 0x19; break;
    case 8: SwapBits23(low); low ^= 0x13; break;
    case 9: SwapBits01(low); low ^= 0x1C; break;
    default: SwapBits34(low); SwapBits01(low); low ^= 0x1B; break;
  }
  return static_cast<uint8_t>(high | (low & 0x1F));
}

// The key enters through k mod 3 and k mod 11 only, so 33 rows of 256 codes hold
// every case; built once from CodeChar.
constexpr int kKeyCycle = 33;
using CodeTable = std::array<std::array<uint8_t, 256>, kKeyCycle>;

const CodeTable& Codes(bool cleanFirst) {
  static const auto build = [](bool clean) {
    CodeTable t{};
    for (int k = 0; k < kKeyCycle; ++k)
      for (int c = 0; c < 256; ++c) {
        const char plain = clean ? CleanChar(static_cast<char>(c)) : static_cast<char>(c);
        t[k][c] = CodeChar(static_cast<uint8_t>(plain), k);
      }
    return t;
  };
  static const CodeTable plain = build(false);
  static const CodeTable cleaned = build(true);
  return cleanFirst ? cleaned : plain;
}

} // namespace

void SwapBits34(uint8_t& v) { Swap(v, 3, 4); }
void SwapBits23(uint8_t& v) { Swap(v, 2, 3); }
void SwapBits12(uint8_t& v) { Swap(v, 1, 2); }
void SwapBits01(uint8_t& v) { Swap(v, 0, 1); }

std::string CodeLine(const std::string& text, int16_t lineNo) {
  std::string out;
  AppendCodedLine(out, text, lineNo);
  return out;
}

std::size_t CodeLineInto(char* dst, std::string_view text, int16_t lineNo, bool cleanFirst) {
  const CodeTable& codes = Codes(cleanFirst);
  const std::size_t n = text.size() > 255 ? 255 : text.size();
  const auto* src = reinterpret_cast<const uint8_t*>(text.data());
  // In runs up to the end of the key cycle, so the inner loop needs no wrap test.
  std::size_t k = static_cast<std::size_t>(Mod(lineNo + 1, kKeyCycle));  // key of position 1
  for (std::size_t j = 0; j < n; k = 0) {
    const std::size_t run = std::min(n - j, kKeyCycle - k);
    const auto* rows = codes.data() + k;
    for (std::size_t i = 0; i < run; ++i) dst[j + i] = static_cast<char>(rows[i][src[j + i]]);
    j += run;
  }
  return n;
}

void AppendCodedLine(std::string& out, std::string_view text, int16_t lineNo, bool cleanFirst) {
  const std::size_t at = out.size();
  out.resize(at + std::min<std::size_t>(text.size(), 255));
  CodeLineInto(out.data() + at, text, lineNo, cleanFirst);
}

} // namespace quintrel
