#pragma once
// Every operating-system call of the program goes through here. File names are
// Windows-1252 texts like every text in the program; the layer converts them to the
// OS's own encoding. Result codes are the OS error numbers, 0 = success.
// (Names avoid the Windows API's macro names such as CreateFile.)
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quintrel::platform {

// An open file; kNoFile when none.
using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;

// Open modes: access in the low two bits plus the share flag.
inline constexpr int kAccessRead = 0;
inline constexpr int kAccessWrite = 1;
inline constexpr int kAccessReadWrite = 2;
inline constexpr int kAccessAppend = 3;     // writes go to the end of the file
inline constexpr int kShareDenyNone = 0;   // others may read and write
inline constexpr int kShareExclusive = 16; // nobody else may open the file

// Path rules of this platform.
#ifdef _WIN32
inline constexpr char kPathSep = '\\';
inline constexpr bool kCaseInsensitiveNames = true;
#else
inline constexpr char kPathSep = '/';
inline constexpr bool kCaseInsensitiveNames = false;
#endif

struct LocalTime {
  int year = 0;   // four digits
  int month = 0;  // 1..12
  int day = 0;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;

  bool operator==(const LocalTime&) const = default;
};

struct DirEntry {
  std::string name;      // Windows-1252, without directory
  bool isDir = false;
  std::int64_t size = 0; // bytes, 0 for directories
};

// --- files -------------------------------------------------------------------
// Opens an existing file (never creates). mode = access | share flag. A file held
// exclusively by another process (or held shared when exclusive is asked) is refused.
int FileOpen(const std::string& name, int mode, FileHandle& handle);
// Creates the file empty for writing, shared. An existing file is deleted first
// (so other names linked to it keep their content); one another process holds
// exclusively is refused.
int FileCreate(const std::string& name, FileHandle& handle);
// Creates the file only if it does not exist yet (atomic); EEXIST-like code otherwise.
int FileCreateNew(const std::string& name, FileHandle& handle);
// The error code FileCreateNew returns when the file exists already.
int ExistsErrorCode();
// Reads up to count bytes; done = bytes read (0 at the end of the file).
int FileRead(FileHandle handle, void* buffer, std::size_t count, std::size_t& done);
// Writes count bytes (all of them, or fails); done = bytes written.
int FileWrite(FileHandle handle, const void* buffer, std::size_t count, std::size_t& done);
// Forces written data to the disk, with what is needed to read it back (its size);
// the file's times may follow later.
int FileSync(FileHandle handle);
// FileSync in three steps, for a sync that runs on another thread beside other
// writes: FileSyncStart counts it as an operation (nonzero: it fails, as FileSync
// would) and gives its number; FileSyncData syncs, on any thread; FileSyncDone,
// after a good sync, ends that operation.
int FileSyncStart(int& operation);
int FileSyncData(FileHandle handle);
void FileSyncDone(int operation);
// Reserves room on the disk for the file up to size bytes without changing its size:
// what is appended later lies in one stretch, which takes less time to free. Only a
// hint, where the system has one; nothing is promised, no error told.
void FileReserve(FileHandle handle, std::int64_t size);
int FileClose(FileHandle handle);

bool FileExists(const std::string& name);  // exists and is no directory
bool DirExists(const std::string& name);
bool FileDelete(const std::string& name);
// Renames; an existing target is replaced in one step.
bool FileRename(const std::string& from, const std::string& to);
// A second name for an existing file; false where the file system has no links
// or the new name exists.
bool FileLink(const std::string& existing, const std::string& newName);
// Copies the content to a new or truncated file and syncs it.
bool FileCopy(const std::string& from, const std::string& to);
// Makes a completed rename in the directory durable.
void DirSync(const std::string& dir);
std::int64_t FileSize(const std::string& name); // -1 when missing
// Size and last-modification time (local time) of an existing file in one look;
// false when it is missing, a directory, or cannot be looked at.
bool FileSizeAndModified(const std::string& name, std::int64_t& size, LocalTime& time);
// Size of an open file; -1 when it cannot be told.
std::int64_t OpenFileSize(FileHandle handle);
// Which file a name stands for (links followed): two names with equal ids are one
// file. False when the file cannot be looked at.
struct FileId {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  bool operator==(const FileId&) const = default;
};
bool FileIdentity(const std::string& name, FileId& id);
// Last-modification time in local time; false when it cannot be read.
bool FileModified(const std::string& name, LocalTime& time);
// Sets the last-modification time (local time); for tests and tools.
bool SetFileModified(const std::string& name, const LocalTime& time);
// Entries of a directory without "." and ".."; false when it cannot be read.
bool ListDir(const std::string& dir, std::vector<DirEntry>& entries);
std::string CurrentDir();
bool SetCurrentDir(const std::string& dir);
// Full path of the running program file.
std::string ProgramPath();
// A directory for temporary files of tests and tools.
std::string TempDir();
std::uint32_t ProcessId();

// --- links, permissions, directories, processes -------------------------------
// The file a name finally stands for: symbolic links are followed (a relative
// target is taken against the link's directory); the name itself when it is no
// link or cannot be resolved.
std::string LinkTarget(const std::string& name);
// Permission bits (POSIX: mode & 07777; Windows: 0444 for a read-only file, else
// 0666); false when the file cannot be looked at.
bool FilePermissions(const std::string& name, std::uint32_t& mode);
bool SetFilePermissions(const std::string& name, std::uint32_t mode);
// This process may write the existing file (an access check, nothing is opened).
bool FileWritable(const std::string& name);
// Creates one directory level; true when the directory exists afterwards.
bool DirCreate(const std::string& dir);
// Removes an empty directory.
bool DirDelete(const std::string& dir);
// Hides a file or directory from ordinary listings (POSIX: a leading dot does that
// already, nothing to do; Windows: the hidden attribute).
bool SetHidden(const std::string& name);
// Runs program (a name as this program keeps names) with the arguments (as a
// command line gives them, UTF-8) on this process's standard streams and waits
// for it: its exit status, or -1 when it could not be started or did not end by
// itself.
int RunProgram(const std::string& program, const std::vector<std::string>& args);
// A process with this id runs on this machine.
bool ProcessAlive(std::uint32_t pid);
// When the process started, in an OS-specific unit (0 = unknown or gone): with the
// id it tells a process from a later one that was given the same id.
std::uint64_t ProcessStartTime(std::uint32_t pid);
// This machine's network name (Windows-1252); "" when unknown.
std::string HostName();
// The name the user logged on to this machine with (Windows-1252); "" when unknown.
std::string LoginName();
// Sleeps (does not busy-wait).
void SleepMs(int ms);

// --- console (the command-line tool) ------------------------------------------
// The program's arguments in UTF-8, without the program name (Windows: as typed,
// read as UTF-16, not in the ANSI code page).
std::vector<std::string> CommandLineArguments(int argc, char** argv);
// Standard output and error take UTF-8 bytes unchanged (Windows: binary mode, and
// a console switched to UTF-8 until the program ends).
void UseUtf8Console();
// Reads one line (UTF-8, without its end) from standard input without echo, after
// writing prompt to standard error, when standard input is a console that can
// hide what is typed; false, with nothing read, otherwise.
bool ReadHiddenConsoleLine(const std::string& prompt, std::string& line);

// --- unattended runs ---------------------------------------------------------
// Runs program (a name as this program keeps names) with args (UTF-8), input on its standard input and
// env ("NAME=value", UTF-8) added to its environment; its output goes to this
// process's standard error. Waits at most timeoutMs: its exit status, or -1 when it
// could not be started or had to be ended at the timeout.
int RunProgramWithInput(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                        const std::vector<std::string>& env, int timeoutMs);
// The interpreter that runs one command line, with its arguments before the line
// (POSIX: /bin/sh -c; Windows: cmd.exe /c).
std::vector<std::string> ShellCommand(const std::string& commandLine);
// Whether nobody but the file's owner may read or change it (POSIX: no group or
// other bits; Windows: no entry of its access list grants anything to another
// account than the owner, SYSTEM and the administrators). False when it cannot
// be told.
bool FileOwnerOnly(const std::string& name, bool& ownerOnly);
// Encrypts or decrypts for the current user of this machine (Windows: DPAPI);
// false where the system offers no such protection or it fails.
bool ProtectForUser(const std::string& plain, std::string& blob);
bool UnprotectForUser(const std::string& blob, std::string& plain);
// The login name of the current user (UTF-8); "" when unknown.
std::string CurrentUserName();
// Standard input is a terminal (a console).
bool StdinIsTerminal();

// --- time and sound ----------------------------------------------------------
std::uint32_t TickCount(); // milliseconds, wraps around
LocalTime Now();
void WarningSound();

// --- fault injection (tests only; off unless asked for) ----------------------
// Counts mutating file operations (create, write, sync, rename, delete, link,
// set time). With failAt = N the N-th one fails (fail mode) or the process kills
// itself right after the N-th one has been done (kill mode). The environment
// variables QUINTREL_FAULT_AFTER=N and QUINTREL_FAULT_MODE=fail|kill set it at start.
enum class FaultMode { Fail, Kill };
void SetFault(int failAt, FaultMode mode);
void ClearFault();
int MutatingOpCount(); // operations counted since the last SetFault/ClearFault
// Called with the directory at every DirSync, on the thread that syncs; none when
// empty. For tests that follow when directories are synced.
void SetDirSyncObserver(std::function<void(const std::string&)> observer);


// --- recording of file changes (tests only; off unless asked for) -------------
// Appends every change to files and directories, in the order they end, to file:
// creations (new, empty), openings, writes (offset and bytes), syncs of files
// and directories, renames, links, deletions, made and removed directories.
// QUINTREL_RECORD_CHANGES=file sets it at start. tests/support reads the file.
bool StartChangeRecording(const std::string& file);
void StopChangeRecording();

} // namespace quintrel::platform
