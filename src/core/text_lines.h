#pragma once
// A text file read whole and cut into the lines TTxtRFile::ReadLn would deliver,
// for files that are read from start to end at once (section files, the hand-over
// file): one platform read instead of a read per kilobyte and a copy per piece.
#include <algorithm>
#include <cstring>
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
//
// A template, so the call for each line of a file of thousands is no call through
// a function object. The view points into bytes when the line lies there whole,
// else into a string of the loop's own.
template <class Line>
void ForEachReadLine(std::string_view bytes, std::size_t maxLength, Line&& line);

namespace detail {
// The reader's buffer and the longest piece it looks at in one step.
std::size_t ReadBlockSize();
inline constexpr std::size_t kReadPiece = 255;
// The line that starts at pos and does not end within its first piece, piece by
// piece as the reader takes it; pos moves behind it.
void AssembleReadLine(std::string_view bytes, std::size_t& pos, std::size_t maxLength, std::string& assembled);
} // namespace detail

template <class Line>
void ForEachReadLine(std::string_view bytes, std::size_t maxLength, Line&& line) {
  if (!bytes.empty() && bytes.back() == 26) bytes.remove_suffix(1);  // Ctrl-Z
  const std::size_t end = bytes.size();
  const char* data = bytes.data();
  const std::size_t block = detail::ReadBlockSize();
  std::string assembled;
  std::size_t pos = 0;
  while (pos < end) {
    const std::size_t blockEnd = std::min(end, (pos / block + 1) * block);
    // Usual case: the line end lies within the first piece.
    const std::size_t first = std::min(detail::kReadPiece, blockEnd - pos);
    const void* lf = std::memchr(data + pos, '\n', first);
    if (lf != nullptr) {
      std::size_t n = static_cast<std::size_t>(static_cast<const char*>(lf) - (data + pos));
      const std::size_t next = pos + n + 1;
      if (n > 0 && data[pos + n - 1] == '\r') --n;
      line(std::string_view(data + pos, std::min(n, maxLength)));
      pos = next;
      continue;
    }
    detail::AssembleReadLine(bytes, pos, maxLength, assembled);
    line(std::string_view(assembled));
  }
}

} // namespace quintrel
