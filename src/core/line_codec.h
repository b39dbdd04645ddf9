#pragma once
// Line codec of the encoded section files (charts, base data): a bit permutation
// with exclusive-or, keyed by the line number plus the character position. The
// same operation encodes and decodes; codes 32 and above stay 32 and above.
#include <cstdint>
#include <string>
#include <string_view>

namespace quintrel {

// Encodes or decodes one line (at most 255 characters are looked at; longer
// input is cut). Characters below 32 become "." first. lineNo: 0-based line.
std::string CodeLine(const std::string& text, int16_t lineNo);

// Appends CodeLine(text, lineNo) to out. cleanFirst: every character passes
// CleanText's rule first (as a section file does before it encodes a line).
void AppendCodedLine(std::string& out, std::string_view text, int16_t lineNo, bool cleanFirst = false);

// Writes the same bytes as AppendCodedLine to dst, which must have room for
// min(text.size(), 255) of them; returns their number.
std::size_t CodeLineInto(char* dst, std::string_view text, int16_t lineNo, bool cleanFirst = false);

// Exchanges of two bits of a 5-bit value; bit 0 is the least significant.
void SwapBits34(uint8_t& v);
void SwapBits23(uint8_t& v);
void SwapBits12(uint8_t& v);
void SwapBits01(uint8_t& v);

} // namespace quintrel
