#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "batch_commands.h"
#include "batch_console.h"
#include "core/cp1252.h"
#include "core/file_objects.h"
#include "core/line_codec.h"
#include "filter/filter_def.h"

namespace quintrel::batch {

namespace {

// A byte-order mark some editors put in front of a UTF-8 text file.
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Decoded charts and base data are text with at least one section line ("[DATA]",
// "[PERSONEN]"); any other file decodes to control characters and no section.
bool LooksDecoded(const std::vector<std::string>& lines) {
  bool section = false;
  for (const std::string& l : lines) {
    for (unsigned char c : l)
      if (c < 0x20 && c != '\t') return false;
    if (l.size() > 2 && l.front() == '[' && l.back() == ']') section = true;
  }
  return section;
}

} // namespace

int DecodeCommand(const std::string& file) {
  ConsoleMessages messages(false);
  std::vector<std::string> lines;
  if (!ReadFilterLines(Ansi(file), lines)) return kExitRefused;
  for (std::size_t n = 0; n < lines.size(); ++n) lines[n] = CodeLine(lines[n], static_cast<int16_t>(n));
  if (!LooksDecoded(lines)) {
    ErrorMsg(Ansi(file) + Ansi(" :\r\rDatei ist keine verschlüsselte Kontrollkarte oder Basisdatei!"));
    return kExitRefused;
  }
  for (const std::string& line : lines) Print(stdout, Utf8(line) + "\n");
  return kExitOK;
}

int EncodeCommand(const std::string& plainFile, const std::string& outFile) {
  ConsoleMessages messages(false);
  std::vector<std::string> lines;
  if (!ReadFilterLines(Ansi(plainFile), lines)) return kExitRefused;
  if (!lines.empty() && lines[0].starts_with(kUtf8Bom)) lines[0].erase(0, kUtf8Bom.size());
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
