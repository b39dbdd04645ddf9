/*
 * Converts between single-byte Windows-1252 text and UTF-8. Bytes below 0x80 and 0xA0..0xFF equal
 * their code points, and only 0x80..0x9F go through the kHigh table, in both directions. Decoding
 * UTF-8 writes '?' for malformed or truncated sequences and for characters the code page lacks.
 * Encoding copies ASCII runs in bulk and writes each other byte as a two- or three-byte sequence.
 */
#include "platform/cp1252.h"

#include <array>
#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quintrel {
namespace {

// The length of the run of ASCII characters text begins with: sixteen characters
// looked at once, as a log of thousands of lines is mostly ASCII.
std::size_t AsciiRun(std::string_view text) {
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= text.size(); i += 16) {
    const int high = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i)));
    // movemask sets one bit for each byte whose top bit is set, and the lowest set bit is the
    // first non-ASCII byte. Mask 0b100 gives i + 2.
    if (high != 0) return i + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(high)));
  }
#endif
  while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  return i;
}

// Code points of 0x80..0x9F; 0 marks the undefined bytes.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char32_t ToCodePoint(unsigned char b) {
  if (b >= 0x80 && b < 0xA0) {
    char32_t c = kHigh[b - 0x80];
    // The five undefined bytes decode to U+FFFD.
    return c ? c : 0xFFFD;
  }
  return b;
}

int FromCodePoint(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  // A linear search of the 32 entries maps back to 0x80..0x9F. U+20AC is found at index 0 and
  // gives byte 0x80.
  for (std::size_t i = 0; i < kHigh.size(); ++i)
    if (kHigh[i] == c && c != 0) return static_cast<int>(0x80 + i);
  return -1;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

} // namespace

std::string Ansi(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    unsigned char b = static_cast<unsigned char>(utf8[i]);
    char32_t c;
    std::size_t len;
    if (b < 0x80) { c = b; len = 1; }
    else if ((b & 0xE0) == 0xC0) { c = b & 0x1F; len = 2; }
    else if ((b & 0xF0) == 0xE0) { c = b & 0x0F; len = 3; }
    else if ((b & 0xF8) == 0xF0) { c = b & 0x07; len = 4; }
    else { out += '?'; ++i; continue; }
    // A lead byte whose continuation bytes would run past the end adds one '?' and ends decoding.
    if (i + len > utf8.size()) { out += '?'; break; }
    bool ok = true;
    for (std::size_t k = 1; k < len; ++k) {
      unsigned char cb = static_cast<unsigned char>(utf8[i + k]);
      if ((cb & 0xC0) != 0x80) { ok = false; break; }
      c = (c << 6) | (cb & 0x3F);
    }
    // Only the lead byte is skipped, so the byte that broke the sequence is decoded afresh as a
    // possible lead byte.
    if (!ok) { out += '?'; ++i; continue; }
    i += len;
    out += AnsiChar(c);
  }
  return out;
}

char AnsiChar(char32_t c) {
  const int a = FromCodePoint(c);
  return a < 0 ? '?' : static_cast<char>(a);
}

std::string Utf8(std::string_view ansi) {
  std::string out;
  out.reserve(ansi.size() + ansi.size() / 8);
  AppendUtf8(out, ansi);
  return out;
}

void AppendUtf8(std::string& out, std::string_view ansi) {
  // Runs of ASCII, most of any text, are copied as they are.
  while (!ansi.empty()) {
    const std::size_t ascii = AsciiRun(ansi);
    out.append(ansi.substr(0, ascii));
    if (ascii == ansi.size()) break;
    // ToCodePoint yields at most U+FFFD, so each non-ASCII byte becomes two or three UTF-8 bytes.
    AppendUtf8(out, ToCodePoint(static_cast<unsigned char>(ansi[ascii])));
    ansi.remove_prefix(ascii + 1);
  }
}

} // namespace quintrel
