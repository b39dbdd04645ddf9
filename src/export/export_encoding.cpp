#include "export/export_encoding.h"

#include <cstdint>
#include <cstring>

#include "core/cp1252.h"

namespace quintrel {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LEMark = "\xFF\xFE";
constexpr std::string_view kUtf16BEMark = "\xFE\xFF";

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

unsigned char Byte(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

// Length of the well-formed UTF-8 sequence at i (overlong forms, surrogates and
// code points beyond U+10FFFF are not well-formed); 0 when there is none.
std::size_t Utf8SequenceAt(std::string_view s, std::size_t i) {
  const unsigned char b = Byte(s, i);
  if (b < 0x80) return 1;
  std::size_t len = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  if (Byte(s, i + 1) < lo || Byte(s, i + 1) > hi) return 0;
  for (std::size_t k = 2; k < len; ++k)
    if ((Byte(s, i + k) & 0xC0) != 0x80) return 0;
  return len;
}

// All bytes well-formed UTF-8 and at least one sequence longer than a byte.
// Plain ASCII is most of every export: eight bytes at a time while no high bit is set.
std::size_t SkipAscii(std::string_view s, std::size_t i) {
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    if (w & kHigh) break;
  }
  return i;
}

bool LooksLikeUtf8(std::string_view s) {
  bool multiByte = false;
  for (std::size_t i = 0; i < s.size();) {
    i = SkipAscii(s, i);
    if (i >= s.size()) break;
    const std::size_t len = Utf8SequenceAt(s, i);
    if (len == 0) return false;
    multiByte = multiByte || len > 1;
    i += len;
  }
  return multiByte;
}

std::string Utf16ToAnsi(std::string_view s, bool bigEndian) {
  std::string out;
  out.reserve(s.size() / 2);
  auto unitAt = [&](std::size_t i) -> char32_t {
    const char32_t a = Byte(s, i), b = Byte(s, i + 1);
    return bigEndian ? (a << 8) | b : (b << 8) | a;
  };
  std::size_t i = 0;
  for (; i + 1 < s.size(); i += 2) {
    const char32_t u = unitAt(i);
    if (u >= 0xD800 && u <= 0xDFFF) {
      if (u <= 0xDBFF && i + 3 < s.size()) {
        const char32_t next = unitAt(i + 2);
        if (next >= 0xDC00 && next <= 0xDFFF) i += 2;  // the pair stands for one character
      }
      out += '?';
      continue;
    }
    out += AnsiChar(u);
  }
  if (i < s.size()) out += '?';
  return out;
}

// UTF-8 behind a mark may still hold broken bytes: each becomes "?" on its own,
// so that the characters around it are kept.
std::string Utf8ToAnsi(std::string_view s) {
  std::string cleaned;
  cleaned.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t len = Utf8SequenceAt(s, i);
    if (len == 0) {
      cleaned += '?';
      ++i;
    } else {
      cleaned.append(s.substr(i, len));
      i += len;
    }
  }
  return Ansi(cleaned);
}

} // namespace

ExportEncoding DetectExportEncoding(std::string_view bytes) {
  if (StartsWith(bytes, kUtf8Mark)) return ExportEncoding::Utf8Bom;
  if (StartsWith(bytes, kUtf16LEMark)) return ExportEncoding::Utf16LE;
  if (StartsWith(bytes, kUtf16BEMark)) return ExportEncoding::Utf16BE;
  return LooksLikeUtf8(bytes) ? ExportEncoding::Utf8 : ExportEncoding::Ansi;
}

std::string DecodeExportText(std::string_view bytes) {
  switch (DetectExportEncoding(bytes)) {
    case ExportEncoding::Utf8Bom:
      return Utf8ToAnsi(bytes.substr(kUtf8Mark.size()));
    case ExportEncoding::Utf8:
      return Ansi(bytes);
    case ExportEncoding::Utf16LE:
      return Utf16ToAnsi(bytes.substr(kUtf16LEMark.size()), false);
    case ExportEncoding::Utf16BE:
      return Utf16ToAnsi(bytes.substr(kUtf16BEMark.size()), true);
    case ExportEncoding::Ansi:
      break;
  }
  return std::string(bytes);
}

} // namespace quintrel
