#pragma once
// Text and number helpers used everywhere: trimming, padding, ANSI case, cleaning
// imported text, splitting at a separator, reading numbers with a status and writing
// them into a fixed width.
//
// Texts are Windows-1252 bytes in std::string. Positions are 1-based (position 1 is
// text[0]); 0 means "none". Results are cut to kShortMax characters, number texts to
// kNumberTextMax. Nothing here reports to the user.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/print_chars.h"

namespace quintrel {

// Longest text a short string holds.
constexpr std::size_t kShortMax = 255;
// Longest number text (formatters, ShortenNumberText, patterns of LastPos/ReplaceText).
constexpr std::size_t kNumberTextMax = 40;

// Cuts a text to kShortMax characters.
std::string ShortText(std::string_view text);

// Trim modes: -1 start, 0 both ends, +1 end.
constexpr int kTrimStart = -1;
constexpr int kTrimBoth = 0;
constexpr int kTrimEnd = 1;

// Removes blanks (only 0x20) at the start (-1), both ends (0) or the end (+1).
std::string TrimText(std::string_view text, int mode);
// TrimText(text, kTrimBoth) as a view into text (cut to the short-text limit).
// Inline: the transfer trims every line of a chart.
inline std::string_view TrimmedView(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text.size() > kShortMax ? text.substr(0, kShortMax) : text;
}
// The first c in text at or after from, else text.size(). For the short fields of
// export and chart lines: sixteen characters compared at once find it sooner than a
// search call.
std::size_t FindChar(std::string_view text, char c, std::size_t from = 0);
// For a text of 16 to 64 characters: bit i set where text[i] is c. A line's fields
// are then split without a search for each.
std::uint64_t CharMask(std::string_view text, char c);
// The first position at or after from whose bit is set in mask (CharMask), else end.
inline std::size_t NextMarked(std::uint64_t mask, std::size_t from, std::size_t end) {
  const std::uint64_t rest = from < 64 ? mask >> from : 0;
  return rest != 0 ? from + static_cast<std::size_t>(std::countr_zero(rest)) : end;
}
// As TrimText for any character, e.g. '+' or '0'.
std::string StripChar(std::string_view text, char c, int mode);
// First 1-based position >= start whose character differs from c; 0 if none.
int FirstOtherChar(char c, std::string_view text, int start);
// 1-based position of the last occurrence of pattern (cut to 40) in text; 0 if none.
int LastPos(std::string_view pattern, std::string_view text);
// Every occurrence of find replaced by replacement (both cut to 40); an empty find
// or find == replacement leaves the text unchanged.
std::string ReplaceText(std::string_view text, std::string_view find, std::string_view replacement);
// Exactly width characters: mode +1 right-aligned, 0 centred (both trimmed first,
// overlong texts keep their last width characters), <0 left-aligned untrimmed.
std::string PadText(std::string_view text, int width, int mode);
// Every character behind 1-based position from becomes a blank; the length stays.
std::string BlankFill(std::string_view text, int from);
// Empties the text.
void ClearText(std::string& text);
// Last character, '\0' for an empty text.
char LastChar(std::string_view text);
namespace detail {
constexpr std::array<char, 256> MakeUpCaseTable() {
  std::array<char, 256> t{};
  for (int u = 0; u < 256; ++u) {
    int up = u;
    if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7)) up = u - 32;
    if (u == 0x9A) up = 0x8A;  // š
    if (u == 0x9C) up = 0x8C;  // œ
    if (u == 0x9E) up = 0x8E;  // ž
    if (u == 0xFF) up = 0x9F;  // ÿ
    t[static_cast<std::size_t>(u)] = static_cast<char>(up);
  }
  return t;
}
inline constexpr std::array<char, 256> kUpCaseTable = MakeUpCaseTable();
} // namespace detail
// Windows-1252 upper case of one character (umlauts included; ß and µ stay). A
// table: every line of an export file is matched in capitals.
inline char UpCaseChar(char c) { return detail::kUpCaseTable[static_cast<unsigned char>(c)]; }
// Windows-1252 lower case of one character.
char LowCaseChar(char c);
// The text in Windows-1252 upper / lower case.
std::string UpperText(std::string_view text);
std::string LowerText(std::string_view text);
// True for the eleven bytes the print markup reserves ("|", 0xB3, 0xBD, 0xBC, 0xBB,
// 0xAB, 0xBF, 0xC7, 0x83, 0xF7, 0xAC).
bool IsReservedPrintChar(char c);
// Every character below 32 and every reserved print character replaced by ".".
std::string CleanText(std::string_view text);
// True when table maps a character of text other than kept to another one. Sixteen
// characters are looked at at once (most texts are clean), so table may change only
// characters below 32, carets, rules and characters above 127, as the cleaning
// tables do.
bool MapChanges(std::string_view text, const std::array<char, 256>& table, char kept);
namespace detail {
constexpr std::array<char, 256> MakeCleanTable() {
  std::array<char, 256> t{};
  for (int i = 0; i < 256; ++i) {
    const char c = static_cast<char>(i);
    bool reserved = false;
    for (char r : kReservedPrintChars) reserved = reserved || c == r;
    t[static_cast<std::size_t>(i)] = i < 32 || reserved ? '.' : c;
  }
  return t;
}
inline constexpr std::array<char, 256> kCleanTable = MakeCleanTable();
} // namespace detail
// True when CleanText changes a character of text (which keeps carets).
inline bool CleaningChanges(std::string_view text) { return MapChanges(text, detail::kCleanTable, '^'); }

