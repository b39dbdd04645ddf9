#include "core/text_util.h"

#include <array>
#include <bit>

#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

#include "core/print_chars.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quintrel {

namespace {

std::string Cut(std::string s, std::size_t max) {
  if (s.size() > max) s.resize(max);
  return s;
}

std::string_view CutView(std::string_view s, std::size_t max) {
  return s.size() > max ? s.substr(0, max) : s;
}

// Half goes to the even neighbour, independent of the FPU rounding mode.
double RoundHalfEven(double x) {
  double r = std::round(x);  // half away from zero
  if (std::fabs(x - std::trunc(x)) == 0.5 && std::fmod(r, 2.0) != 0.0) r -= std::copysign(1.0, x);
  return r;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A finite double as its shortest decimal digits: value = 0.d1d2d3... * 10^(exp + 1),
// i.e. digit i (from 0) weighs 10^(exp - i). Rounding works on these digits, so a
// value is rounded as it is written (2.675 to two decimals is 2.68), half away from
// zero, the way a lab rounds. Held in place: the transfer writes eight numbers for
// every limits line.
struct Decimal {
  bool negative = false;
  char digits[32];  // no leading zero; none for 0 (at most 17, one more by rounding)
  int count = 0;
  int exp = 0;

  char Digit(long i) const { return i >= 0 && i < count ? digits[i] : '0'; }
};

Decimal ToDecimal(double value) {
  Decimal d;
  d.negative = std::signbit(value);
  if (value == 0.0) return d;
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
  const char* e = buf;
  while (e < res.ptr && *e != 'e') ++e;
  for (const char* c = buf; c < e; ++c)
    if (IsDigit(*c)) d.digits[d.count++] = *c;
  int exp = 0;
  std::from_chars(e + (e[1] == '+' ? 2 : 1), res.ptr, exp);
  d.exp = exp;
  while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
  return d;
}

// Keeps the first `keep` digits, rounding half away from zero on the next one.
void RoundDigits(Decimal& d, long keep) {
  if (keep >= d.count) return;
  if (keep < 0) {
    d.count = 0;
    return;
  }
  const bool up = d.digits[keep] >= '5';
  d.count = static_cast<int>(keep);
  if (up) {
    long i = keep - 1;
    while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
    if (i >= 0) {
      ++d.digits[i];
    } else {
      std::memmove(d.digits + 1, d.digits, static_cast<std::size_t>(d.count));
      d.digits[0] = '1';
      ++d.count;
      ++d.exp;
    }
  }
  while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
}

std::string NonFinite(double value) {
  if (std::isnan(value)) return "NAN";
  return value < 0 ? "-INF" : "INF";
}

// Fixed-point text without the 40-character cut (callers that measure need the truth).
std::string FixedText(double value, int decimals) {
  if (!std::isfinite(value)) return NonFinite(value);
  int prec = decimals < 0 ? -decimals : decimals;
  if (prec > 400) prec = 400;
  Decimal d = ToDecimal(value);
  RoundDigits(d, static_cast<long>(d.exp) + prec + 1);
  // A sign, up to 309 integer digits, the point and 400 decimals.
  char out[720];
  char* p = out;
  // A value that rounds to zero is written without a sign.
  if (d.negative && d.count > 0) *p++ = '-';
  if (d.count == 0 || d.exp < 0) {
    *p++ = '0';
  } else {
    for (int i = 0; i <= d.exp; ++i) *p++ = d.Digit(i);
  }
  if (prec > 0) {
    char* const point = p;
    *p++ = '.';
    for (int k = 1; k <= prec; ++k) *p++ = d.Digit(static_cast<long>(d.exp) + k);  // the digit of 10^-k
    if (decimals < 0) {
      while (p[-1] == '0') --p;
      if (p - 1 == point) --p;
    }
  }
  return std::string(out, p);
}

// d.ddd...E+dddd exactly `width` characters wide (sign only for negative values).
std::string ScientificText(double value, int width) {
  if (!std::isfinite(value)) return NonFinite(value);
  int digits = width - 8 - (std::signbit(value) ? 1 : 0);
  if (digits < 0) digits = 0;
  if (digits > 400) digits = 400;
  Decimal d = ToDecimal(value);
  RoundDigits(d, digits + 1L);
  std::string s;
  if (d.negative && d.count > 0) s += '-';
  if (d.count == 0) d.exp = 0;
  s += d.Digit(0);
  if (digits > 0) {
    s += '.';
    for (int i = 1; i <= digits; ++i) s += d.Digit(i);
  }
  s += 'E';
  s += d.exp < 0 ? '-' : '+';
  std::string e = std::to_string(d.exp < 0 ? -d.exp : d.exp);
  while (e.size() < 4) e.insert(e.begin(), '0');
  return s + e;
}

void ReplaceFirst(std::string& s, std::string_view find, std::string_view repl) {
  std::size_t p = s.find(find);
  if (p != std::string::npos) s.replace(p, find.size(), repl);
}

} // namespace

std::string ShortText(std::string_view text) { return std::string(CutView(text, kShortMax)); }

std::string StripChar(std::string_view text, char c, int mode) {
  std::size_t b = 0, e = text.size();
  if (mode <= 0)
    while (b < e && text[b] == c) ++b;
  if (mode >= 0)
    while (e > b && text[e - 1] == c) --e;
  return ShortText(text.substr(b, e - b));
}

std::string TrimText(std::string_view text, int mode) { return StripChar(text, ' ', mode); }

int FirstOtherChar(char c, std::string_view text, int start) {
  std::size_t i = start < 1 ? 0 : static_cast<std::size_t>(start) - 1;
  for (; i < text.size(); ++i)
    if (text[i] != c) return static_cast<int>(i) + 1;
  return 0;
}

int LastPos(std::string_view pattern, std::string_view text) {
  pattern = CutView(pattern, kNumberTextMax);
  if (pattern.empty()) return 0;
  std::size_t p = text.rfind(pattern);
  return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

std::string ReplaceText(std::string_view text, std::string_view find, std::string_view replacement) {
  find = CutView(find, kNumberTextMax);
  replacement = CutView(replacement, kNumberTextMax);
  if (find.empty() || find == replacement) return ShortText(text);
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t p = text.find(find, i);
    if (p == std::string_view::npos) break;
    out.append(text.substr(i, p - i));
    out.append(replacement);
    i = p + find.size();
    if (out.size() > kShortMax) break;
  }
  if (i < text.size() && out.size() <= kShortMax) out.append(text.substr(i));
  return Cut(std::move(out), kShortMax);
}

std::string PadText(std::string_view text, int width, int mode) {
  std::size_t w = width < 0 ? 0 : static_cast<std::size_t>(width);
  if (w > kShortMax) w = kShortMax;
  std::string s;
  if (mode >= 0) {
    s = TrimText(text, mode > 0 ? kTrimEnd : kTrimBoth);
    if (s.size() <= w) {
      std::size_t gap = w - s.size();
      if (mode == 0) gap /= 2;
      s.insert(0, gap, ' ');
    } else {
      s.erase(0, s.size() - w);
    }
  } else {
    s = std::string(CutView(text, w));
  }
  s.resize(w, ' ');
  return s;
}

std::string BlankFill(std::string_view text, int from) {
  std::string s = ShortText(text);
  std::size_t f = from < 0 ? 0 : static_cast<std::size_t>(from);
  for (std::size_t i = f; i < s.size(); ++i) s[i] = ' ';
  return s;
}

void ClearText(std::string& text) { text.clear(); }

char LastChar(std::string_view text) { return text.empty() ? '\0' : text.back(); }

char LowCaseChar(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u >= 'A' && u <= 'Z') return static_cast<char>(u + 32);
  if (u >= 0xC0 && u <= 0xDE && u != 0xD7) return static_cast<char>(u + 32);
  switch (u) {
    case 0x8A: return static_cast<char>(0x9A);
    case 0x8C: return static_cast<char>(0x9C);
    case 0x8E: return static_cast<char>(0x9E);
    case 0x9F: return static_cast<char>(0xFF);
    default: return c;
  }
}

