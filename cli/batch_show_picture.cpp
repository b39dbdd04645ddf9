// The chart's picture for "show": drawn by quintrel-batch-pictures beside this
// program, which alone loads Qt. Without it (the Windows tool) the tool says that
// it cannot draw.
#include <cstdio>
#include <string>
#include <vector>

#include "batch_commands.h"
#include "core/cp1252.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/text_util.h"
#include "platform/platform.h"

namespace quintrel::batch {

std::string PicturesProgram() {
  const std::string self = platform::ProgramPath();
  std::string name = "quintrel-batch-pictures";
  const std::size_t dot = self.find_last_of('.');
  const std::size_t slash = self.find_last_of("/\\");
  // The same extension as this program (".exe" on Windows).
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name += self.substr(dot);
  return JoinPath(ExtractDir(self), name);
}

bool WriteChartPictures(int first, int last, const ShowArgs& args, const QcOptions& qc) {
  const std::string program = PicturesProgram();
  if (!platform::FileExists(program)) {
    ErrorMsg(Ansi("Dieses quintrel-batch wurde ohne Qt gebaut und kann keine Bilder schreiben."));
    return false;
  }
  std::vector<std::string> programArgs = {args.chartFile, std::to_string(first), std::to_string(last)};
  if (!args.pdfFile.empty()) programArgs.insert(programArgs.end(), {"--pdf", args.pdfFile});
  if (!args.pngFile.empty()) programArgs.insert(programArgs.end(), {"--png", args.pngFile});
  // The rule set the text named, so the picture shows the same findings.
  programArgs.insert(programArgs.end(), {"--rules", LowerText(QcRuleSetName(qc.ruleSet))});
  if (qc.blankTwoSided) programArgs.insert(programArgs.end(), {"--blank-both", "1"});
  // What was printed comes before what the other program says.
  std::fflush(stdout);
  std::fflush(stderr);
  const int status = platform::RunProgram(program, programArgs);
  if (status == 0) return true;
  // It has said why; only a program that did not run needs a word here.
  if (status < 0) ErrorMsg(Ansi("Das Bild der Kontrollkarte kann nicht geschrieben werden:\r") + program);
  return false;
}

} // namespace quintrel::batch
