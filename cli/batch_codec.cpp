#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "batch_commands.h"
#include "batch_console.h"
#include "core/cp1252.h"
#include "core/file_unit.h"
#include "core/line_codec.h"

namespace quintrel::batch {

namespace {

// Splits at LF, CR LF or a lone CR; a last line without end counts, a final line
// end gives no empty line.
std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string line;
  bool open = false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      lines.push_back(line);
      line.clear();
      open = false;
    } else {
      line += c;
      open = true;
    }
  }
  if (open) lines.push_back(line);
  return lines;
}

bool ReadWhole(const std::string& utf8Name, std::string& bytes) {
  std::ifstream in(utf8Name, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

} // namespace

int DecodeCommand(const std::string& file) {
  ConsoleMessages messages(false);
  std::string bytes;
  if (!ReadWhole(file, bytes)) {
    ErrorMsg(Ansi(file) + " :\r\n\r\n" + Ansi("Datei kann nicht geöffnet werden!"));
    return kExitRefused;
  }
  // A Ctrl-Z as the last byte is an old end-of-file mark, not a character.
  if (!bytes.empty() && bytes.back() == '\x1a') bytes.pop_back();
  const std::vector<std::string> lines = SplitLines(bytes);
  for (std::size_t n = 0; n < lines.size(); ++n)
    Print(stdout, Utf8(CodeLine(lines[n], static_cast<int16_t>(n))) + "\n");
  return kExitOK;
}

int EncodeCommand(const std::string& plainFile, const std::string& outFile) {
  ConsoleMessages messages(false);
  std::string bytes;
  if (!ReadWhole(plainFile, bytes)) {
    ErrorMsg(Ansi(plainFile) + " :\r\n\r\n" + Ansi("Datei kann nicht geöffnet werden!"));
    return kExitRefused;
  }
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
  std::vector<std::string> lines = SplitLines(bytes);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string ansi = Ansi(lines[n]);
    if (ansi.size() > 255) {
      ErrorMsg(Ansi("Zeile ") + std::to_string(n + 1) + Ansi(" ist länger als 255 Zeichen:\r") + Ansi(plainFile));
      return kExitRefused;
    }
    lines[n] = CodeLine(ansi, static_cast<int16_t>(n));
  }
  return ReplaceFileWhole(Ansi(outFile), lines) ? kExitOK : kExitRefused;
}

} // namespace quintrel::batch