// CleanText's rule for one character.
inline char CleanChar(char c) { return detail::kCleanTable[static_cast<unsigned char>(c)]; }
// Splits at every separator, each part trimmed at both ends (no quoting); a trailing
// separator gives an empty last part, an empty text one empty part; empty parts are
// appended up to minCount. The input is not cut; each part is cut to kShortMax.
std::vector<std::string> SplitText(std::string_view text, char separator, int minCount);
// The same, into an existing list (cleared first).
void SplitText(std::string_view text, std::vector<std::string>& list, char separator, int minCount);

// Result of reading a number. status: -1 empty, -2 not a number, >= 0 the number of
// decimals. intValue is value limited to +-2147483647 and rounded half to even.
struct ParsedNumber {
  double value = 0.0;
  int32_t intValue = 0;
  int16_t status = -1;
};
constexpr int16_t kNumEmpty = -1;
constexpr int16_t kNumInvalid = -2;

// Reads a decimal number: blanks and then "+" stripped at both ends, first "," taken
// as the point, syntax [+-]? (d+ [. d*] | . d+) ([eE] [+-]? d+)?; no nan/inf/hex.
ParsedNumber ParseNumber(std::string_view text);
// ParseNumber(text).status >= 0, without reading the value where the syntax decides.
bool IsNumberText(std::string_view text);
// ParseNumber of the count characters from 1-based position start.
ParsedNumber NumberFromText(std::string_view text, int start, int count);

// Fixed-point text with |decimals| decimals (rounded to nearest); negative decimals
// drop trailing zeros and a trailing point. At most 40 characters.
std::string FormatFixed(double value, int decimals);
// Number right-aligned in width: fewer decimals while too wide, then scientific
// (d.ddd E+dddd shortened to E+dd), "*" in front when it still does not fit.
std::string FormatFit(double value, int decimals, int width);
// About six significant digits: FormatFixed with the decimals that gives, scientific
// for |value| at or below about 1e-6.
std::string FormatSignificant(double value);
// A number text cut to fit width (at least 9), decimals cut not rounded, scientific
// when the integer part does not fit. At most 40 characters. A decimal comma counts
// as the point when the text has no ".".
std::string ShortenNumberText(std::string_view text, int width);

int32_t MinInt(int32_t a, int32_t b);
int32_t MaxInt(int32_t a, int32_t b);
// value limited to [low, high].
int32_t ClampInt(int32_t value, int32_t low, int32_t high);
double MinReal(double a, double b);
double MaxReal(double a, double b);
// value limited to [low, high].
double ClampReal(double value, double low, double high);
// value limited to -32767..32767 and rounded half to even.
int16_t RoundSmall(double value);

} // namespace quintrel
