#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "batch_commands.h"
#include "batch_console.h"
#include "core/cp1252.h"
#include "core/file_unit.h"
#include "core/line_codec.h"
#include "filter/filter_def.h"

namespace quintrel::batch {

namespace {

// A byte-order mark some editors put in front of a UTF-8 text file.
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

} // namespace

int DecodeCommand(const std::string& file) {
  ConsoleMessages messages(false);
  std::vector<std::string> lines;
  if (!ReadFilterLines(Ansi(file), lines)) return kExitRefused;
  for (std::size_t n = 0; n < lines.size(); ++n)
    Print(stdout, Utf8(CodeLine(lines[n], static_cast<int16_t>(n))) + "\n");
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
