/*
 * Reads a file whole, and rebuilds the lines that do not end within their first piece piece by
 * piece as the buffered reader assembles them, so ForEachReadLine delivers what ReadLn would.
 */
#include "core/text_lines.h"

#include <cstring>

#include "core/file_objects.h"
#include "platform/platform.h"

namespace quintrel {

namespace {

// The reader's buffer.
constexpr std::size_t kBlock = sizeof(TTxtRFile::Buf);

} // namespace

// A failure reported at close also empties bytes, so a read cut short is never returned as the
// file.
bool ReadWholeFile(const std::string& name, int share, std::string& bytes) {
  bytes.clear();
  TGFile file;
  file.Name = name;
  file.Mode = static_cast<int16_t>(share + platform::kAccessRead);
  file.OpenFile();
  if (file.Failed) return false;
  bytes = file.ReadToEnd();
  file.Close();
  if (file.Failed) {
    bytes.clear();
    return false;
  }
  return true;
}

namespace detail {

std::size_t ReadBlockSize() { return kBlock; }

void AssembleReadLine(std::string_view bytes, std::size_t& pos, std::size_t maxLength, std::string& assembled) {
  const std::size_t end = bytes.size();
  const char* data = bytes.data();
  // Piece by piece, as the reader does: each piece ends at 255 bytes or at the
  // end of the block.
  assembled.clear();
  for (;;) {
    const std::size_t stop = std::min(end, (pos / kBlock + 1) * kBlock);
    const std::size_t count = std::min(detail::kReadPiece, stop - pos);
    const char* piece = data + pos;
    const void* at = std::memchr(piece, '\n', count);
    std::size_t take = at != nullptr ? static_cast<std::size_t>(static_cast<const char*>(at) - piece) : count;
    pos += at != nullptr ? take + 1 : count;
    // A CR is dropped at the end of any piece, with or without a line feed, as the reader drops
    // one that ends a piece or block.
    if (take > 0 && piece[take - 1] == '\r') --take;
    if (assembled.size() < maxLength) assembled.append(piece, std::min(take, maxLength - assembled.size()));
    if (at != nullptr || pos >= end) break;
  }
}

} // namespace detail

} // namespace quintrel
