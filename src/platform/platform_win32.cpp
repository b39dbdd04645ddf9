// Windows implementation of the OS layer, on the wide-character API: every name
// goes Windows-1252 -> UTF-16. The share flags are the native share modes of
// CreateFileW, so other Windows programs on a file server see the same sharing
// as this one. Result codes are GetLastError values.
#ifdef _WIN32

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <shellapi.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include "platform/cp1252.h"
#include "platform/fault_injection.h"
#include "platform/op_recording.h"
#include "platform/platform.h"
#include "platform/win32_text.h"

namespace quintrel::platform {
namespace win32 {

std::wstring WideFromUtf8(const std::string& utf8) {
  if (utf8.empty()) return std::wstring();
  int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

std::string Utf8FromWide(const wchar_t* wide, std::size_t len) {
  if (len == 0) return std::string();
  int n = ::WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(len), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(len), utf8.data(), n, nullptr, nullptr);
  return utf8;
}

// One argument as the C runtime of the started program splits its command line:
// quoted when it holds blanks, backslashes doubled before a quote.
std::wstring QuotedArgument(const std::wstring& arg) {
  // Arguments that are not empty and hold no blank, tab, newline, vertical tab or quote go through
  // unchanged. An empty one still needs the two quotes, so the started program sees it as an
  // argument at all.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  // The loop walks one run of backslashes and then the character after it. For the four characters
  // a\"b the run of one backslash before the quote becomes three, giving "a\\\"b" in all.
  for (std::size_t i = 0;; ++i) {
    std::size_t backslashes = 0;
    while (i < arg.size() && arg[i] == L'\\') {
      ++i;
      ++backslashes;
    }
    if (i == arg.size()) {
      out.append(backslashes * 2, L'\\');
      break;
    }
    if (arg[i] == L'"') {
      out.append(backslashes * 2 + 1, L'\\');
    } else {
      // Backslashes that are not followed by a quote are taken literally by the splitter, so they
      // are kept as they are.
      out.append(backslashes, L'\\');
    }
    out.push_back(arg[i]);
  }
  out.push_back(L'"');
  return out;
}

} // namespace win32

namespace {

using detail::FaultAfter;
using win32::QuotedArgument;
using win32::Utf8FromWide;
using win32::WideFromUtf8;
using detail::FaultAfterOf;
using detail::FaultBefore;

// Paths from this length on get the \\?\ form, which lifts the old limit of 260
// characters (248 for a directory that is created).
constexpr std::size_t kLongPath = 248;

// A brief retry covers a virus scanner or indexer that opens a file for a moment
// just when it is to be renamed.
constexpr int kRenameTries = 10;
// Up to ten tries with a pause of 50 ms after each failed one but the last. That is nine pauses,
// so about 450 ms at most before a rename is given up.
constexpr DWORD kRenamePauseMs = 50;

// Windows-1252 <-> UTF-16, through the program's one code-page table.
std::wstring Wide(const std::string& ansi) { return WideFromUtf8(Utf8(ansi)); }
// Both directions pass through UTF-8, so the code-page table in Utf8 and Ansi is the only place
// the mapping is defined.
std::string Narrow(const std::wstring& wide) { return Ansi(Utf8FromWide(wide.data(), wide.size())); }

// Drops the \\?\ (or \\?\UNC\) prefix from a name the system hands back.
std::wstring WithoutLongPrefix(std::wstring w) {
  if (w.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + w.substr(8);
  if (w.rfind(L"\\\\?\\", 0) == 0) return w.substr(4);
  return w;
}

// The OS form of a name: UTF-16, and for a long name the full path with the
// prefix \\?\ (which takes no "/", "." or ".." parts, so the name is made full
// first).
std::wstring Os(const std::string& name) {
  std::wstring w = Wide(name);
  // Short names are passed on as given, even relative ones, and so are names that already carry
  // the prefix.
  if (w.size() < kLongPath || w.rfind(L"\\\\?\\", 0) == 0) return w;
  // First call with no buffer returns the size needed, counting the terminating zero. The second
  // returns the length without it, so the resize trims the zero. If the first call fails, the
  // plain UTF-16 name is used.
  DWORD n = ::GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
  if (n == 0) return w;
  std::wstring full(n, L'\0');
  n = ::GetFullPathNameW(w.c_str(), n, full.data(), nullptr);
  full.resize(n);
  // A UNC path \\server\share\x becomes \\?\UNC\server\share\x, because the long form of a network
  // name needs the UNC marker.
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

// The HANDLE is stored in a FileHandle and cast back unchanged, so every value from FromHandle can
// go back through Handle.
HANDLE Handle(FileHandle h) { return reinterpret_cast<HANDLE>(h); }
FileHandle FromHandle(HANDLE h) { return reinterpret_cast<FileHandle>(h); }

// Callers treat 0 as success. A failed call that left no error code is therefore reported as
// ERROR_GEN_FAILURE rather than 0.
int LastError() {
  DWORD e = ::GetLastError();
  return e == 0 ? ERROR_GEN_FAILURE : static_cast<int>(e);
}

// INVALID_FILE_ATTRIBUTES means the name could not be queried, for example because it does not
// exist. Each caller tests for it before looking at the bits.
DWORD Attributes(const std::string& name) { return ::GetFileAttributesW(Os(name).c_str()); }

bool FileData(const std::string& name, WIN32_FILE_ATTRIBUTE_DATA& data) {
  return ::GetFileAttributesExW(Os(name).c_str(), GetFileExInfoStandard, &data) != 0;
}

// The two 32-bit halves are joined into one value. For example, high 1 and low 0 give 4294967296
// bytes.
std::int64_t SizeOf(DWORD high, DWORD low) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(high) << 32) | low);
}

// Only the date and time fields are copied; the day of the week in SYSTEMTIME is dropped.
LocalTime FromSystemTime(const SYSTEMTIME& st) {
  LocalTime lt;
  lt.year = st.wYear;
  lt.month = st.wMonth;
  lt.day = st.wDay;
  lt.hour = st.wHour;
  lt.minute = st.wMinute;
  lt.second = st.wSecond;
  lt.millisecond = st.wMilliseconds;
  return lt;
}

// Local time the way localtime does it on the other platforms: by the rules of
// the time zone on that date, not by today's offset.
bool ToLocal(const FILETIME& ft, LocalTime& lt) {
  // A FILETIME holds UTC. It becomes a SYSTEMTIME first, then local time in the active time zone,
  // which is what the null zone argument selects. Either step failing makes the result false and
  // leaves lt untouched.
  SYSTEMTIME utc, local;
  if (!::FileTimeToSystemTime(&ft, &utc) || !::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
    return false;
  lt = FromSystemTime(local);
  return true;
}

// The inverse of ToLocal. Each field is narrowed to WORD, and the result is false when the system
// rejects the date or time, leaving ft unusable.
bool FromLocal(const LocalTime& lt, FILETIME& ft) {
  SYSTEMTIME local {}, utc;
  local.wYear = static_cast<WORD>(lt.year);
  local.wMonth = static_cast<WORD>(lt.month);
  local.wDay = static_cast<WORD>(lt.day);
  local.wHour = static_cast<WORD>(lt.hour);
  local.wMinute = static_cast<WORD>(lt.minute);
  local.wSecond = static_cast<WORD>(lt.second);
  local.wMilliseconds = static_cast<WORD>(lt.millisecond);
  return ::TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc) && ::SystemTimeToFileTime(&utc, &ft);
}

// FILE_SHARE_DELETE in this set lets other handles rename or delete the file while this one is
// open.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

} // namespace

