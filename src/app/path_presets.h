#pragma once
// The three start-directory presets of the "&Datei" menu: export files, filters and
// control charts. Each is chosen in the directory dialog and kept in its one-line
// file beside the program.
#include "app/program_values.h"

namespace quintrel {

// Help context of the directory dialog of the presets.
inline constexpr int32_t kPresetHelpContext = 4000;

// "Start&verzeichnis Exportdateien": DataDir and ExportDir, file ".pth".
// Each command returns true when a new directory was stored; while an entry is
// being edited it is refused with a beep.
bool SetExportDirCommand(ProgramValues& pv);
// "Startver&zeichnis Filter": FilterDir and FilterDirPreset, flt file.
bool SetFilterDirCommand(ProgramValues& pv);
// "Startverzeichnis &Kontrollkarten": ChartDir and ChartDirPreset, pch file.
bool SetChartDirCommand(ProgramValues& pv);

} // namespace quintrel
