// POSIX implementation of the OS layer. Sharing between processes is emulated with
// non-blocking flock locks on the open file: exclusive (16) takes LOCK_EX, shared
// takes LOCK_SH, so a file held exclusively cannot be opened by anyone else.
#ifndef _WIN32

#include "platform/platform.h"

#include <dirent.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/cp1252.h"
#include "platform/fault_injection.h"
#include "platform/op_recording.h"

namespace quintrel::platform {
namespace {

using detail::FaultAfter;
using detail::FaultAfterOf;
using detail::FaultBefore;

// POSIX calls take UTF-8, so every Windows-1252 name passes through here before reaching the OS.
std::string Os(const std::string& name) { return Utf8(name); }

int Fd(FileHandle h) { return static_cast<int>(h); }

// Used after a failed call: errno is saved and restored around close, so that call's error
// survives and is returned as the result code. close's own error is dropped.
int CloseKeepErrno(int fd) {
  int saved = errno;
  ::close(fd);
  errno = saved;
  return saved;
}

// Takes the share lock that stands for the sharing mode; 0 or an error code.
int ShareLock(int fd, bool exclusive) {
  // LOCK_NB makes a conflicting lock fail at once instead of waiting. EINTR is retried, and
  // EWOULDBLOCK is reported as EACCES, so a held file reads as refused access.
  int r;
  do {
    r = ::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r == 0) return 0;
  return errno == EWOULDBLOCK ? EACCES : errno;
}

bool StatOf(const std::string& name, struct stat& st) {
  return ::stat(Os(name).c_str(), &st) == 0;
}

// For the recording of changes: a descriptor's modification time in nanoseconds.
std::int64_t ModifiedNs(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return 0;
  return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// Milliseconds are truncated from nanoseconds: tv_nsec 123456789 gives 123.
LocalTime FromTimespec(const struct timespec& ts) {
  struct tm tm {};
  time_t t = ts.tv_sec;
  ::localtime_r(&t, &tm);
  LocalTime lt;
  lt.year = tm.tm_year + 1900;
  lt.month = tm.tm_mon + 1;
  lt.day = tm.tm_mday;
  lt.hour = tm.tm_hour;
  lt.minute = tm.tm_min;
  lt.second = tm.tm_sec;
  lt.millisecond = static_cast<int>(ts.tv_nsec / 1000000);
  return lt;
}

} // namespace

// --- files -------------------------------------------------------------------
int FileOpen(const std::string& name, int mode, FileHandle& handle) {
  // Cleared first, so every failure leaves the caller with kNoFile.
  handle = kNoFile;
  // The low two bits choose the access. Mode 18 (16 | 2) opens O_RDWR and then takes the exclusive
  // lock.
  int access = mode & 3;
  int flags = access == kAccessWrite       ? O_WRONLY
              : access == kAccessReadWrite ? O_RDWR
              : access == kAccessAppend    ? O_WRONLY | O_APPEND
                                           : O_RDONLY;
  int fd = ::open(Os(name).c_str(), flags | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return CloseKeepErrno(fd);
  // POSIX lets a directory be opened read-only, so it is refused here explicitly.
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    return EISDIR;
  }
  // The lock is taken only after the open succeeded; on a conflict the descriptor is closed before
  // returning.
  if (int e = ShareLock(fd, (mode & kShareExclusive) != 0)) {
    ::close(fd);
    return e;
  }
  handle = fd;
  // Opening an existing file is recorded without a modification time (0).
  if (detail::Recording()) detail::RecordOpen(handle, Os(name), false);
  return 0;
}

int FileCreate(const std::string& name, FileHandle& handle) {
  handle = kNoFile;
  // Counted as a mutating operation; in fail mode nothing on disk is touched.
  if (FaultBefore()) return EIO;
  std::string os = Os(name);
  // The existing file is opened only to test, with a shared lock, whether another process holds it
  // exclusively.
  int old = ::open(os.c_str(), O_RDONLY | O_CLOEXEC);
  if (old >= 0) {
    // Recreating a file another process holds exclusively is refused, as the
    // original platform refuses to delete a file that is open without sharing.
    int e = ShareLock(old, false);
    // Unlinking rather than truncating leaves other hard links with their content. ENOENT is
    // tolerated when the file vanished between open and unlink.
    if (e == 0 && ::unlink(os.c_str()) != 0 && errno != ENOENT) e = errno;
    ::close(old);
    if (e) return e;
  }
  // No share lock is taken on the new descriptor. The 0666 permissions are reduced by the process
  // umask.
  int fd = ::open(os.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  handle = fd;
  if (detail::Recording()) detail::RecordOpen(handle, os, true, ModifiedNs(fd));
  // Comes after the recording, so in kill mode the creation is recorded before the process ends.
  FaultAfter();
  return 0;
}

int FileCreateNew(const std::string& name, FileHandle& handle) {
  handle = kNoFile;
  if (FaultBefore()) return EIO;
  // O_EXCL makes the existence test and the creation one step; an existing name fails with EEXIST,
  // the code ExistsErrorCode reports.
  int fd = ::open(Os(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  handle = fd;
  if (detail::Recording()) detail::RecordOpen(handle, Os(name), true, ModifiedNs(fd));
  FaultAfter();
  return 0;
}

int ExistsErrorCode() { return EEXIST; }

int FileRead(FileHandle handle, void* buffer, std::size_t count, std::size_t& done) {
  done = 0;
  ssize_t r;
  do {
    // Only EINTR is retried; a short read is no error, and done tells how many bytes arrived.
    r = ::read(Fd(handle), buffer, count);
  } while (r < 0 && errno == EINTR);
  if (r < 0) return errno;
  done = static_cast<std::size_t>(r);
  return 0;
}

int FileWrite(FileHandle handle, const void* buffer, std::size_t count, std::size_t& done) {
  done = 0;
  // Fail mode reports ENOSPC, as a full disk would.
  if (FaultBefore()) return ENOSPC;
  const char* p = static_cast<const char*>(buffer);
  std::int64_t at = -1;
  if (detail::Recording()) {
    // Where the bytes land: an appending descriptor writes at the end.
    struct stat st {};
    const bool appends = (::fcntl(Fd(handle), F_GETFL) & O_APPEND) != 0;
    // The offset is looked up before writing. An appending descriptor writes at the current size;
    // others write at the current position. -1 means it could not be told, and the write then goes
    // unrecorded.
    at = appends ? (::fstat(Fd(handle), &st) == 0 ? st.st_size : -1) : ::lseek(Fd(handle), 0, SEEK_CUR);
  }
  while (done < count) {
    // Partial writes continue from done until all count bytes are written.
    ssize_t r = ::write(Fd(handle), p + done, count - done);
    if (r < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A write that reports 0 bytes would loop forever, so it is treated as an I/O error.
    if (r == 0) return EIO;
    done += static_cast<std::size_t>(r);
  }
  if (at >= 0) detail::RecordWrite(handle, at, buffer, count, ModifiedNs(Fd(handle)));
  FaultAfter();
  return 0;
}

// Only counts the operation; the sync itself happens in FileSyncData.
int FileSyncStart(int& operation) { return FaultBefore(operation) ? EIO : 0; }

int FileSyncData(FileHandle handle) {
  // The data and what reading it back needs (size, blocks); the file's times are
  // not worth a second write to the disk.
  if (!detail::Recording()) return ::fdatasync(Fd(handle)) != 0 ? errno : 0;
  // The sequence number is taken before fdatasync, because only records written before it are
  // known to be covered.
  const std::uint64_t seq = detail::RecordSyncBegin();
  if (::fdatasync(Fd(handle)) != 0) return errno;
  // Recorded only after the sync succeeded.
  detail::RecordSync(handle, seq);
  return 0;
}

// In kill mode the process ends here, after the sync it counted.
void FileSyncDone(int operation) { FaultAfterOf(operation); }

// FALLOC_FL_KEEP_SIZE reserves blocks without changing the file size; the result is ignored. On
// other systems nothing happens.
void FileReserve(FileHandle handle, std::int64_t size) {
#ifdef __linux__
  ::fallocate(Fd(handle), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size));
#else
  (void)handle;
  (void)size;
#endif
}

// Runs all three steps on one thread. A failed start or data sync returns before FileSyncDone, so
// kill mode never fires for it.
int FileSync(FileHandle handle) {
  int operation = 0;
  if (int e = FileSyncStart(operation)) return e;
  if (int e = FileSyncData(handle)) return e;
  FileSyncDone(operation);
  return 0;
}

int FileClose(FileHandle handle) {
  // kNoFile is rejected before close is called.
  if (handle == kNoFile) return EBADF;
  // The share lock goes with the descriptor.
  if (::close(Fd(handle)) != 0 && errno != EINTR) return errno;
  // EINTR from close counts as success; close is not retried.
  return 0;
}

bool FileExists(const std::string& name) {
  struct stat st {};
  return StatOf(name, st) && !S_ISDIR(st.st_mode);
}

bool DirExists(const std::string& name) {
  struct stat st {};
  // An empty name is never a directory here, although ListDir and DirSync take empty as ".".
  return !name.empty() && StatOf(name, st) && S_ISDIR(st.st_mode);
}

bool FileDelete(const std::string& name) {
  if (FaultBefore()) return false;
  // A failed unlink returns false without reaching FaultAfter.
  if (::unlink(Os(name).c_str()) != 0) return false;
  if (detail::Recording()) detail::RecordUnlink(Os(name));
  FaultAfter();
  return true;
}

bool FileRename(const std::string& from, const std::string& to) {
  if (FaultBefore()) return false;
  // rename replaces an existing target in one step, as platform.h promises.
  if (::rename(Os(from).c_str(), Os(to).c_str()) != 0) return false;
  if (detail::Recording()) detail::RecordRename(Os(from), Os(to));
  FaultAfter();
  return true;
}

bool FileLink(const std::string& existing, const std::string& newName) {
  if (FaultBefore()) return false;
  // link fails when the new name exists or the file system has no hard links.
  if (::link(Os(existing).c_str(), Os(newName).c_str()) != 0) return false;
  if (detail::Recording()) detail::RecordLink(Os(existing), Os(newName));
  FaultAfter();
  return true;
}

bool FileCopy(const std::string& from, const std::string& to) {
  // The source is opened directly, without a share lock.
  int in = ::open(Os(from).c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  FileHandle out = kNoFile;
  // FileCreate counts as a mutating operation and replaces an existing target by unlinking it.
  if (FileCreate(to, out) != 0) {
    ::close(in);
    return false;
  }
  bool ok = true;
  char buf[65536];
  for (;;) {
    ssize_t r = ::read(in, buf, sizeof buf);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      ok = false;
      break;
    }
    if (r == 0) break;
    std::size_t done = 0;
    // Each block goes through FileWrite, so each is counted, can be failed by fault injection, and
    // is recorded.
    if (FileWrite(out, buf, static_cast<std::size_t>(r), done) != 0) {
      ok = false;
      break;
    }
  }
  ::close(in);
  // The sync runs only when every block was copied. Close is always attempted, and either failing
  // makes the result false.
  if (ok && FileSync(out) != 0) ok = false;
  if (FileClose(out) != 0) ok = false;
  return ok;
}

void DirSync(const std::string& dir) {
  // The observer is told before the sync, even when the directory then cannot be opened.
  detail::NoteDirSync(dir);
  // An empty name stands for the current directory.
  int fd = ::open(Os(dir.empty() ? std::string(".") : dir).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  // Recorded only after fsync succeeded; a failure is not reported to the caller.
  if (synced && detail::Recording()) detail::RecordDirSync(Os(dir.empty() ? std::string(".") : dir));
}

std::int64_t FileSize(const std::string& name) {
  struct stat st {};
  // A directory gives -1, like a missing file.
  if (!StatOf(name, st) || S_ISDIR(st.st_mode)) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

bool FileSizeAndModified(const std::string& name, std::int64_t& size, LocalTime& time) {
  struct stat st {};
  if (!StatOf(name, st) || S_ISDIR(st.st_mode)) return false;
  size = static_cast<std::int64_t>(st.st_size);
  time = FromTimespec(st.st_mtim);
  return true;
}

std::int64_t OpenFileSize(FileHandle handle) {
  struct stat st {};
  if (::fstat(Fd(handle), &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

bool FileIdentity(const std::string& name, FileId& id) {
  struct stat st {};
  if (!StatOf(name, st)) return false;
  // Device plus inode number identifies the file. stat follows links, so a link and its target
  // compare equal.
  id.volume = static_cast<std::uint64_t>(st.st_dev);
  id.index = static_cast<std::uint64_t>(st.st_ino);
  return true;
}

bool FileModified(const std::string& name, LocalTime& time) {
  struct stat st {};
  if (!StatOf(name, st)) return false;
  time = FromTimespec(st.st_mtim);
  return true;
}

bool SetFileModified(const std::string& name, const LocalTime& time) {
  struct tm tm {};
  tm.tm_year = time.year - 1900;
  tm.tm_mon = time.month - 1;
  tm.tm_mday = time.day;
  tm.tm_hour = time.hour;
  tm.tm_min = time.minute;
  tm.tm_sec = time.second;
  // tm_isdst -1 lets mktime decide whether daylight saving applies to that local time.
  tm.tm_isdst = -1;
  time_t t = ::mktime(&tm);
  // Checked before FaultBefore, so a time mktime cannot convert is not counted as an operation.
  if (t == static_cast<time_t>(-1)) return false;
  if (FaultBefore()) return false;
  struct timespec ts[2];
  ts[0].tv_sec = t;
  ts[0].tv_nsec = 0;
  // Access time gets whole seconds; modification time adds the milliseconds. Millisecond 250 gives
  // tv_nsec 250000000.
  ts[1] = ts[0];
  ts[1].tv_nsec = static_cast<long>(time.millisecond) * 1000000L;
  // Flag 0 follows a symbolic link to its target.
  if (::utimensat(AT_FDCWD, Os(name).c_str(), ts, 0) != 0) return false;
  if (detail::Recording())
    detail::RecordModified(Os(name), static_cast<std::int64_t>(ts[1].tv_sec) * 1000000000 + ts[1].tv_nsec);
  FaultAfter();
  return true;
}

bool ListDir(const std::string& dir, std::vector<DirEntry>& entries) {
  entries.clear();
  std::string osDir = Os(dir.empty() ? std::string(".") : dir);
  DIR* d = ::opendir(osDir.c_str());
  if (!d) return false;
  while (struct dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    DirEntry entry;
    // Names are converted to Windows-1252, and characters outside it become '?'.
    entry.name = Ansi(n);
    struct stat st {};
    // The full path is built from the OS name n, not the converted one. A slash is added unless
    // the directory already ends with one.
    std::string full = osDir + (osDir.ends_with('/') ? "" : "/") + n;
    // When stat fails, the entry stays a file of size 0.
    if (::stat(full.c_str(), &st) == 0) {
      entry.isDir = S_ISDIR(st.st_mode);
      entry.size = entry.isDir ? 0 : static_cast<std::int64_t>(st.st_size);
    }
    entries.push_back(std::move(entry));
  }
  ::closedir(d);
  return true;
}

std::string CurrentDir() {
  char buf[4096];
  // A path longer than the 4096-byte buffer makes getcwd fail, and "" is returned.
  if (!::getcwd(buf, sizeof buf)) return std::string();
  return Ansi(buf);
}

bool SetCurrentDir(const std::string& dir) { return ::chdir(Os(dir).c_str()) == 0; }

std::string ProgramPath() {
  char buf[4096];
  // readlink does not terminate the text, so its length n is used. Where /proc is missing, the
  // result is "".
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return std::string();
  return Ansi(std::string(buf, static_cast<std::size_t>(n)));
}

std::string TempDir() {
  const char* t = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp.
  std::string dir = t && *t ? t : "/tmp";
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  // Trailing slashes have been removed, except for a lone "/".
  return Ansi(dir);
}

std::uint32_t ProcessId() { return static_cast<std::uint32_t>(::getpid()); }

// --- links, permissions, directories, processes -------------------------------
std::string LinkTarget(const std::string& name) {
  std::string current = name;
  // At most 40 hops, so a loop of links ends; after 40 the last name reached is returned.
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st {};
    if (::lstat(Os(current).c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    char buf[4096];
    ssize_t n = ::readlink(Os(current).c_str(), buf, sizeof buf - 1);
    if (n <= 0) return current;
    std::string target = Ansi(std::string(buf, static_cast<std::size_t>(n)));
    // n > 0, so target[0] exists. A relative target is joined to the link's directory; a link name
    // without a slash leaves it relative to the current directory.
    if (target[0] != '/') {
      std::size_t slash = current.rfind('/');
      if (slash != std::string::npos) target = current.substr(0, slash + 1) + target;
    }
    current = target;
  }
  return current;
}

bool FilePermissions(const std::string& name, std::uint32_t& mode) {
  struct stat st {};
  if (!StatOf(name, st)) return false;
  // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type.
  mode = static_cast<std::uint32_t>(st.st_mode & 07777);
  return true;
}

bool SetFilePermissions(const std::string& name, std::uint32_t mode) {
  if (FaultBefore()) return false;
  // Counted as a mutating operation, but not recorded.
  if (::chmod(Os(name).c_str(), static_cast<mode_t>(mode & 07777)) != 0) return false;
  FaultAfter();
  return true;
}

bool FileWritable(const std::string& name) { return ::access(Os(name).c_str(), W_OK) == 0; }

bool DirCreate(const std::string& dir) {
  // An existing directory succeeds without counting an operation.
  if (DirExists(dir)) return true;
  if (FaultBefore()) return false;
  const bool made = ::mkdir(Os(dir).c_str(), 0777) == 0;
  // EEXIST means the name appeared meanwhile; the final DirExists decides.
  if (!made && errno != EEXIST) return false;
  if (made && detail::Recording()) detail::RecordMkdir(Os(dir));
  FaultAfter();
  // Where it existed meanwhile, it may be a file of that name.
  return made || DirExists(dir);
}

bool DirDelete(const std::string& dir) {
  if (FaultBefore()) return false;
  if (::rmdir(Os(dir).c_str()) != 0) return false;
  if (detail::Recording()) detail::RecordRmdir(Os(dir));
  FaultAfter();
  return true;
}

// On POSIX only existence is checked; the leading dot already hides the name.
bool SetHidden(const std::string& name) { return FileExists(name) || DirExists(name); }

int RunProgram(const std::string& program, const std::vector<std::string>& args) {
  const std::string path = Os(program);
  std::vector<std::string> texts;
  // argv[0] is the converted program path; the arguments are passed on as given.
  texts.push_back(path);
  texts.insert(texts.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& t : texts) argv.push_back(t.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn takes the path as is, without a PATH search, and passes this process's
  // environment.
  if (::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  // waitpid is retried on EINTR; any other error gives -1.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // A child ended by a signal gives -1, as "did not end by itself".
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool ProcessAlive(std::uint32_t pid) {
  // kill with pid 0 would address the whole process group, so 0 is refused.
  if (pid == 0) return false;
  if (::kill(static_cast<pid_t>(pid), 0) == 0) return true;
  // EPERM means the process exists but belongs to another user.
  return errno == EPERM;
}

std::uint64_t ProcessStartTime(std::uint32_t pid) {
  // Field 22 of /proc/<pid>/stat: start time in clock ticks since boot. The
  // command name (field 2) may hold blanks and parentheses, so count from its end.
  std::string path = "/proc/" + std::to_string(pid) + "/stat";
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char buf[1024];
  ssize_t n = ::read(fd, buf, sizeof buf - 1);
  ::close(fd);
  if (n <= 0) return 0;
  std::string text(buf, static_cast<std::size_t>(n));
  // The last ')' ends the command name, even when the name itself holds ')'.
  std::size_t p = text.rfind(')');
  if (p == std::string::npos) return 0;
  int field = 2;
  std::size_t i = p + 1;
  // Counting starts at field 2. Each space, with any run after it, starts the next field, and the
  // loop stops with i on the first character of field 22. For ") S 1 …" the first space makes
  // field 3 and i moves onto 'S'.
  while (i < text.size() && field < 22) {
    if (text[i] == ' ') {
      ++field;
      while (i + 1 < text.size() && text[i + 1] == ' ') ++i;
    }
    ++i;
  }
  // Fewer than 22 fields within the bytes read gives 0.
  if (field != 22) return 0;
  return std::strtoull(text.c_str() + i, nullptr, 10);
}

std::string HostName() {
  char buf[256] = {};
  // The last byte is kept zero, so even a truncated name is terminated.
  if (::gethostname(buf, sizeof buf - 1) != 0) return std::string();
  return Ansi(buf);
}

std::string LoginName() {
  // From the environment: getpwuid would tie the static tool to the C library's NSS.
  for (const char* var : {"USER", "LOGNAME"})
    if (const char* user = std::getenv(var); user != nullptr && *user != '\0') return Ansi(user);
  return std::string();
}

void SleepMs(int ms) {
  // Zero or a negative time returns at once.
  if (ms <= 0) return;
  struct timespec ts {};
  ts.tv_sec = ms / 1000;
  ts.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
  // nanosleep writes the time still remaining into ts, so after a signal only the rest is slept.
  while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

// --- console ---------------------------------------------------------------------

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  // Skips argv[0] and passes the rest on unchanged; argc 0 gives an empty list.
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

// Nothing to do on POSIX: standard streams already pass bytes unchanged.
void UseUtf8Console() {}

// A password typed at a terminal stays visible here, as it always did; scripts
// pipe it in.

// --- time and sound ----------------------------------------------------------
std::uint32_t TickCount() {
  struct timespec ts {};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  std::uint64_t ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                     static_cast<std::uint64_t>(ts.tv_nsec / 1000000);
  // Truncated to 32 bits, so the count wraps about every 49.7 days.
  return static_cast<std::uint32_t>(ms);
}

LocalTime Now() {
  struct timespec ts {};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return FromTimespec(ts);
}

void WarningSound() {
  // The bell is written only to a terminal, so redirected error output gets no control character.
  if (::isatty(STDERR_FILENO)) {
    ssize_t r = ::write(STDERR_FILENO, "\a", 1);
    (void)r;
  }
}

namespace detail {
void KillThisProcess() {
  // SIGKILL cannot be caught or ignored, so nothing is flushed. abort keeps the [[noreturn]]
  // promise should raise return.
  raise(SIGKILL);
  std::abort();
}
} // namespace detail

} // namespace quintrel::platform

#endif // !_WIN32
