#pragma once
// The benchmark's workspace: an export file (one parameter per line, 50 parameters),
// a filter with 50 entries (value column E, condition D:PARnn), and 50 encoded
// mean-value charts, one per entry, each holding 2400 values (four a day over 600
// days before the export starts) and the limits lines of every full period of 15.
// At 30 000 export lines each chart gains about 570 values and ends near 2970
// entries, just under the 3000-entry warning.
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

namespace fs = std::filesystem;

inline constexpr int kEntries = 50;
inline constexpr int kOldValues = 2400;
inline constexpr const char* kPassword = "LABOR";
inline constexpr const char* kUser = "Dr. Anna Berger";

struct Workspace {
  fs::path root, filter, exportFile;
  std::vector<fs::path> charts;
};

// The paths of a workspace in dir (nothing is written).
Workspace WorkspacePaths(const fs::path& dir);

// A complete workspace in dir (created): the files beside the program, the base
// data, the charts, the filter naming them by absolute path, and an export file of
// exportLines lines (header included).
Workspace MakeWorkspace(const fs::path& dir, int exportLines);

// Everything but the charts and the export file, which a timed copy brings.
Workspace MakeSkeleton(const fs::path& dir);

// The shell command of a whole quintrel-batch transfer over ws, its terminal output
// going to logFile.
std::string BatchCommand(const std::string& batchExe, const Workspace& ws, const fs::path& logFile);

// The shell command copying the charts and the export file of `from` into `to`.
std::string CopyCommand(const Workspace& from, const Workspace& to);

// Single-quoted for the shell.
std::string Quoted(const fs::path& p);

void WriteText(const fs::path& file, const std::string& text);
std::string ReadText(const fs::path& file);
std::uintmax_t TreeBytes(const fs::path& dir);

} // namespace bench
