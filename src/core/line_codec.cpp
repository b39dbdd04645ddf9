#include "core/line_codec.h"

#include <algorithm>
#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/print_chars.h"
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

#if defined(__SSE2__)
namespace {

// Every key moves each bit by at most two places and flips a fixed set of bits, so
// sixteen characters are coded at once with masks: the bits that stay, move up one
// or two, or down one or two, then the flips. Per key cycle position; each array is
// the cycle written out a second time in part, so sixteen keys from any position
// are one load.
struct CodeMasks {
  static constexpr int kMoves = 5;  // moves -2..+2
  alignas(16) uint8_t move[kMoves][kKeyCycle + 16];
  alignas(16) uint8_t flip[kKeyCycle + 16];
  bool usable = true;
};

const CodeMasks& Masks() {
  static const CodeMasks masks = [] {
    CodeMasks m{};
    // CodeChar turns codes below 32 into "." first, so each bit's image is read off
    // codes of 32 and above: 0x20 | bit against 0x20, and 0x60 against 0x40 for bit 5.
    for (int k = 0; k < kKeyCycle; ++k) {
      uint8_t moved[CodeMasks::kMoves] = {};
      uint8_t image[8] = {};
      const uint8_t base = CodeChar(0x20, k);
      for (int b = 0; b < 8; ++b)
        image[b] = b == 5 ? static_cast<uint8_t>(CodeChar(0x60, k) ^ CodeChar(0x40, k))
                          : static_cast<uint8_t>(CodeChar(static_cast<uint8_t>(0x20 | (1u << b)), k) ^ base);
      const uint8_t flips = base ^ image[5];
      for (int b = 0; b < 8; ++b) {
        int dest = -1;
        for (int d = 0; d < 8; ++d)
          if (image[b] == (1u << d)) dest = d;
        const int shift = dest - b;
        if (dest < 0 || shift < -2 || shift > 2)
          m.usable = false;
        else
          moved[shift + 2] |= static_cast<uint8_t>(1u << b);
      }
      for (int i = 0; i < CodeMasks::kMoves; ++i) m.move[i][k] = moved[i];
      m.flip[k] = flips;
    }
    for (int k = kKeyCycle; k < kKeyCycle + 16; ++k) {
      for (int i = 0; i < CodeMasks::kMoves; ++i) m.move[i][k] = m.move[i][k - kKeyCycle];
      m.flip[k] = m.flip[k - kKeyCycle];
    }
    // The masks must give CodeChar for every code and key, or they are not used.
    for (int k = 0; k < kKeyCycle && m.usable; ++k)
      for (int c = 32; c < 256 && m.usable; ++c) {
        unsigned out = 0;
        for (int i = 0; i < CodeMasks::kMoves; ++i) {
          const unsigned part = static_cast<unsigned>(c) & m.move[i][k];
          out |= i >= 2 ? part << (i - 2) : part >> (2 - i);
        }
        m.usable = static_cast<uint8_t>((out ^ m.flip[k]) & 0xFF) == CodeChar(static_cast<uint8_t>(c), k);
      }
    return m;
  }();
  return masks;
}

// True where a byte of v is not coded by the masks alone: below 32, and when
// cleaning, one of the characters cleaning replaces.
bool NeedsTable(__m128i v, bool cleanFirst) {
  __m128i special = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(31)), v);
  if (cleanFirst) {
    special = _mm_or_si128(special, _mm_cmpeq_epi8(v, _mm_set1_epi8(kPmRule)));
    // The others are above 127, which most lines never reach.
    if (_mm_movemask_epi8(v) != 0)
      for (char r : kReservedPrintChars) special = _mm_or_si128(special, _mm_cmpeq_epi8(v, _mm_set1_epi8(r)));
  }
  return _mm_movemask_epi8(special) != 0;
}

} // namespace
#endif

std::size_t CodeLineInto(char* dst, std::string_view text, int16_t lineNo, bool cleanFirst) {
  const CodeTable& codes = Codes(cleanFirst);
  const std::size_t n = text.size() > 255 ? 255 : text.size();
  const auto* src = reinterpret_cast<const uint8_t*>(text.data());
  // The key of position 1, as Mod gives it, with one division.
  const int first = (lineNo + 1) % kKeyCycle;
  std::size_t k = static_cast<std::size_t>(first < 0 ? first + kKeyCycle : first);
  std::size_t j = 0;
#if defined(__SSE2__)
  const CodeMasks& masks = Masks();
  if (masks.usable) {
    // Sixteen characters from position at, whose key is kk.
    auto block = [&](std::size_t at, std::size_t kk) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + at));
      __m128i out;
      if (NeedsTable(v, cleanFirst)) {
        alignas(16) uint8_t buf[16];
        for (std::size_t i = 0, key = kk; i < 16; ++i, key = key + 1 == kKeyCycle ? 0 : key + 1)
          buf[i] = codes[key][src[at + i]];
        out = _mm_load_si128(reinterpret_cast<const __m128i*>(buf));
      } else {
        auto mask = [&](int i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(masks.move[i] + kk)); };
        // Masked bits never reach past their byte, so 16-bit shifts serve.
        out = _mm_and_si128(v, mask(2));
        out = _mm_or_si128(out, _mm_srli_epi16(_mm_and_si128(v, mask(0)), 2));
        out = _mm_or_si128(out, _mm_srli_epi16(_mm_and_si128(v, mask(1)), 1));
        out = _mm_or_si128(out, _mm_slli_epi16(_mm_and_si128(v, mask(3)), 1));
        out = _mm_or_si128(out, _mm_slli_epi16(_mm_and_si128(v, mask(4)), 2));
        out = _mm_xor_si128(out, _mm_loadu_si128(reinterpret_cast<const __m128i*>(masks.flip + kk)));
      }
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + at), out);
    };
    const std::size_t k0 = k;
    for (; j + 16 <= n; j += 16) {
      block(j, k);
      k += 16;
      if (k >= kKeyCycle) k -= kKeyCycle;
    }
    // The rest as the last sixteen characters, coded once more where they overlap
    // the block before: a byte's code depends on its own character and key only,
    // so the bytes coded twice come out the same (when the text is not dst).
    const auto* out = reinterpret_cast<const uint8_t*>(dst);
    if (j < n && n >= 16 && (out + n <= src || src + n <= out)) {
      block(n - 16, (k0 + n - 16) % kKeyCycle);
      j = n;
    }
  }
#endif
  // The rest in runs up to the end of the key cycle, so the inner loop needs no wrap test.
  for (; j < n; k = 0) {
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
