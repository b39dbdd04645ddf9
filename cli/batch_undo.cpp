// quintrel-batch undo: the last transfer of the journal undone, as the main window's
// "Letzte Übernahme rückgängig machen" does it.
#include <cstdio>
#include <string>

#include "app/transfer_journal.h"
#include "app/undo_transfer.h"
#include "batch_commands.h"
#include "batch_console.h"
#include "core/cp1252.h"
#include "core/messages.h"
#include "core/paths.h"
#include "platform/platform.h"

namespace quintrel::batch {

namespace {

void PrintLines(const std::vector<std::string>& lines) {
  for (const std::string& l : lines) Print(stdout, TerminalText(l) + "\n");
}

} // namespace

int UndoCommand(const std::string& homeDir, bool answerYes, const std::string& reason) {
  ConsoleMessages messages(answerYes);
  std::string progDir = ExtractDir(platform::ProgramPath());
  if (!homeDir.empty()) {
    progDir = PathCase(JoinPath(platform::CurrentDir(), Ansi(homeDir)));
    if (!DirExists(progDir)) {
      ErrorMsg(Ansi("Programmverzeichnis ") + progDir + Ansi(" ist nicht vorhanden!"));
      return kExitUsage;
    }
  }
  const UndoPlan plan = PlanUndo(progDir);
  if (plan.state != UndoState::Ready) {
    std::string text = UndoRefusal(plan);
    // Where it looked, so that a run recorded elsewhere is not taken for none.
    if (plan.state == UndoState::NoRun)
      text += Ansi("\r\rGesucht im Journal ") + JournalDir(progDir) +
              (homeDir.empty() ? Ansi(" (Programmverzeichnis: das Verzeichnis von quintrel-batch; ein anderes mit "
                                      "--home VERZEICHNIS angeben).")
                               : std::string("."));
    (plan.state == UndoState::Damaged ? ErrorMsg : InfoMsg)(text);
    return kExitRefused;
  }
  PrintLines(UndoPlanLines(plan));
  if (Confirm(UndoQuestion(plan)) != mrYes) return kExitRefused;
  const std::string host = platform::HostName();
  PrintLines(RunUndo(plan, "quintrel-batch" + (host.empty() ? "" : " " + host), Ansi(reason)));
  return kExitOK;
}

} // namespace quintrel::batch