std::string UpperText(std::string_view text) {
  std::string s = ShortText(text);
  for (char& c : s) c = UpCaseChar(c);
  return s;
}

std::string LowerText(std::string_view text) {
  std::string s = ShortText(text);
  for (char& c : s) c = LowCaseChar(c);
  return s;
}

bool IsReservedPrintChar(char c) {
  for (char r : kReservedPrintChars)
    if (c == r) return true;
  return false;
}

std::string CleanText(std::string_view text) {
  std::string s = ShortText(text);
  for (char& c : s) c = CleanChar(c);
  return s;
}

bool MapChanges(std::string_view text, const std::array<char, 256>& table, char kept) {
  const char* d = text.data();
  const std::size_t n = text.size();
  auto changes = [&](char c) { return c != kept && table[static_cast<unsigned char>(c)] != c; };
#if defined(__SSE2__)
  if (n >= 16) {
    const __m128i keep = _mm_set1_epi8(kept);
    // The sixteen characters from at: any that may change are looked up.
    auto blockChanges = [&](std::size_t at) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + at));
      __m128i candidate = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(31)), v);
      candidate = _mm_or_si128(candidate, _mm_cmpeq_epi8(v, _mm_set1_epi8('^')));
      candidate = _mm_or_si128(candidate, _mm_cmpeq_epi8(v, _mm_set1_epi8(kPmRule)));
      candidate = _mm_or_si128(candidate, v);  // the high bit: above 127
      if (_mm_movemask_epi8(_mm_andnot_si128(_mm_cmpeq_epi8(v, keep), candidate)) == 0) return false;
      for (std::size_t k = at; k < at + 16; ++k)
        if (changes(d[k])) return true;
      return false;
    };
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16)
      if (blockChanges(i)) return true;
    // The rest as the last sixteen characters.
    return i < n && blockChanges(n - 16);
  }
