/*
 * Routes the program's dialogs and transfer logs either to the terminal or into memory.
 * ConsoleMessages and RecordingMessages make themselves the message port when constructed and put
 * the previous port back when destroyed, so nested instances must be destroyed in reverse order of
 * creation. Message text arrives in Windows-1252 with CR line breaks; AppendTerminalText turns it
 * into UTF-8 with LF breaks before Print writes it and flushes. Both log views keep the
 * refused-entry and held-value counts of the last log they were shown, and the recording view also
 * keeps its lines and out-of-control findings.
 */
#include "batch_console.h"

#include <iostream>

#include "app/watch_qc.h"
#include "core/cp1252.h"
#include "platform/platform.h"

namespace quintrel::batch {

namespace {

// Drops a trailing CR so that a password piped from a CR LF file arrives without its line end. At
// end of input the line stays empty and "" is returned.
std::string StdinLine() {
  std::string line;
  std::getline(std::cin, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

} // namespace

std::vector<std::string> CommandLineArgs(int argc, char** argv) {
  return platform::CommandLineArguments(argc, argv);
}

void SetUpConsole() { platform::UseUtf8Console(); }

std::string ReadSecretLine(const std::string& prompt) {
  std::string line;
  // A false result from the hidden console read (for example, input that is not a terminal) falls
  // back to one plain line of standard input.
  return platform::ReadHiddenConsoleLine(prompt, line) ? line : StdinLine();
}

std::string TerminalText(const std::string& ansi) {
  std::string text;
  AppendTerminalText(text, ansi);
  return text;
}

// Each CR becomes one LF, and an LF right after a CR is swallowed: "A\r\nB\rC" becomes "A\nB\nC".
// A lone LF without a CR passes through AppendUtf8 as it is.
void AppendTerminalText(std::string& out, std::string_view ansi) {
  // A line break inside a message is CR or CR LF; the terminal takes LF.
  for (std::size_t cr; (cr = ansi.find('\r')) != std::string_view::npos;) {
    AppendUtf8(out, ansi.substr(0, cr));
    out += '\n';
    ansi.remove_prefix(cr + 1);
    if (!ansi.empty() && ansi.front() == '\n') ansi.remove_prefix(1);
  }
  AppendUtf8(out, ansi);
}

std::string KindCaption(int kind) {
  switch (kind) {
    case dkConfirm: return "Bestätigen";
    case dkError: return "Fehler";
    case dkWarning: return "Warnung";
    // Information and any unknown kind share this caption.
    default: return "Information";
  }
}

void Print(std::FILE* out, const std::string& utf8) {
  // Flushes after every write so that stdout and stderr stay in order, including around child
  // programs.
  std::fwrite(utf8.data(), 1, utf8.size(), out);
  std::fflush(out);
}

ConsoleMessages::ConsoleMessages(bool answerYes, std::FILE* out)
    : answerYes_(answerYes), out_(out), previous_(SetMessagePort(this)) {}

ConsoleMessages::~ConsoleMessages() { SetMessagePort(previous_); }

int ConsoleMessages::ShowDialog(const DlgRequest& request) {
  std::string text = KindCaption(request.kind) + ": " + TerminalText(request.text) + "\n";
  // Buttons with no Yes/No or OK/Cancel choice return mrOK. A question is answered from the --yes
  // flag, and the chosen answer is printed under the message.
  int result = mrOK;
  switch (request.buttons) {
    case dbYesNo:
    case dbYesNoCancel:
      result = answerYes_ ? mrYes : mrNo;
      text += answerYes_ ? "  -> Ja (--yes)\n" : "  -> Nein (ohne --yes)\n";
      break;
    case dbOKCancel:
      result = answerYes_ ? mrOK : mrCancel;
      text += answerYes_ ? "  -> OK (--yes)\n" : "  -> Abbrechen (ohne --yes)\n";
      break;
    default:
      break;
  }
  Print(out_, text);
  return result;
}

int HeldValuesOf(const TransferLog& log) {
  int held = 0;
  // Adds up the held values over all entries; a log with no entries gives 0.
  for (const LogEntryInfo& e : log.Entries()) held += static_cast<int>(e.held.size());
  return held;
}

void ConsoleLogView::ShowLog(const TransferLog& log, int /*position*/) {
  refused_ = log.RefusedEntries();
  held_ = HeldValuesOf(log);
  // One write for the whole log: a long run's log has thousands of lines.
  std::string text;
  std::size_t size = 0;
  for (const std::string& line : log.Lines()) size += line.size() + 1;
  // Allows an eighth more room because non-ASCII Windows-1252 bytes grow to two or three bytes in
  // UTF-8. For example, 1000 bytes of lines reserve 1125.
  text.reserve(size + size / 8);
  for (const std::string& line : log.Lines()) {
    AppendTerminalText(text, line);
    text += '\n';
  }
  Print(out_, text);
}

void RecordingLogView::ShowLog(const TransferLog& log, int /*position*/) {
  lines_ = log.Lines();
  refused_ = log.RefusedEntries();
  held_ = HeldValuesOf(log);
  // The findings are read now, while the charts are still as the run left them.
  outOfControl_ = OutOfControlFindings(log, qc_);
}

RecordingMessages::RecordingMessages() : previous_(SetMessagePort(this)) {}

RecordingMessages::~RecordingMessages() { SetMessagePort(previous_); }

int RecordingMessages::ShowDialog(const DlgRequest& request) {
  std::string text;
  // Any run of CR or LF becomes a single blank: "A\r\nB" is kept as "A B".
  for (char c : request.text) {
    if (c == '\r' || c == '\n') {
      if (!text.empty() && text.back() != ' ') text += ' ';
    } else {
      text += c;
    }
  }
  texts_.push_back(text);
  // Questions are refused without asking: Yes/No gives No, OK/Cancel gives Cancel.
  switch (request.buttons) {
    case dbYesNo:
    case dbYesNoCancel: return mrNo;
    case dbOKCancel: return mrCancel;
    default: return mrOK;
  }
}

std::string RecordingMessages::Text() const {
  std::string all;
  // The first text gets no separator; the others follow after " / ".
  for (const std::string& t : texts_) all += (all.empty() ? "" : " / ") + t;
  return all;
}

} // namespace quintrel::batch
