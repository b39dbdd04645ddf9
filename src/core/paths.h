#pragma once
// File names (joining, cutting, comparing, shortening) and the small helpers
// that ask about or write a file by its name.
#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace quintrel {

// Separator of this platform ("/" here) and case rules: names are compared and
// lower-cased only where the platform ignores case.
inline constexpr char kPathSep = platform::kPathSep;

// Cuts the name before its last "." of the file-name part and appends "." + ext
// unless ext is empty (ext: up to 20 characters, without the point).
std::string ChangeExt(const std::string& name, const std::string& ext);
// dir + separator (if needed) + name, unless dir is empty or name is absolute.
std::string JoinPath(const std::string& dir, const std::string& name);
bool DirOK(const std::string& dir);  // empty or existing
// The directory without trailing separators (the root keeps its one) if it
// exists, else "".
std::string ValidDir(const std::string& path);
// Directory part without trailing separator ("" when none; a root, also a drive
// root such as C:\, keeps its one) and name part.
std::string ExtractDir(const std::string& path);
std::string ExtractName(const std::string& path);
// Lower case only on case-insensitive platforms; unchanged here.
std::string PathCase(const std::string& path);
// Equal paths by the platform's rules.
bool SamePath(const std::string& a, const std::string& b);

bool FileExists(const std::string& name);
bool DirExists(const std::string& name);
bool CreateEmptyFile(const std::string& name);
bool RemoveFile(const std::string& name);
bool CanCreateFile(const std::string& name);
// Last-modification time packed as a DOS date-time (bits: year-1980 <<25,
// month <<21, day <<16, hour <<11, minute <<5, second/2), 0 when unreadable.
int32_t FileAgeOrZero(const std::string& name);
// Unpacks FileAgeOrZero's value.
platform::LocalTime FileAgeToTime(int32_t age);
// 8 characters: a random letter, a random digit or letter, then the
// milliseconds since midnight as six base-22 digits.
std::string UniqueName();
// Shortens a path for print-outs by putting "..." for middle directories.
std::string AbbrevPath(const std::string& path, int width);
// First line of a small file ("" if it cannot be opened).
std::string ReadFirstLine(const std::string& name);
// Replaces the file by one line (text + CR LF); silent.
void WriteLineFile(const std::string& name, const std::string& text);

// The name of a file kept beside name: at the first "." of the file-name part,
// "." + mark and the next two characters ("x.abc" -> "x." + mark + "ab"; "x" ->
// "x." + mark), so files in one directory never share it.
std::string MarkedName(const std::string& name, const std::string& mark);

} // namespace quintrel
