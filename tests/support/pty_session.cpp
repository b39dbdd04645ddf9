/*
 * Runs a program under a pseudo-terminal on POSIX and keeps everything the terminal shows in
 * screen_. Start forks the child with a fixed terminal mode. ReadSome appends one read to screen_,
 * and WaitFor and Finish loop over it against a steady-clock deadline, while Type writes input.
 * Finish sets pid_ to -1 once the child is reaped, so the destructor kills and reaps only a
 * program still running. Without pseudo-terminals every call reports failure.
 */
#include "support/pty_session.h"

#ifndef _WIN32
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace quintrel::test {

bool PtyAvailable() { return true; }

PtySession::~PtySession() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  if (fd_ >= 0) ::close(fd_);
}

bool PtySession::Start(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> texts{program};
  texts.insert(texts.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The argv pointers point into texts, which is not resized afterwards and lives until execv runs
  // in the child.
  for (std::string& t : texts) argv.push_back(t.data());
  argv.push_back(nullptr);
  // Canonical line editing with echo: CR becomes NL on input and NL becomes CR NL on output, so a
  // typed "\n" shows on screen as "\r\n". VEOF 4 is Ctrl-D, VERASE 127 is DEL and VINTR 3 is
  // Ctrl-C.
  termios mode{};
  mode.c_iflag = ICRNL;
  mode.c_oflag = OPOST | ONLCR;
  mode.c_cflag = CS8 | CREAD;
  mode.c_lflag = ICANON | ECHO | ECHOE | ISIG;
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VEOF] = 4;
  mode.c_cc[VERASE] = 127;
  mode.c_cc[VINTR] = 3;
  const pid_t pid = ::forkpty(&fd_, nullptr, &mode, nullptr);
  if (pid < 0) return false;
  // In the child, a failed execv exits with 127, and Finish then returns 127.
  if (pid == 0) {
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  pid_ = pid;
  return true;
}

bool PtySession::ReadSome(int timeoutMs) {
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, timeoutMs) <= 0) return false;
  char buf[4096];
  const ssize_t n = ::read(fd_, buf, sizeof buf);
  if (n <= 0) return false;  // EIO once the program has closed the terminal
  screen_.append(buf, static_cast<std::size_t>(n));
  return true;
}

bool PtySession::WaitFor(const std::string& part, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (screen_.find(part) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    // The sleep happens only when a read failed before the deadline, for example EIO after the
    // program closed the terminal, so the loop does not spin.
    if (!ReadSome(static_cast<int>(left.count())) && std::chrono::steady_clock::now() < end) ::usleep(20000);
  }
  return true;
}

void PtySession::Type(const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
    // Only EINTR is retried; any other failure drops the rest of the text.
    if (n <= 0 && errno != EINTR) return;
    if (n > 0) done += static_cast<std::size_t>(n);
  }
}

int PtySession::Finish(int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  int status = 0;
  for (;;) {
    // Output is drained before each reap check so that a program blocked on a full terminal buffer
    // can go on and exit.
    while (ReadSome(50)) {}
    const pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) break;
    if (std::chrono::steady_clock::now() >= end) return -1;  // the destructor kills it
  }
  while (ReadSome(50)) {}
  pid_ = -1;
  // A death by signal gives 128 plus the signal number, so SIGKILL (9) gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace quintrel::test

#else

namespace quintrel::test {
bool PtyAvailable() { return false; }
PtySession::~PtySession() = default;
bool PtySession::Start(const std::string&, const std::vector<std::string>&) { return false; }
bool PtySession::ReadSome(int) { return false; }
bool PtySession::WaitFor(const std::string&, int) { return false; }
void PtySession::Type(const std::string&) {}
int PtySession::Finish(int) { return -1; }
} // namespace quintrel::test

#endif
