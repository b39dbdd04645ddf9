#pragma once
// Text encodings of export files. Instruments and laboratory systems write
// Windows-1252, UTF-8 (with or without byte-order mark) or UTF-16 with its mark;
// inside the program every text is Windows-1252, so an export file is converted
// as a whole before its lines are read.
#include <string>
#include <string_view>

namespace quintrel {

enum class ExportEncoding {
  Ansi,     // Windows-1252, taken byte for byte
  Utf8Bom,  // EF BB BF
  Utf8,     // no mark, valid UTF-8 with at least one multi-byte sequence
  Utf16LE,  // FF FE
  Utf16BE,  // FE FF
};

// The encoding of a file's content. Without a mark a file is UTF-8 only when all
// its bytes are valid UTF-8 and one sequence has more than one byte; everything
// else stays Windows-1252.
ExportEncoding DetectExportEncoding(std::string_view bytes);

// The content as Windows-1252 text: the mark dropped, characters the code page
// lacks (and broken sequences, surrogate pairs) as "?". Windows-1252 content is
// returned unchanged.
std::string DecodeExportText(std::string_view bytes);

} // namespace quintrel
