/*
 * Starts and waits for child processes with the same calls on Windows and POSIX. Actions
 * registered by name at static initialisation are run when the test program is started with
 * kChildFlag, the action name and its arguments. ChildProcess stores the running child in id_,
 * which is -1 when there is none. Start first waits for any earlier child, and Wait clears id_
 * before it blocks, so the destructor and move assignment never wait for the same child twice.
 * Signal and AwaitSignal pass a one-file message between processes.
 */
#include "support/child_process.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "platform/cp1252.h"
#include "platform/platform.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#endif

namespace quintrel::test {
namespace {

constexpr const char* kChildFlag = "--quintrel-child";

// A function-local static, so registrars in other translation units find the map already
// constructed whatever the order of static initialisation.
std::map<std::string, ChildActionFn>& Actions() {
  static std::map<std::string, ChildActionFn> actions;
  return actions;
}

std::string SelfProgram() { return Utf8(platform::ProgramPath()); }

#ifdef _WIN32
std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return std::wstring();
  // The first call only measures the length of the wide string; the second converts into a buffer
  // of that size.
  int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
  return w;
}

// One argument as the C runtime of the child splits its command line again.
std::wstring QuoteArg(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring q = L"\"";
  std::size_t slashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    q.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
    slashes = 0;
    q += c;
  }
  q.append(slashes * 2, L'\\');
  return q + L"\"";
}

HANDLE OpenStream(const std::string& path, bool write) {
  // The handle is inheritable, and CreateProcessW is called with inheritance on, so the child gets
  // these files as its streams.
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  return ::CreateFileW(Wide(path).c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &sa,
                       write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}
#endif

} // namespace

ChildActionRegistrar::ChildActionRegistrar(const char* name, ChildActionFn fn) { Actions()[name] = fn; }

ChildProcess::~ChildProcess() { Wait(); }

ChildProcess::ChildProcess(ChildProcess&& other) noexcept : id_(other.id_), pid_(other.pid_) { other.id_ = -1; }

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    Wait();
    id_ = other.id_;
    pid_ = other.pid_;
    other.id_ = -1;
  }
  return *this;
}

bool ChildProcess::StartAction(const std::string& action, const std::vector<std::string>& args,
                               const ChildIo& io) {
  std::vector<std::string> all = {kChildFlag, action};
  all.insert(all.end(), args.begin(), args.end());
  return Start(SelfProgram(), all, io);
}

#ifdef _WIN32
bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& args, const ChildIo& io) {
  Wait();
  std::wstring line = QuoteArg(Wide(program));
  for (const std::string& a : args) line += L" " + QuoteArg(Wide(a));
  HANDLE in = io.in.empty() ? ::GetStdHandle(STD_INPUT_HANDLE) : OpenStream(io.in, false);
  HANDLE out = io.out.empty() ? ::GetStdHandle(STD_OUTPUT_HANDLE) : OpenStream(io.out, true);
  HANDLE err = io.err.empty() ? ::GetStdHandle(STD_ERROR_HANDLE) : OpenStream(io.err, true);
  // The child takes the environment as it is at its start: the extra entries are
  // set around CreateProcessW and put back afterwards.
  std::vector<std::pair<std::wstring, std::wstring>> saved;
  for (const std::string& e : io.env) {
    const std::size_t eq = e.find('=');
    const std::wstring name = Wide(e.substr(0, eq)), value = Wide(e.substr(eq + 1));
    wchar_t old[4096];
    DWORD n = ::GetEnvironmentVariableW(name.c_str(), old, 4096);
    // A variable that was not set is remembered as a single NUL; the restore loop removes that
    // variable again.
    saved.emplace_back(name, n > 0 && n < 4096 ? std::wstring(old, n) : std::wstring(1, L'\0'));
    ::SetEnvironmentVariableW(name.c_str(), value.c_str());
  }
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in;
  si.hStdOutput = out;
  si.hStdError = err;
  PROCESS_INFORMATION pi{};
  // Under wine a start is refused now and then while the wineserver is busy; a
  // second try a moment later goes through.
  BOOL ok = FALSE;
  for (int attempt = 0; attempt < 3 && !ok; ++attempt) {
    if (attempt > 0) ::Sleep(200);
    ok = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
  }
  for (const auto& [name, value] : saved)
    ::SetEnvironmentVariableW(name.c_str(), value == std::wstring(1, L'\0') ? nullptr : value.c_str());
  // Only the parent's copies of files it opened itself are closed; the child keeps its inherited
  // ones, and the parent's own standard handles stay open.
  if (!io.in.empty() && in != INVALID_HANDLE_VALUE) ::CloseHandle(in);
  if (!io.out.empty() && out != INVALID_HANDLE_VALUE) ::CloseHandle(out);
  if (!io.err.empty() && err != INVALID_HANDLE_VALUE) ::CloseHandle(err);
  if (!ok) return false;
  ::CloseHandle(pi.hThread);
  id_ = reinterpret_cast<std::intptr_t>(pi.hProcess);
  pid_ = pi.dwProcessId;
  return true;
}

