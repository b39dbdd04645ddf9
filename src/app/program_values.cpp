/*
 * Sets up and tears down the program-wide values of one run. StartProgram finds the program
 * directory, derives the names of the small files beside the program, reads the export directory
 * and base-data link, and creates the system parameters and print manager. StartMainValues adds
 * the filter and chart directories, and SetUpFirstPaintValues adds the hand-over file and the
 * remaining fallbacks. The file names must be set before ReadPresetFiles reads them. At the end,
 * StopProgram frees the owned objects and EndRunFiles removes the hand-over file and closes the
 * run record.
 */
#include "app/program_values.h"

#include "core/cp1252.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/run_record.h"
#include "core/text_util.h"
#include "filter/filter_def.h"
#include "platform/platform.h"

namespace quintrel {

namespace {

// Keeps at most max characters: a 22-character name with max 20 keeps its first 20.
std::string Cut(const std::string& text, std::size_t max) {
  return text.size() > max ? text.substr(0, max) : text;
}

// The directory part of a program path: no trailing separator unless it is a root.
std::string ProgramDirOf(const std::string& programFile) {
  std::string dir = ExtractDir(programFile);
  // A program path without a directory part falls back to the current directory.
  if (dir.empty()) dir = platform::CurrentDir();
  return PathCase(dir);
}

} // namespace

bool IsBaseDataName(const std::string& path) {
  return LowerText(ExtractName(path)) == "orvbasis.dat";
}

void ReadPresetFiles(ProgramValues& pv) {
  pv.DataDir = ReadFirstLine(JoinPath(pv.ProgDir, pv.PathFile));
  pv.BaseDataLink = ReadFirstLine(JoinPath(pv.ProgDir, pv.LinkFile));
  // A link to a file that no longer exists is dropped, so the link is empty rather than stale.
  if (!pv.BaseDataLink.empty() && !FileExists(pv.BaseDataLink)) pv.BaseDataLink.clear();
}

bool StartProgram(ProgramValues& pv, const std::string& name, const StartOptions& options) {
  pv.EntryEditing = false;
  pv.HelpContext = 0;
  // A zero or negative size means no screen is known.
  pv.ScreenWidth = options.screenWidth > 0 ? options.screenWidth : 1024;
  pv.ScreenHeight = options.screenHeight > 0 ? options.screenHeight : 768;

  const std::string programFile = options.programFile.empty() ? platform::ProgramPath() : options.programFile;
  std::string fileName = TrimText(ChangeExt(PathCase(ExtractName(programFile)), ""), kTrimBoth);
  pv.ProgDir = ProgramDirOf(programFile);
  if (options.setCurrentDir && !platform::SetCurrentDir(pv.ProgDir)) {
    ErrorMsg(Ansi("Programmverzeichnis") + "\r" + pv.ProgDir + "\r" + Ansi("kann nicht geöffnet werden!"));
    return false;
  }
  // Before anything else is made: what killed runs of this installation left.
  StartRunRecord(pv.ProgDir);
  pv.BaseName = Cut(name.empty() ? fileName : name, kBaseNameMax);
  pv.HelpFile = JoinPath(pv.ProgDir, pv.BaseName + ".chm");
  // The cut comes after the extension is appended, so a base name of 17 or more characters loses
  // part or all of ".pth". A 16-character name keeps the extension exactly.
  pv.PathFile = Cut(pv.BaseName + ".pth", kBaseNameMax);
  pv.LinkFile = Cut(pv.BaseName + ".fil", kBaseNameMax);
  // Derived from LinkFile, so these names share any cut it got.
  pv.FilterDirFile = ChangeExt(pv.LinkFile, "flt");
  pv.ChartDirFile = ChangeExt(pv.LinkFile, "pch");

  ReadPresetFiles(pv);
  // Without a preset, "data" under the program directory is tried. If that directory is missing,
  // the program directory itself is used.
  if (pv.DataDir.empty()) pv.DataDir = JoinPath(pv.ProgDir, "data");
  if (!DirExists(pv.DataDir)) pv.DataDir = pv.ProgDir;
  pv.BaseDataLink = PathCase(pv.BaseDataLink);
  pv.DataDir = PathCase(pv.DataDir);

  pv.SysParams = std::make_unique<TSysP>();
  pv.SysParams->LoadSysParams(JoinPath(pv.ProgDir, pv.BaseName + ".sys"));
  pv.SysParams->PublishColours();
  pv.QcChoices = QcSettings(QcSettingsFileName(pv.ProgDir, pv.BaseName));
  pv.QcChoices.Load();

  const std::string copyDir = JoinPath(pv.ProgDir, "copy");
  const std::string copyBase = DirExists(copyDir) ? copyDir : pv.ProgDir;
  // Uses a "copy" subdirectory when one exists. The name is the first four characters of the base
  // name plus "copy"; a shorter base name is used whole.
  pv.CopyFile = JoinPath(copyBase, PathCase(pv.BaseName.substr(0, 4) + "copy"));

  pv.PrnManager = std::make_unique<TPrnManager>();
  pv.PrnManager->Init();
  PrintSettings settings;
  // Print settings are filled from the system parameters, so LoadSysParams must already have run.
  // Only baseName is set on top of them.
  pv.SysParams->FillPrintSettings(settings);
  settings.baseName = pv.BaseName;
  pv.PrnManager->SetSettings(settings);
  pv.PrnManager->SetCopyFile(pv.CopyFile);
  return true;
}

bool StartMainValues(ProgramValues& pv, const std::string& name, const StartOptions& options) {
  if (!StartProgram(pv, name, options)) return false;
  pv.EntryEditing = false;
  // Only a link to a file named orvbasis.dat becomes the connected base data.
  pv.BaseDataFile = IsBaseDataName(pv.BaseDataLink) ? pv.BaseDataLink : std::string();
  pv.FilterDirPreset = pv.FilterDir = ReadFirstLine(JoinPath(pv.ProgDir, pv.FilterDirFile));
  pv.ChartDirPreset = pv.ChartDir = ReadFirstLine(JoinPath(pv.ProgDir, pv.ChartDirFile));
  pv.ProgName = "Quintrel";
  return true;
}

void SetUpFirstPaintValues(ProgramValues& pv) {
  // Taken by creating it: runs started in the same millisecond from one shared
  // program directory may draw the same name.
  pv.TempFile = CreateUniqueFile(pv.ProgDir, "", ".tfl");
  // If no file could be created, a generated name is used without creating the file.
  if (pv.TempFile.empty()) pv.TempFile = JoinPath(pv.ProgDir, UniqueName() + ".tfl");
  // The fallback sets both the working directory and its preset.
  if (pv.FilterDir.empty()) pv.FilterDir = pv.FilterDirPreset = pv.DataDir;
  if (pv.ChartDir.empty()) pv.ChartDir = pv.ChartDirPreset = pv.DataDir;
  pv.ExportDir = pv.DataDir;
  pv.HelpContext = 1000;
}

void SaveDataDir(const ProgramValues& pv) { WriteLineFile(JoinPath(pv.ProgDir, pv.PathFile), pv.DataDir); }

void SaveBaseDataLink(const ProgramValues& pv, const std::string& path) {
  WriteLineFile(JoinPath(pv.ProgDir, pv.LinkFile), path);
}

bool ConfirmQuit() {
  DlgPos = 0;
  // Only an explicit Yes ends the program; closing the question keeps it running.
  return Confirm(Ansi("Beenden?")) == mrYes;
}

void StopProgram(ProgramValues& pv) {
  // Each object is reset after use, so a second call finds both null and does nothing.
  if (pv.PrnManager) {
    OfferPrintBufferAtExit(*pv.PrnManager);
    pv.PrnManager.reset();
  }
  if (pv.SysParams) {
    pv.SysParams->FreeSysParams();
    pv.SysParams.reset();
  }
}

void EndProgram(ProgramValues& pv, const FilterDef& filter) {
  ReleaseFilterLock(filter);
  StopProgram(pv);
  EndRunFiles(pv);
}

void EndRunFiles(ProgramValues& pv) {
  if (!pv.TempFile.empty()) {
    RemoveFile(pv.TempFile);
    RecordTempGone(pv.TempFile);
  }
  EndRunRecord();
}

std::string SetWindowCaption(const ProgramValues& pv, const std::string& fileName) {
  // An empty file name gives the bare program name; otherwise the joined text passes through
  // ShortText.
  return fileName.empty() ? pv.ProgName : ShortText(pv.ProgName + "  - " + fileName);
}

} // namespace quintrel