#endif
  for (std::size_t i = 0; i < n; ++i)
    if (changes(d[i])) return true;
  return false;
}

void SplitText(std::string_view text, std::vector<std::string>& list, char separator, int minCount) {
  list.clear();
  std::size_t p;
  while ((p = text.find(separator)) != std::string_view::npos) {
    list.push_back(TrimText(text.substr(0, p), kTrimBoth));
    text.remove_prefix(p + 1);
  }
  list.push_back(TrimText(text, kTrimBoth));
  while (static_cast<int>(list.size()) < minCount) list.emplace_back();
}

std::vector<std::string> SplitText(std::string_view text, char separator, int minCount) {
  std::vector<std::string> list;
  SplitText(text, list, separator, minCount);
  return list;
}

std::size_t FindChar(std::string_view text, char c, std::size_t from) {
  const char* d = text.data();
  const std::size_t n = text.size();
  if (from >= n) return n;
  std::size_t q = from;
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi8(c);
  auto found = [&](std::size_t at) {
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d + at)), wanted)));
  };
  for (; q + 16 <= n; q += 16)
    if (const unsigned f = found(q); f != 0) return q + static_cast<std::size_t>(std::countr_zero(f));
  if (q < n && n >= 16) {
    // The rest as the text's last sixteen characters, those before q left out.
    const unsigned f = found(n - 16) >> (q - (n - 16));
    return f != 0 ? q + static_cast<std::size_t>(std::countr_zero(f)) : n;
  }
#endif
  while (q < n && d[q] != c) ++q;
  return q;
}

std::uint64_t CharMask(std::string_view text, char c) {
  const char* d = text.data();
  const std::size_t n = text.size();
  std::uint64_t mask = 0;
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi8(c);
  auto bits = [&](std::size_t at) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + at));
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, wanted)))) << at;
  };
  if (n >= 16 && n <= 64) {
    // The last sixteen for the rest.
    mask = bits(n - 16);
    for (std::size_t at = 0; at + 16 < n; at += 16) mask |= bits(at);
    return mask;
  }
#endif
  for (std::size_t i = 0; i < n && i < 64; ++i)
    if (d[i] == c) mask |= std::uint64_t{1} << i;
  return mask;
}