int ChildProcess::Wait() {
  if (id_ == -1) return -1;
  HANDLE h = reinterpret_cast<HANDLE>(id_);
  id_ = -1;
  ::WaitForSingleObject(h, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(h, &code);
  ::CloseHandle(h);
  return static_cast<int>(code);
}
#else
bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& args, const ChildIo& io) {
  Wait();
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> argp;
  for (std::string& a : argv) argp.push_back(a.data());
  argp.push_back(nullptr);
  // The copy outlives the fork in the child until execv, because putenv keeps a pointer to the
  // string rather than copying it.
  std::vector<std::string> env = io.env;
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    auto redirect = [](const std::string& path, int flags, int target) {
      if (path.empty()) return;
      const int fd = open(path.c_str(), flags, 0644);
      // If a stream file cannot be opened, or execv fails, the child exits with 127. Start has
      // already returned true by then, so the failure shows only as that exit code from Wait.
      if (fd < 0) _exit(127);
      dup2(fd, target);
      close(fd);
    };
    redirect(io.in, O_RDONLY, 0);
    redirect(io.out, O_WRONLY | O_CREAT | O_TRUNC, 1);
    redirect(io.err, O_WRONLY | O_CREAT | O_TRUNC, 2);
    for (std::string& e : env) putenv(e.data());
    execv(program.c_str(), argp.data());
    _exit(127);
  }
  id_ = pid;
  pid_ = static_cast<std::uint32_t>(pid);
  return true;
}

int ChildProcess::Wait() {
  if (id_ == -1) return -1;
  const pid_t pid = static_cast<pid_t>(id_);
  id_ = -1;
  int status = 0;
  // waitpid is repeated until it succeeds, for example after an interruption by a signal.
  while (waitpid(pid, &status, 0) < 0) {
  }
  // A child killed by SIGKILL gives 128 + 9 = 137, the value of kKilledExitCode.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}
#endif

int RunChildAction(const std::string& action, const std::vector<std::string>& args) {
  ChildProcess child;
  if (!child.StartAction(action, args)) return -1;
  return child.Wait();
}

bool RunChildActionIfAsked(int argc, char** argv, int& result) {
  if (argc < 3 || std::string(argv[1]) != kChildFlag) return false;
  const auto it = Actions().find(argv[2]);
  // An unknown action name gives 126; the action receives the arguments after its name.
  result = it == Actions().end() ? 126 : it->second(std::vector<std::string>(argv + 3, argv + argc));
  return true;
}

void Signal(const std::string& path, const std::string& content) {
  // The content is written under a temporary name and then renamed, so the final path never
  // appears half written.
  const std::string part = path + ".part";
  std::ofstream(part, std::ios::binary) << content;
  std::filesystem::rename(part, path);
}

bool AwaitSignal(const std::string& path, int timeoutSeconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  // Under wine a renamed file has been seen before its content could be read,
  // so wait until a byte of it can be.
  for (;;) {
    std::ifstream in(path, std::ios::binary);
    char c;
    // Success needs at least one readable byte, so a signal file with empty content is never seen;
    // polling runs every 5 ms until the timeout.
    if (in && in.get(c)) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

} // namespace quintrel::test
