#pragma once
// The terminal side of quintrel-batch: every dialog of the program goes to standard
// error, the transfer log to standard output, both in UTF-8.
#include <cstdio>
#include <string>
#include <vector>

#include "chart/qc_settings.h"
#include "chart/transfer_log.h"
#include "core/messages.h"

namespace quintrel::batch {

// Answers confirmations with Yes only when the user said so on the command line.
class ConsoleMessages : public MessagePort {
public:
  explicit ConsoleMessages(bool answerYes, std::FILE* out = stderr);
  ~ConsoleMessages() override;
  ConsoleMessages(const ConsoleMessages&) = delete;
  ConsoleMessages& operator=(const ConsoleMessages&) = delete;

  int ShowDialog(const DlgRequest& request) override;
  void Beep() override {}

private:
  bool answerYes_;
  std::FILE* out_;
  MessagePort* previous_;
};

class ConsoleLogView : public TransferLogView {
public:
  explicit ConsoleLogView(std::FILE* out = stdout) : out_(out) {}
  void ShowLog(const TransferLog& log, int position) override;
  bool MarksNewValues() const override { return false; }
  // Entries of the last log shown that wrote nothing.
  int RefusedEntries() const { return refused_; }
  // Values of the last log shown held back as out of control.
  int HeldValues() const { return held_; }

private:
  std::FILE* out_;
  int refused_ = 0;
  int held_ = 0;
};

// Keeps the log instead of printing it, with the out-of-control findings among the
// values the run took (read while the charts are as the run left them).
class RecordingLogView : public TransferLogView {
public:
  void ShowLog(const TransferLog& log, int position) override;
  bool MarksNewValues() const override { return false; }
  int RefusedEntries() const { return refused_; }
  int HeldValues() const { return held_; }
  const std::vector<std::string>& Lines() const { return lines_; }
  const std::vector<std::string>& OutOfControl() const { return outOfControl_; }
  // The rule sets the findings are judged by; they must outlive the transfer.
  void SetQcSettings(const QcSettings* settings) { qc_ = settings; }

private:
  const QcSettings* qc_ = nullptr;
  std::vector<std::string> lines_;
  std::vector<std::string> outOfControl_;
  int refused_ = 0;
  int held_ = 0;
};

// Takes every dialog's text instead of showing it; questions are answered No.
class RecordingMessages : public MessagePort {
public:
  RecordingMessages();
  ~RecordingMessages() override;
  RecordingMessages(const RecordingMessages&) = delete;
  RecordingMessages& operator=(const RecordingMessages&) = delete;
  int ShowDialog(const DlgRequest& request) override;
  void Beep() override {}
  // The texts so far, line breaks as blanks, joined by " / ".
  std::string Text() const;

private:
  std::vector<std::string> texts_;
  MessagePort* previous_;
};

// The values of log held back as out of control.
int HeldValuesOf(const TransferLog& log);

// Windows-1252 text as UTF-8 lines: CR LF and lone CR become line breaks.
std::string TerminalText(const std::string& ansi);
// The same, appended to out.
void AppendTerminalText(std::string& out, std::string_view ansi);
// The caption of a dialog kind.
std::string KindCaption(int kind);

// Writes UTF-8 text as it is.
void Print(std::FILE* out, const std::string& utf8);

// The arguments after the program name, in UTF-8. On Windows they are read as
// UTF-16 from the process, so names outside the console's code page arrive whole.
std::vector<std::string> CommandLineArgs(int argc, char** argv);
// Standard output and error take the UTF-8 bytes as they are: on Windows the
// console shows UTF-8 and no CR is put before a line feed.
void SetUpConsole();
// The password line, without its line end: typed at a terminal without echo after
// the prompt, otherwise one line of standard input (a pipe or a file).
std::string ReadSecretLine(const std::string& prompt = "Passwort: ");

} // namespace quintrel::batch
