// POSIX side of the calls for unattended runs and the terminal: child processes fed
// on standard input, owner-only files, the password typed without echo.
#ifndef _WIN32

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/cp1252.h"
#include "platform/platform.h"

extern char** environ;

namespace quintrel::platform {

int RunProgramWithInput(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                        const std::vector<std::string>& env, int timeoutMs) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  ::posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
  const std::string path = Utf8(program);
  std::vector<std::string> texts{path};
  texts.insert(texts.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& t : texts) argv.push_back(t.data());
  argv.push_back(nullptr);
  std::vector<std::string> envTexts;
  for (char** e = environ; *e; ++e) envTexts.emplace_back(*e);
  envTexts.insert(envTexts.end(), env.begin(), env.end());
  std::vector<char*> envp;
  for (std::string& t : envTexts) envp.push_back(t.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(fds[0]);
  if (rc != 0) {
    ::close(fds[1]);
    return -1;
  }
  // A child that does not read its input must not block us: write without waiting.
  ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &old);
  std::size_t written = 0;
  const std::uint32_t start = TickCount();
  auto left = [&] { return timeoutMs - static_cast<int>(TickCount() - start); };
  while (written < input.size() && left() > 0) {
    const ssize_t n = ::write(fds[1], input.data() + written, input.size() - written);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{fds[1], POLLOUT, 0};
      ::poll(&p, 1, 100);
    } else if (n < 0 && errno != EINTR) {
      break;
    }
  }
  ::close(fds[1]);
  ::sigaction(SIGPIPE, &old, nullptr);
  int status = 0;
  for (;;) {
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (r < 0 && errno != EINTR) return -1;
    if (left() <= 0) {
      ::kill(pid, SIGKILL);
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
      return -1;
    }
    SleepMs(20);
  }
}

std::vector<std::string> ShellCommand(const std::string& commandLine) { return {"/bin/sh", "-c", commandLine}; }

bool FileOwnerOnly(const std::string& name, bool& ownerOnly) {
  struct stat st {};
  if (::stat(Utf8(name).c_str(), &st) != 0) return false;
  ownerOnly = S_ISREG(st.st_mode) && (st.st_mode & 077) == 0;
  return true;
}

bool ProtectForUser(const std::string&, std::string&) { return false; }
bool UnprotectForUser(const std::string&, std::string&) { return false; }

// From the environment: the user database would tie a static program to the
// C library it was linked with.
std::string CurrentUserName() {
  for (const char* name : {"LOGNAME", "USER"})
    if (const char* v = std::getenv(name); v && *v) return v;
  return std::string();
}

bool StdinIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }

bool ReadHiddenConsoleLine(const std::string& prompt, std::string& line) {
  termios old {};
  if (!::isatty(STDIN_FILENO) || ::tcgetattr(STDIN_FILENO, &old) != 0) return false;
  // Echo off before the prompt shows: what is typed right after it must neither
  // show nor be thrown away.
  termios quiet = old;
  quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
  quiet.c_lflag |= ECHONL;  // the Enter key still ends the line on the screen
  ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  std::fputs(prompt.c_str(), stderr);
  std::fflush(stderr);
  line.clear();
  char c = 0;
  ssize_t n = 0;
  while ((n = ::read(STDIN_FILENO, &c, 1)) == 1 && c != '\n') line += c;
  const bool interrupted = n < 0;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &old);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return !interrupted || !line.empty();
}

} // namespace quintrel::platform

#endif
