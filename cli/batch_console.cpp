#include "batch_console.h"

#include <iostream>

#include "core/cp1252.h"
#include "platform/platform.h"

namespace quintrel::batch {

namespace {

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

std::string ReadSecretLine() {
  std::string line;
  return platform::ReadHiddenConsoleLine("Passwort: ", line) ? line : StdinLine();
}

std::string TerminalText(const std::string& ansi) {
  std::string text;
  for (std::size_t i = 0; i < ansi.size(); ++i) {
    if (ansi[i] == '\r') {
      text += '\n';
      if (i + 1 < ansi.size() && ansi[i + 1] == '\n') ++i;
    } else {
      text += ansi[i];
    }
  }
  return Utf8(text);
}

std::string KindCaption(int kind) {
  switch (kind) {
    case dkConfirm: return "Bestätigen";
    case dkError: return "Fehler";
    case dkWarning: return "Warnung";
    default: return "Information";
  }
}

void Print(std::FILE* out, const std::string& utf8) {
  std::fwrite(utf8.data(), 1, utf8.size(), out);
  std::fflush(out);
}

ConsoleMessages::ConsoleMessages(bool answerYes, std::FILE* out)
    : answerYes_(answerYes), out_(out), previous_(SetMessagePort(this)) {}

ConsoleMessages::~ConsoleMessages() { SetMessagePort(previous_); }

int ConsoleMessages::ShowDialog(const DlgRequest& request) {
  std::string text = KindCaption(request.kind) + ": " + TerminalText(request.text) + "\n";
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

void ConsoleLogView::ShowLog(const TransferLog& log, int /*position*/) {
  refused_ = log.RefusedEntries();
  // One write for the whole log: a long run's log has thousands of lines.
  std::string text;
  for (const std::string& line : log.Lines()) text += TerminalText(line) + "\n";
  Print(out_, text);
}

} // namespace quintrel::batch
