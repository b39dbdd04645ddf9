#pragma once
// Other processes for the tests, the same way on Linux and on Windows (where there
// is no fork): a program started with its standard streams in files, or this test
// program itself running a child action, a function registered by name with
// QUINTREL_CHILD_ACTION. The test programs' main (support/main) runs the action
// when started with --quintrel-child NAME ARGS...
#include <cstdint>
#include <string>
#include <vector>

namespace quintrel::test {

// The exit code of a process that was killed outright: 128 + SIGKILL, as a shell
// reports it; the fault injection's kill mode ends a Windows process with it too.
inline constexpr int kKilledExitCode = 137;

using ChildActionFn = int (*)(const std::vector<std::string>& args);

struct ChildActionRegistrar {
  ChildActionRegistrar(const char* name, ChildActionFn fn);
};

#define QUINTREL_CHILD_ACTION(name)                                                              \
  static int name##_ChildAction(const std::vector<std::string>& args);                          \
  static const ::quintrel::test::ChildActionRegistrar name##_Registrar(#name, name##_ChildAction); \
  static int name##_ChildAction([[maybe_unused]] const std::vector<std::string>& args)

// Standard streams of a child ("" = the test program's own) and "NAME=value"
// entries added to its environment.
struct ChildIo {
  std::string in, out, err;
  std::vector<std::string> env;
};

class ChildProcess {
public:
  ChildProcess() = default;
  ~ChildProcess();  // waits for a child still running
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;

  // Starts program with args (paths in UTF-8); false when it cannot be started.
  bool Start(const std::string& program, const std::vector<std::string>& args, const ChildIo& io = {});
  // Starts this test program running the named child action.
  bool StartAction(const std::string& action, const std::vector<std::string>& args, const ChildIo& io = {});
  // Waits for the end: the exit code (128 + the signal after a signal), -1 when
  // nothing was started.
  int Wait();
  // The process id of the last child started.
  std::uint32_t Id() const { return pid_; }

private:
  std::intptr_t id_ = -1;  // process id or process handle while it may run
  std::uint32_t pid_ = 0;
};

// Runs the named action in a child process to its end: its exit code.
int RunChildAction(const std::string& action, const std::vector<std::string>& args = {});

// Runs the action named on the command line, if there is one: true and its exit
// code in result, else false.
bool RunChildActionIfAsked(int argc, char** argv, int& result);

// A file that tells another process something: Signal creates it whole with the
// content, AwaitSignal waits until its content can be read (false after the
// timeout in seconds).
void Signal(const std::string& path, const std::string& content = "x");
bool AwaitSignal(const std::string& path, int timeoutSeconds = 60);

} // namespace quintrel::test