// --- files -------------------------------------------------------------------
int FileOpen(const std::string& name, int mode, FileHandle& handle) {
  // Reset first, so every failure path leaves the caller with kNoFile.
  handle = kNoFile;
  // The low two bits select the access. Higher bits carry flags such as kShareExclusive. Any value
  // other than write, append or read-write opens for reading.
  int access = mode & 3;
  DWORD desired = access == kAccessWrite || access == kAccessAppend ? GENERIC_WRITE
                  : access == kAccessReadWrite                     ? GENERIC_READ | GENERIC_WRITE
                                                                   : GENERIC_READ;
  // Shared: others may read and write (and rename the file away); exclusive:
  // nobody else may open it while it is open.
  DWORD share = (mode & kShareExclusive) != 0 ? 0 : kShareAll;
  // OPEN_EXISTING never creates. A missing file fails with its GetLastError code, for example
  // ERROR_FILE_NOT_FOUND.
  HANDLE h = ::CreateFileW(Os(name).c_str(), desired, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
  if (h == INVALID_HANDLE_VALUE) return LastError();
  // Only this program appends, so placing the pointer once at the end suffices.
  if (access == kAccessAppend && !::SetFilePointerEx(h, LARGE_INTEGER{}, nullptr, FILE_END)) {
    // The error is read before CloseHandle, which could replace the last-error value.
    const int e = LastError();
    ::CloseHandle(h);
    return e;
  }
  handle = FromHandle(h);
  // Recorded with false here and true from the creating calls, so the record tells an open from a
  // creation.
  if (detail::Recording()) detail::RecordOpen(handle, Utf8(name), false);
  return 0;
}

int FileCreate(const std::string& name, FileHandle& handle) {
  handle = kNoFile;
  // When the injected fault fires before the step, nothing on disk changes and a write fault is
  // reported.
  if (FaultBefore()) return ERROR_WRITE_FAULT;
  std::wstring os = Os(name);
  // Deleted first, so other names linked to the file keep their content; a file
  // another process holds without delete sharing refuses the delete.
  if (!::DeleteFileW(os.c_str())) {
    // A name that is not there, or a missing directory on its path, is fine here. Any other
    // failure, such as a sharing violation, stops the creation with that code.
    DWORD e = ::GetLastError();
    if (e != ERROR_FILE_NOT_FOUND && e != ERROR_PATH_NOT_FOUND) return static_cast<int>(e);
  }
  // CREATE_ALWAYS still truncates a file that appeared again between the delete and this call.
  HANDLE h = ::CreateFileW(os.c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
  if (h == INVALID_HANDLE_VALUE) return LastError();
  handle = FromHandle(h);
  if (detail::Recording()) detail::RecordOpen(handle, Utf8(name), true);
  FaultAfter();
  return 0;
}

int FileCreateNew(const std::string& name, FileHandle& handle) {
  handle = kNoFile;
  if (FaultBefore()) return ERROR_WRITE_FAULT;
  HANDLE h = ::CreateFileW(Os(name).c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    int e = LastError();
    // CREATE_NEW on an existing name is mapped to ERROR_FILE_EXISTS, so callers compare only with
    // ExistsErrorCode.
    return e == ERROR_ALREADY_EXISTS ? ERROR_FILE_EXISTS : e;
  }
  handle = FromHandle(h);
  if (detail::Recording()) detail::RecordOpen(handle, Utf8(name), true);
  FaultAfter();
  return 0;
}

// The code that FileCreateNew returns when the name already exists.
int ExistsErrorCode() { return ERROR_FILE_EXISTS; }

int FileRead(FileHandle handle, void* buffer, std::size_t count, std::size_t& done) {
  done = 0;
  // A single ReadFile call, capped at 1 GiB (0x40000000) so the count fits a DWORD. done may be
  // less than count, and 0 with a result of 0 means the end of the data.
  DWORD chunk = count > 0x40000000u ? 0x40000000u : static_cast<DWORD>(count);
  DWORD got = 0;
  if (!::ReadFile(Handle(handle), buffer, chunk, &got, nullptr)) {
    // The other end of a pipe went away: the end of the data, as on other systems.
    if (::GetLastError() == ERROR_BROKEN_PIPE) return 0;
    return LastError();
  }
  done = got;
  return 0;
}

int FileWrite(FileHandle handle, const void* buffer, std::size_t count, std::size_t& done) {
  done = 0;
  if (FaultBefore()) return ERROR_DISK_FULL;
  const char* p = static_cast<const char*>(buffer);
  // The start offset is only asked for while recording. -1 means it is unknown, and then no write
  // is recorded.
  LARGE_INTEGER at{};
  at.QuadPart = -1;
  if (detail::Recording() && !::SetFilePointerEx(Handle(handle), LARGE_INTEGER{}, &at, FILE_CURRENT))
    at.QuadPart = -1;
  // The loop writes in chunks of at most 1 GiB until all count bytes are written. On an error,
  // done holds what was written before it.
  while (done < count) {
    std::size_t left = count - done;
    DWORD chunk = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
    DWORD put = 0;
    if (!::WriteFile(Handle(handle), p + done, chunk, &put, nullptr)) return LastError();
    // A call that succeeds but writes nothing would repeat forever, so it counts as a write fault.
    if (put == 0) return ERROR_WRITE_FAULT;
    done += put;
  }
  if (at.QuadPart >= 0) detail::RecordWrite(handle, at.QuadPart, buffer, count);
  FaultAfter();
  return 0;
}

// FileSyncStart, FileSyncData and FileSyncDone run in that order, as in FileSync. The value stored
// in operation by FaultBefore is handed back to FaultAfterOf when the sync is done.
int FileSyncStart(int& operation) { return FaultBefore(operation) ? ERROR_WRITE_FAULT : 0; }

int FileSyncData(FileHandle handle) {
  if (!detail::Recording()) return ::FlushFileBuffers(Handle(handle)) ? 0 : LastError();
  // The sequence number is taken before the flush, and the sync is recorded only after the flush
  // succeeded. A failed flush leaves no sync record.
  const std::uint64_t seq = detail::RecordSyncBegin();
  if (!::FlushFileBuffers(Handle(handle))) return LastError();
  detail::RecordSync(handle, seq);
  return 0;
}

void FileSyncDone(int operation) { FaultAfterOf(operation); }

// NTFS keeps a growing file together well enough; nothing to ask for.
void FileReserve(FileHandle, std::int64_t) {}

int FileSync(FileHandle handle) {
  int operation = 0;
  if (int e = FileSyncStart(operation)) return e;
  if (int e = FileSyncData(handle)) return e;
  FileSyncDone(operation);
  return 0;
}

int FileClose(FileHandle handle) {
  // kNoFile is refused with ERROR_INVALID_HANDLE and never reaches CloseHandle.
  if (handle == kNoFile) return ERROR_INVALID_HANDLE;
  if (!::CloseHandle(Handle(handle))) return LastError();
  return 0;
}

bool FileExists(const std::string& name) {
  // An empty name is false without asking the system.
  if (name.empty()) return false;
  DWORD a = Attributes(name);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DirExists(const std::string& name) {
  if (name.empty()) return false;
  DWORD a = Attributes(name);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool FileDelete(const std::string& name) {
  if (FaultBefore()) return false;
  if (!::DeleteFileW(Os(name).c_str())) return false;
  if (detail::Recording()) detail::RecordUnlink(Utf8(name));
  FaultAfter();
  return true;
}

bool FileRename(const std::string& from, const std::string& to) {
  if (FaultBefore()) return false;
  std::wstring osFrom = Os(from), osTo = Os(to);
  for (int attempt = 1;; ++attempt) {
    if (::MoveFileExW(osFrom.c_str(), osTo.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) break;
    DWORD e = ::GetLastError();
    // Only access denied and sharing violations are retried. Any other error, or the last try,
    // ends with false.
    if (attempt >= kRenameTries || (e != ERROR_ACCESS_DENIED && e != ERROR_SHARING_VIOLATION)) return false;
    // A name that is gone or a directory in the way does not come right by waiting.
    if (::GetFileAttributesW(osFrom.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
    DWORD target = ::GetFileAttributesW(osTo.c_str());
    if (target != INVALID_FILE_ATTRIBUTES && (target & FILE_ATTRIBUTE_DIRECTORY)) return false;
    ::Sleep(kRenamePauseMs);
  }
  if (detail::Recording()) detail::RecordRename(Utf8(from), Utf8(to));
  FaultAfter();
  return true;
}

bool FileLink(const std::string& existing, const std::string& newName) {
  if (FaultBefore()) return false;
  if (!::CreateHardLinkW(Os(newName).c_str(), Os(existing).c_str(), nullptr)) return false;
  if (detail::Recording()) detail::RecordLink(Utf8(existing), Utf8(newName));
  FaultAfter();
  return true;
}

// The source is opened with every share mode. The target goes through FileCreate and FileWrite, so
// it gets their fault injection and recording. On failure the partly written target stays where it
// is.
bool FileCopy(const std::string& from, const std::string& to) {
  HANDLE in = ::CreateFileW(Os(from).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (in == INVALID_HANDLE_VALUE) return false;
  FileHandle out = kNoFile;
  if (FileCreate(to, out) != 0) {
    ::CloseHandle(in);
    return false;
  }
  bool ok = true;
  // A 64 KiB buffer. A read of 0 bytes ends the loop as the end of the file.
  std::vector<char> buf(65536);
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(in, buf.data(), static_cast<DWORD>(buf.size()), &got, nullptr)) {
      ok = false;
      break;
    }
    if (got == 0) break;
    std::size_t done = 0;
    if (FileWrite(out, buf.data(), got, done) != 0) {
      ok = false;
      break;
    }
  }
  ::CloseHandle(in);
  // The target is synced only when every read and write succeeded. It is closed in every case, and
  // a failed close also makes the copy false.
  if (ok && FileSync(out) != 0) ok = false;
  if (FileClose(out) != 0) ok = false;
  return ok;
}

// MOVEFILE_WRITE_THROUGH has made the rename durable already.
// Renames are written through (MOVEFILE_WRITE_THROUGH); a directory has nothing
// more to sync. Recorded all the same, where the program asks for it.
void DirSync(const std::string& dir) {
  // NoteDirSync is called on every call, whether or not recording is on.
  detail::NoteDirSync(dir);
  if (detail::Recording()) detail::RecordDirSync(Utf8(dir));
}

std::int64_t FileSize(const std::string& name) {
  WIN32_FILE_ATTRIBUTE_DATA d;
  // -1 for a name that cannot be queried and for a directory.
  if (!FileData(name, d) || (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return -1;
  return SizeOf(d.nFileSizeHigh, d.nFileSizeLow);
}

bool FileSizeAndModified(const std::string& name, std::int64_t& size, LocalTime& time) {
  WIN32_FILE_ATTRIBUTE_DATA d;
  if (!FileData(name, d) || (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  size = SizeOf(d.nFileSizeHigh, d.nFileSizeLow);
  return ToLocal(d.ftLastWriteTime, time);
}

std::int64_t OpenFileSize(FileHandle handle) {
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(Handle(handle), &size)) return -1;
  return static_cast<std::int64_t>(size.QuadPart);
}

// The pair of volume serial and 64-bit file index identifies one file, whatever name leads to it.
// FILE_FLAG_BACKUP_SEMANTICS lets a directory be opened here too.
bool FileIdentity(const std::string& name, FileId& id) {
  // Opened without access: the file's sharing does not stand in the way.
  HANDLE h = ::CreateFileW(Os(name).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                           nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool ok = ::GetFileInformationByHandle(h, &info) != 0;
  ::CloseHandle(h);
  if (!ok) return false;
  id.volume = info.dwVolumeSerialNumber;
  id.index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

bool FileModified(const std::string& name, LocalTime& time) {
  WIN32_FILE_ATTRIBUTE_DATA d;
  return FileData(name, d) && ToLocal(d.ftLastWriteTime, time);
}

bool SetFileModified(const std::string& name, const LocalTime& time) {
  FILETIME ft;
  // The time is converted first, so an invalid date fails before any fault injection or disk
  // access.
  if (!FromLocal(time, ft)) return false;
  if (FaultBefore()) return false;
  HANDLE h = ::CreateFileW(Os(name).c_str(), FILE_WRITE_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  // Only the last-write time is set; the null arguments leave the creation and access times as
  // they are.
  bool ok = ::SetFileTime(h, nullptr, nullptr, &ft) != 0;
  ::CloseHandle(h);
  if (!ok) return false;
  FaultAfter();
  return true;
}

bool ListDir(const std::string& dir, std::vector<DirEntry>& entries) {
  entries.clear();
  // An empty name lists the current directory. A separator is added unless the name already ends
  // in \, / or a drive colon, so data becomes data\* and C: becomes C:*.
  std::string base = dir.empty() ? std::string(".") : dir;
  if (base.back() != '\\' && base.back() != '/' && base.back() != ':') base += '\\';
  WIN32_FIND_DATAW fd;
  HANDLE f = ::FindFirstFileExW(Os(base + "*").c_str(), FindExInfoBasic, &fd, FindExSearchNameMatch, nullptr, 0);
  // A search with no match yields true and an empty list. Any other failure is false.
  if (f == INVALID_HANDLE_VALUE) return ::GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    std::wstring n = fd.cFileName;
    // The entries for the directory itself and its parent are skipped. The rest keep the order the
    // system returns.
    if (n == L"." || n == L"..") continue;
    DirEntry entry;
    entry.name = Narrow(n);
    entry.isDir = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entry.size = entry.isDir ? 0 : SizeOf(fd.nFileSizeHigh, fd.nFileSizeLow);
    entries.push_back(std::move(entry));
  } while (::FindNextFileW(f, &fd));
  ::FindClose(f);
  return true;
}

std::string CurrentDir() {
  // The first call returns the size including the terminating zero, and the second the length
  // without it.
  DWORD n = ::GetCurrentDirectoryW(0, nullptr);
  if (n == 0) return std::string();
  std::wstring w(n, L'\0');
  n = ::GetCurrentDirectoryW(n, w.data());
  w.resize(n);
  return Narrow(WithoutLongPrefix(w));
}

bool SetCurrentDir(const std::string& dir) { return ::SetCurrentDirectoryW(Os(dir).c_str()) != 0; }

std::string ProgramPath() {
  std::wstring w(MAX_PATH, L'\0');
  for (;;) {
    // A result equal to the buffer size means the name was cut off. The buffer then doubles, from
    // 260 to 520 and so on, until the name fits.
    DWORD n = ::GetModuleFileNameW(nullptr, w.data(), static_cast<DWORD>(w.size()));
    if (n == 0) return std::string();
    if (n < w.size()) {
      w.resize(n);
      return Narrow(WithoutLongPrefix(w));
    }
    w.resize(w.size() * 2);
  }
}

std::string TempDir() {
  wchar_t buf[MAX_PATH + 2];
  DWORD n = ::GetTempPathW(MAX_PATH + 2, buf);
  // Returns "." when the call fails or the path does not fit the buffer.
  if (n == 0 || n > MAX_PATH + 1) return std::string(".");
  std::wstring w(buf, n);
  while (w.size() > 3 && w.back() == L'\\') w.pop_back();
  return Narrow(w);
}

std::uint32_t ProcessId() { return static_cast<std::uint32_t>(::GetCurrentProcessId()); }

// --- links, permissions, directories, processes -------------------------------
std::string LinkTarget(const std::string& name) {
  DWORD a = Attributes(name);
  // A name that cannot be queried, or is not a reparse point, is returned as given.
  if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return name;
  // Opening follows the link to its end; the handle then knows the final name.
  HANDLE h = ::CreateFileW(Os(name).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                           nullptr);
  if (h == INVALID_HANDLE_VALUE) return name;
  std::wstring w(MAX_PATH, L'\0');
  DWORD n = ::GetFinalPathNameByHandleW(h, w.data(), static_cast<DWORD>(w.size()), FILE_NAME_NORMALIZED);
  // When the buffer is too small, n is the size needed including the zero, so the call is repeated
  // once with that size.
  if (n >= w.size()) {
    w.resize(n + 1);
    n = ::GetFinalPathNameByHandleW(h, w.data(), static_cast<DWORD>(w.size()), FILE_NAME_NORMALIZED);
  }
  ::CloseHandle(h);
  // Any failure falls back to the name as given.
  if (n == 0 || n >= w.size()) return name;
  w.resize(n);
  return Narrow(WithoutLongPrefix(w));
}

bool FilePermissions(const std::string& name, std::uint32_t& mode) {
  DWORD a = Attributes(name);
  if (a == INVALID_FILE_ATTRIBUTES) return false;
  // Only the read-only attribute is mapped: 0444 when set, 0666 otherwise, with no execute bits.
  mode = (a & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  return true;
}

bool SetFilePermissions(const std::string& name, std::uint32_t mode) {
  std::wstring os = Os(name);
  DWORD a = ::GetFileAttributesW(os.c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return false;
  // Any write bit in mode clears read-only; no write bit sets it. For example, 0644 gives a
  // writable file and 0444 a read-only one.
  DWORD wanted = (mode & 0222) ? a & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY) : a | FILE_ATTRIBUTE_READONLY;
  if (FaultBefore()) return false;
  // Nothing is written when the attributes do not change. An attribute set of zero is passed as
  // FILE_ATTRIBUTE_NORMAL, the value for a file with no other attributes.
  if (wanted != a && !::SetFileAttributesW(os.c_str(), wanted == 0 ? FILE_ATTRIBUTE_NORMAL : wanted)) return false;
  FaultAfter();
  return true;
}

bool FileWritable(const std::string& name) {
  DWORD a = Attributes(name);
  // Directories count as not writable here, as do read-only files.
  return a != INVALID_FILE_ATTRIBUTES && (a & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) == 0;
}

bool DirCreate(const std::string& dir) {
  // An existing directory succeeds at once, with no fault injection and no record. Only the last
  // level is created, so the parent must exist.
  if (DirExists(dir)) return true;
  if (FaultBefore()) return false;
  const bool made = ::CreateDirectoryW(Os(dir).c_str(), nullptr) != 0;
  if (!made && ::GetLastError() != ERROR_ALREADY_EXISTS) return false;
  if (made && detail::Recording()) detail::RecordMkdir(Utf8(dir));
  FaultAfter();
  // Where it existed meanwhile, it may be a file of that name.
  return made || DirExists(dir);
}

bool DirDelete(const std::string& dir) {
  if (FaultBefore()) return false;
  if (!::RemoveDirectoryW(Os(dir).c_str())) return false;
  if (detail::Recording()) detail::RecordRmdir(Utf8(dir));
  FaultAfter();
  return true;
}

bool SetHidden(const std::string& name) {
  const std::wstring w = Os(name);
  const DWORD attrs = ::GetFileAttributesW(w.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) return false;
  // An already hidden name succeeds without writing its attributes.
  if (attrs & FILE_ATTRIBUTE_HIDDEN) return true;
  return ::SetFileAttributesW(w.c_str(), attrs | FILE_ATTRIBUTE_HIDDEN) != 0;
}

int RunProgram(const std::string& program, const std::vector<std::string>& args) {
  // The program name is taken as Windows-1252 and the arguments as UTF-8. The program is also
  // placed first on the command line, where the child's runtime expects its own name.
  const std::wstring path = Wide(program);
  std::wstring line = QuotedArgument(path);
  for (const std::string& a : args) line += L" " + QuotedArgument(WideFromUtf8(a));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // The command line is passed through data() because CreateProcessW may change the buffer.
  // Handles marked inheritable are passed to the child.
  if (!::CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
    return -1;
  ::CloseHandle(process.hThread);
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  const bool ended = ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hProcess);
  // Blocks until the child ends. The result is its exit code, or -1 when it could not be started
  // or its code could not be read.
  return ended ? static_cast<int>(code) : -1;
}

bool ProcessAlive(std::uint32_t pid) {
  if (pid == 0) return false;
  HANDLE h = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  // Access denied means the process exists but cannot be queried, so it counts as alive. Any other
  // failure to open it counts as not running.
  if (!h) return ::GetLastError() == ERROR_ACCESS_DENIED;
  DWORD code = 0;
  bool alive = ::GetExitCodeProcess(h, &code) && code == STILL_ACTIVE;
  ::CloseHandle(h);
  return alive;
}

// The creation time in FILETIME units, nonzero only while the process runs. A process id used
// again by a later process gives a different value; 0 means not running or not readable.
std::uint64_t ProcessStartTime(std::uint32_t pid) {
  HANDLE h = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!h) return 0;
  FILETIME created, exited, kernel, user;
  std::uint64_t t = 0;
  DWORD code = 0;
  if (::GetProcessTimes(h, &created, &exited, &kernel, &user) && ::GetExitCodeProcess(h, &code) &&
      code == STILL_ACTIVE)
    t = (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
  ::CloseHandle(h);
  return t;
}

std::string HostName() {
  wchar_t buf[MAX_COMPUTERNAME_LENGTH + 64];
  DWORD n = sizeof buf / sizeof buf[0];
  // The DNS host name is tried first and the computer name as a fallback. n is reset because the
  // failed call may have changed it.
  if (!::GetComputerNameExW(ComputerNameDnsHostname, buf, &n)) {
    n = sizeof buf / sizeof buf[0];
    if (!::GetComputerNameW(buf, &n)) return std::string();
  }
  return Narrow(std::wstring(buf, n));
}

std::string LoginName() {
  wchar_t buf[257];
  // On input n is the buffer size; on output it is the length including the terminating zero.
  DWORD n = sizeof buf / sizeof buf[0];
  if (!::GetUserNameW(buf, &n) || n == 0) return std::string();
  return Narrow(std::wstring(buf, n - 1));  // n counts the terminating zero
}

void SleepMs(int ms) {
  if (ms > 0) ::Sleep(static_cast<DWORD>(ms));
}

// --- console ---------------------------------------------------------------------

namespace {

// 0 means the console code page was not changed, so there is nothing to restore.
UINT previousOutputCP = 0;

void RestoreOutputCP() {
  if (previousOutputCP != 0) ::SetConsoleOutputCP(previousOutputCP);
}

} // namespace

std::vector<std::string> CommandLineArguments(int, char**) {
  std::vector<std::string> args;
  int count = 0;
  // argc and argv are ignored. The wide command line is split again, so names outside the ANSI
  // code page survive. Entry 0, the program, is skipped, and the results are UTF-8.
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (!wide) return args;
  for (int i = 1; i < count; ++i) args.push_back(Utf8FromWide(wide[i], std::wcslen(wide[i])));
  ::LocalFree(wide);
  return args;
}

void UseUtf8Console() {
  // Binary mode keeps the C runtime from turning each \n into \r\n.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  const UINT cp = ::GetConsoleOutputCP();
  // The code page is switched only when a console reports one other than UTF-8. The old page is
  // restored at exit, and only when the switch worked.
  if (cp != 0 && cp != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8)) {
    previousOutputCP = cp;
    std::atexit(RestoreOutputCP);
  }
}

bool ReadHiddenConsoleLine(const std::string& prompt, std::string& line) {
  const HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  // false when standard input is not a console, for example when it comes from a pipe or a file.
  if (!::GetConsoleMode(in, &mode)) return false;
  std::fputs(prompt.c_str(), stderr);
  std::fflush(stderr);
  ::SetConsoleMode(in, (mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT);
  std::wstring typed;
  wchar_t buf[256];
  for (;;) {
    DWORD got = 0;
    // A single read may return only part of the line, so reading goes on until a CR or LF arrives
    // or the read fails.
    if (!::ReadConsoleW(in, buf, 256, &got, nullptr) || got == 0) break;
    typed.append(buf, got);
    if (typed.find(L'\n') != std::wstring::npos || typed.find(L'\r') != std::wstring::npos) break;
  }
  ::SetConsoleMode(in, mode);
  std::fputs("\n", stderr);  // the Enter key was not echoed
  std::fflush(stderr);
  // Everything from the first CR or LF on is cut off. The console mode was already restored above.
  typed = typed.substr(0, typed.find_first_of(L"\r\n"));
  line = Utf8FromWide(typed.data(), typed.size());
  return true;
}

// --- time and sound ----------------------------------------------------------
// Milliseconds like GetTickCount, but from the performance counter: GetTickCount
// moves in steps of up to 16 ms, which makes short waits end early.
std::uint32_t TickCount() {
  // The frequency is asked for once. 0 means there is no performance counter, and the call falls
  // back to GetTickCount.
  static const std::uint64_t frequency = [] {
    LARGE_INTEGER f;
    return ::QueryPerformanceFrequency(&f) && f.QuadPart > 0 ? static_cast<std::uint64_t>(f.QuadPart) : 0;
  }();
  LARGE_INTEGER c;
  if (frequency == 0 || !::QueryPerformanceCounter(&c)) return static_cast<std::uint32_t>(::GetTickCount());
  const std::uint64_t ticks = static_cast<std::uint64_t>(c.QuadPart);
  // Whole seconds and the remainder are scaled apart, so ticks times 1000 cannot overflow. With
  // frequency 10000000 and ticks 25000000: 2*1000 + 5000000*1000/10000000 = 2500 ms. The 32-bit
  // result wraps, as GetTickCount does.
  return static_cast<std::uint32_t>(ticks / frequency * 1000 + ticks % frequency * 1000 / frequency);
}

LocalTime Now() {
  SYSTEMTIME st;
  ::GetLocalTime(&st);
  return FromSystemTime(st);
}

void WarningSound() {
  // Only for someone at a console, as the terminal bell elsewhere; a run with its
  // messages in a file stays silent.
  DWORD mode = 0;
  // A 750 Hz tone for 150 ms. GetConsoleMode succeeds only when the error output is a console.
  if (::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode)) ::Beep(750, 150);
}

namespace detail {
void KillThisProcess() {
  // The exit status a shell reports for a process ended by SIGKILL.
  ::TerminateProcess(::GetCurrentProcess(), 128 + 9);
  // Reached only if terminating the process itself returns; abort then ends the process all the
  // same.
  std::abort();
}
} // namespace detail

} // namespace quintrel::platform

#endif // _WIN32
