#pragma once
// A program run on a pseudo-terminal, as a user at a terminal runs it: what it
// writes is read back as the terminal shows it (echo included), what is typed is
// written to it. POSIX only; the Windows console has no such thing to test with.
#include <string>
#include <vector>

namespace quintrel::test {

class PtySession {
public:
  PtySession() = default;
  ~PtySession();  // ends a program still running
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Starts program with args on a new terminal; false when it cannot be started.
  bool Start(const std::string& program, const std::vector<std::string>& args);
  // Reads until the screen so far holds part: false after timeoutMs.
  bool WaitFor(const std::string& part, int timeoutMs = 20000);
  // Types text (a line end as "\n").
  void Type(const std::string& text);
  // Reads to the end and waits for the program: its exit code, -1 after timeoutMs
  // (the program is then killed).
  int Finish(int timeoutMs = 60000);
  // Everything the terminal showed so far.
  const std::string& Screen() const { return screen_; }

private:
  bool ReadSome(int timeoutMs);
  int fd_ = -1;
  int pid_ = -1;
  std::string screen_;
};

// Whether this platform can run a program on a pseudo-terminal.
bool PtyAvailable();

} // namespace quintrel::test
