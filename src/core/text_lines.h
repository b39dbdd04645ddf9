#pragma once
// A text file read whole and cut into the lines TTxtRFile::ReadLn would deliver,
// for files that are read from start to end at once (section files, the hand-over
// file): one platform read instead of a read per kilobyte and a copy per piece.
#include <functional>
#include <string>
#include <string_view>

namespace quintrel {

// Reads the whole file opened with the share flag into bytes. The messages and the
// failed state are those of the file objects ("Datei kann nicht geöffnet werden!",
// "Lesefehler!"); false after one of them, bytes then empty.
bool ReadWholeFile(const std::string& name, int share, std::string& bytes);

// Calls line(text) for every line of bytes exactly as a TTxtRFile over those bytes
// delivers them with ReadLn (maxLength 255) or ReadLongLn (maxLength 8000), in a
// loop that ends at AtEof: LF or CR LF ends a line, a CR that ends a 255-byte
// piece or a kilobyte block is dropped, the rest of an overlong line is skipped,
// the last line comes also without its line end, and a Ctrl-Z as the very last
// byte is no text. The view is valid during the call only.
void ForEachReadLine(std::string_view bytes, std::size_t maxLength,
                     const std::function<void(std::string_view)>& line);

} // namespace quintrel
