#pragma once
// The program-wide values of one run: where the program lies, the names of its
// small files beside it, the start directories, the base-data link, the hand-over
// file, and the two objects the start-up owns (system parameters, print manager).
// The desktop main window and the command-line tool each own one ProgramValues.
#include <cstdint>
#include <memory>
#include <string>

#include "app/system_params.h"
#include "chart/qc_settings.h"
#include "print/print_manager.h"

namespace quintrel {

struct FilterDef;

// Longest base name and longest name of a file beside the program.
inline constexpr std::size_t kBaseNameMax = 20;

struct ProgramValues {
  std::string ProgName = "Quintrel";
  std::string BaseName;      // base name of the program's own files
  std::string ProgDir;       // directory of the program, no trailing separator but at a root
  std::string HelpFile;
  std::string PathFile;      // BaseName + ".pth", cut to 20
  std::string LinkFile;      // BaseName + ".fil", cut to 20
  std::string FilterDirFile; // LinkFile with extension flt
  std::string ChartDirFile;  // LinkFile with extension pch
  std::string DataDir;       // preset start directory for export files
  std::string ExportDir;     // where the next export-file dialog starts
  std::string FilterDirPreset, FilterDir;
  std::string ChartDirPreset, ChartDir;
  std::string BaseDataLink;  // base-data path as read from LinkFile (empty if that file is gone)
  std::string BaseDataFile;  // connected orvbasis.dat, or empty
  std::string CopyFile;
  std::string TempFile;      // hand-over file of the transfer
  int16_t ScreenWidth = 0;
  int16_t ScreenHeight = 0;
  int32_t HelpContext = 0;
  bool EntryEditing = false;
  std::string UserName;      // " " + the logged-on user's name
  int16_t UserRights = 0;    // 0 full rights
  std::unique_ptr<TSysP> SysParams;
  std::unique_ptr<TPrnManager> PrnManager;
  // Which QC rule set judges which chart (BaseName + ".qcr" beside the program).
  QcSettings QcChoices;
};

// How the start-up finds the program; the defaults ask the platform.
struct StartOptions {
  std::string programFile;   // full path of the program file; empty: the running program
  int16_t screenWidth = 0;   // 0: no screen known (a fallback of 1024 x 768 is used)
  int16_t screenHeight = 0;
  bool setCurrentDir = true; // make the program directory the process's current directory
};

// The start-up: program directory, base name (name, cut to 20, or the program
// file's name when empty), the names of the files beside the program, the export
// start directory, the base-data link, system parameters and print manager.
// False after an error message when the program directory cannot be entered.
bool StartProgram(ProgramValues& pv, const std::string& name, const StartOptions& options = {});

// Reads DataDir and the base-data link from their files beside the program.
void ReadPresetFiles(ProgramValues& pv);

// The start-up as the main window's creation runs it: StartProgram, then the
// connected base data (only a file named orvbasis.dat counts) and the filter and
// chart start directories from their files.
bool StartMainValues(ProgramValues& pv, const std::string& name, const StartOptions& options = {});

// The values set at the main window's first paint: the hand-over file, created
// empty under a name no other run uses in the program directory, the filter and chart start directories falling
// back to DataDir, ExportDir = DataDir, help context 1000.
void SetUpFirstPaintValues(ProgramValues& pv);

// True when path names a file called orvbasis.dat (the name compared without case).
bool IsBaseDataName(const std::string& path);

// Writes DataDir into the ".pth" file beside the program.
void SaveDataDir(const ProgramValues& pv);
// Writes the base-data path into the ".fil" file beside the program.
void SaveBaseDataLink(const ProgramValues& pv, const std::string& path);

// "Beenden?" at the centre; true only for Yes.
bool ConfirmQuit();

// Offers to print a non-empty print buffer, then frees the print manager and the
// system parameters. Safe to call twice.
void StopProgram(ProgramValues& pv);

// The end of the program, however it comes (closing, a failed change of user, the
// end of the batch tool): releases the open filter's lock, StopProgram, and deletes
// the hand-over file.
void EndProgram(ProgramValues& pv, const FilterDef& filter);

// Deletes the hand-over file and this run's record of its locks and files (part
// of EndProgram; also where a failed log-on ends the program).
void EndRunFiles(ProgramValues& pv);

// The main window's caption: ProgName, or ProgName + "  - " + file name.
std::string SetWindowCaption(const ProgramValues& pv, const std::string& fileName);

} // namespace quintrel