namespace {

// Blanks, then plus signs, at both ends (not cut: a long text is read whole).
std::string_view NumberCore(std::string_view t) {
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  while (!t.empty() && t.front() == '+') t.remove_prefix(1);
  while (!t.empty() && t.back() == '+') t.remove_suffix(1);
  return t;
}

// Where the parts of a number lie in its core text.
struct NumberParts {
  bool ok = false;
  bool exponent = false;
  std::size_t intStart = 0, point = std::string_view::npos, mantEnd = 0;
  long long exp10 = 0;
};

// [+-]? (digits [. digits*] | . digits) ([eE] [+-]? digits)?, the first "," taken
// as the point.
NumberParts ScanNumber(std::string_view s) {
  NumberParts p;
  const std::size_t n = s.size();
  std::size_t i = 0;
  if (n > 0 && (s[i] == '+' || s[i] == '-')) ++i;
  p.intStart = i;
  while (i < n && IsDigit(s[i])) ++i;
  const std::size_t intDigits = i - p.intStart;
  std::size_t fracDigits = 0;
  // Only a sign and digits stand before i, so a comma here is the first.
  if (i < n && (s[i] == '.' || s[i] == ',')) {
    p.point = i++;
    const std::size_t f = i;
    while (i < n && IsDigit(s[i])) ++i;
    fracDigits = i - f;
  }
  bool ok = intDigits > 0 || fracDigits > 0;
  p.mantEnd = i;
  if (ok && i < n && (s[i] == 'e' || s[i] == 'E')) {
    p.exponent = true;
    ++i;
    bool neg = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    const std::size_t e = i;
    while (i < n && IsDigit(s[i])) {
      if (p.exp10 < 100000) p.exp10 = p.exp10 * 10 + (s[i] - '0');
      ++i;
    }
    if (i == e) ok = false;
    if (neg) p.exp10 = -p.exp10;
  }
  p.ok = ok && i == n;
  return p;
}

// The value of a number whose parts were found, as from_chars reads it; false when
// it is too large for a double (one too small for a double is zero).
bool ReadWithFromChars(std::string_view t, const NumberParts& parts, double& v) {
  std::string s(t);
  if (const std::size_t comma = s.find(','); comma != std::string::npos) s[comma] = '.';
  const std::size_t n = s.size();
  const std::size_t intStart = parts.intStart, point = parts.point, mantEnd = parts.mantEnd;
  auto res = std::from_chars(s.data(), s.data() + n, v, std::chars_format::general);
  if (res.ec == std::errc::result_out_of_range) {
    // Overflow is not a number; a value too small for a double is zero.
    long long mag = 0;
    std::size_t firstNonZero = std::string::npos;
    for (std::size_t k = intStart; k < mantEnd; ++k)
      if (IsDigit(s[k]) && s[k] != '0') { firstNonZero = k; break; }
    if (firstNonZero != std::string::npos) {
      if (point == std::string::npos || firstNonZero < point) {
        std::size_t intEnd = point == std::string::npos ? mantEnd : point;
        mag = static_cast<long long>(intEnd - firstNonZero) - 1;
      } else {
        mag = -static_cast<long long>(firstNonZero - point);
      }
    }
    if (firstNonZero != std::string::npos && mag + parts.exp10 >= 0) return false;
    v = s[0] == '-' ? -0.0 : 0.0;
    return true;
  }
  return res.ec == std::errc() && res.ptr == s.data() + n && std::isfinite(v);
}

} // namespace

bool IsNumberText(std::string_view text) {
  const std::string_view t = NumberCore(text);
  if (t.empty()) return false;
  const NumberParts parts = ScanNumber(t);
  if (!parts.ok) return false;
  // Without an exponent a short number is always read; anything else as ParseNumber
  // reads it.
  if (!parts.exponent && t.size() <= 40) return true;
  return ParseNumber(text).status >= 0;
}

ParsedNumber ParseNumber(std::string_view text) {
  ParsedNumber r;
  const std::string_view t = NumberCore(text);
  if (t.empty()) return r;  // empty: status -1
  const NumberParts parts = ScanNumber(t);
  if (!parts.ok) {
    r.status = kNumInvalid;
    return r;
  }
  const std::size_t point = parts.point;
  const std::size_t decimals = point == std::string::npos ? 0 : parts.mantEnd - point - 1;
  const std::size_t digitCount = parts.mantEnd - parts.intStart - (point == std::string::npos ? 0 : 1);
  double v = 0.0;
  if (!parts.exponent && digitCount <= 15 && decimals <= 22) {
    // Up to 15 digits and 22 decimals, digits over a power of ten are two exact
    // doubles, and their quotient is the correctly rounded value: the same as
    // from_chars gives, without a copy of the text.
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    std::int64_t digits = 0;
    for (std::size_t k = parts.intStart; k < parts.mantEnd; ++k)
      if (k != point) digits = digits * 10 + (t[k] - '0');
    const double magnitude = static_cast<double>(digits) / kPow10[decimals];
    v = t[0] == '-' ? -magnitude : magnitude;
  } else if (!ReadWithFromChars(t, parts, v)) {
    r.status = kNumInvalid;
    return r;
  }
  r.value = v;
  r.status = static_cast<int16_t>(decimals > 32767 ? 32767 : decimals);
  r.intValue = static_cast<int32_t>(RoundHalfEven(ClampReal(v, -2147483647.0, 2147483647.0)));
  return r;
}

