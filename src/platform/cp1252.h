#pragma once
// Texts inside the program are single-byte Windows-1252 strings. These are the only
// conversions to and from UTF-8, used at the edges (OS file names, Qt, terminal) and
// for the German literals in the source, which are written in UTF-8: Ansi("Übernahme").
#include <string>
#include <string_view>

namespace quintrel {

// UTF-8 -> Windows-1252. Characters the code page lacks become "?".
std::string Ansi(std::string_view utf8);

// One Unicode character as Windows-1252; "?" for one the code page lacks.
char AnsiChar(char32_t c);

// Windows-1252 -> UTF-8. The five undefined bytes map to U+FFFD.
std::string Utf8(std::string_view ansi);
// The same, appended to out.
void AppendUtf8(std::string& out, std::string_view ansi);

} // namespace quintrel
