/*
 * Lets the user pick each of the three start directories in the directory dialog. The result is
 * stored both in the program values and in a one-line file beside the program. ChoosePreset
 * refuses while an entry is being edited and strips trailing separators. Each command then sets
 * its working directory and its preset to the same value before writing the file.
 */
#include "app/path_presets.h"

#include "core/cp1252.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/text_util.h"
#include "dialogs/dir_chooser.h"

namespace quintrel {

namespace {

// Asks for the directory; empty when refused or cancelled.
std::string ChoosePreset(const ProgramValues& pv, const char* captionUtf8, const std::string& preset) {
  if (pv.EntryEditing) {
    Beep();
    return std::string();
  }
  const std::string chosen = ChooseDir(Ansi(captionUtf8), preset, kPresetHelpContext, 0);
  if (chosen.empty()) return chosen;
  // Trailing separators are removed, e.g. "C:\daten\" becomes "C:\daten".
  const std::string dir = StripChar(chosen, kPathSep, kTrimEnd);
  // The root of a tree without drive letters would otherwise become empty.
  return dir.empty() ? std::string(1, kPathSep) : dir;
}

} // namespace

bool SetExportDirCommand(ProgramValues& pv) {
  const std::string dir = ChoosePreset(pv, "Startverzeichnis Exportdateien auswählen", pv.DataDir);
  if (dir.empty()) return false;
  pv.DataDir = dir;
  pv.ExportDir = pv.DataDir;
  // Unlike the other two commands, the export preset is written through SaveDataDir into the
  // ".pth" file.
  SaveDataDir(pv);
  return true;
}

bool SetFilterDirCommand(ProgramValues& pv) {
  const std::string dir = ChoosePreset(pv, "Startverzeichnis für Filter auswählen", pv.FilterDirPreset);
  if (dir.empty()) return false;
  pv.FilterDir = dir;
  pv.FilterDirPreset = pv.FilterDir;
  WriteLineFile(JoinPath(pv.ProgDir, pv.FilterDirFile), pv.FilterDirPreset);
  return true;
}

bool SetChartDirCommand(ProgramValues& pv) {
  const std::string dir = ChoosePreset(pv, "Startverzeichnis Kontrollkarten auswählen", pv.ChartDirPreset);
  if (dir.empty()) return false;
  pv.ChartDir = dir;
  pv.ChartDirPreset = pv.ChartDir;
  WriteLineFile(JoinPath(pv.ProgDir, pv.ChartDirFile), pv.ChartDirPreset);
  return true;
}

} // namespace quintrel