ParsedNumber NumberFromText(std::string_view text, int start, int count) {
  std::size_t b = start < 1 ? 0 : static_cast<std::size_t>(start) - 1;
  if (b >= text.size() || count <= 0) return ParseNumber(std::string_view());
  return ParseNumber(text.substr(b, static_cast<std::size_t>(count)));
}

std::string FormatFixed(double value, int decimals) {
  return Cut(FixedText(value, decimals), kNumberTextMax);
}

std::string FormatFit(double value, int decimals, int width) {
  if (width < 0) width = 0;
  if (width > static_cast<int>(kShortMax)) width = static_cast<int>(kShortMax);
  for (;;) {
    std::string s = FixedText(value, decimals);
    if (s.size() <= static_cast<std::size_t>(width)) return PadText(s, width, kTrimEnd);
    if (decimals == 0) break;
    decimals += decimals > 0 ? -1 : 1;
  }
  std::string s = ScientificText(value, width + 2);
  if (s.find("E+00") != std::string::npos)
    ReplaceFirst(s, "E+00", "E+");
  else
    s = ScientificText(value, width);
  if (s.size() > static_cast<std::size_t>(width) && !s.empty()) s[0] = '*';
  return Cut(std::move(s), static_cast<std::size_t>(width));
}

std::string FormatSignificant(double value) {
  if (!std::isfinite(value)) return FormatFixed(value, 0);
  int k = value == 0.0 ? -5 : static_cast<int>(std::trunc(std::log10(std::fabs(value)))) - 5;
  std::string s;
  if (k >= -10) {
    s = FixedText(value, k < 0 ? -k : 0);
    if (s.size() <= kNumberTextMax) return s;
    // Too large for a fixed text of 40 characters: the cut would change the value.
    s = ScientificText(value, 14);
    ReplaceFirst(s, "E+00", "E+");
    return TrimText(s, kTrimBoth);
  }
  s = ScientificText(value, 14);
  ReplaceFirst(s, "E-00", "E-");
  return TrimText(s, kTrimBoth);
}

std::string ShortenNumberText(std::string_view text, int width) {
  std::size_t w = width < 9 ? 9 : static_cast<std::size_t>(width);
  if (w > kNumberTextMax) w = kNumberTextMax;  // the result has at most 40 characters
  if (text.size() <= w) return std::string(CutView(text, kNumberTextMax));
  // A decimal comma stands for the point when there is no point.
  std::size_t point = text.find('.');
  if (point == std::string_view::npos) point = text.find(',');
  std::size_t e = text.find('E');
  if (e == std::string_view::npos) e = text.find('e');

  if (e != std::string_view::npos) {
    if (point == std::string_view::npos || point + 3 > e) return std::string(CutView(text, kNumberTextMax));
    std::string_view expPart = text.substr(e);
    long long ww = static_cast<long long>(w) - static_cast<long long>(expPart.size());
    long long p1 = static_cast<long long>(point) + 1;  // 1-based position of the point
    if (p1 >= ww - 1) ww = p1 + 1;
    std::string s(text.substr(0, static_cast<std::size_t>(ww)));
    s.append(expPart);
    if (s.size() <= kNumberTextMax) return s;
    // Cutting would lose the exponent, i.e. change the value.
    return FormatFit(ParseNumber(text).value, 0, static_cast<int>(w));
  }
  if (point != std::string_view::npos && point + 1 <= w + 1)
    return std::string(CutView(text.substr(0, w), kNumberTextMax));
  return FormatFit(ParseNumber(text).value, 0, static_cast<int>(w));
}

int32_t MinInt(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t MaxInt(int32_t a, int32_t b) { return a > b ? a : b; }
int32_t ClampInt(int32_t value, int32_t low, int32_t high) { return MinInt(MaxInt(value, low), high); }
double MinReal(double a, double b) { return a < b ? a : b; }
double MaxReal(double a, double b) { return a > b ? a : b; }
double ClampReal(double value, double low, double high) { return MinReal(MaxReal(value, low), high); }

int16_t RoundSmall(double value) {
  return static_cast<int16_t>(RoundHalfEven(ClampReal(value, -32767.0, 32767.0)));
}

} // namespace quintrel
