#include "batch_console.h"

#include <cstdlib>
#include <cwchar>
#include <iostream>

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
#endif

#include "core/cp1252.h"

namespace quintrel::batch {

namespace {

std::string StdinLine() {
  std::string line;
  std::getline(std::cin, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

#ifdef _WIN32
std::string Utf8FromWide(const wchar_t* wide, std::size_t len) {
  if (len == 0) return std::string();
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(len), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(len), utf8.data(), n, nullptr, nullptr);
  return utf8;
}

UINT previousOutputCP = 0;

void RestoreOutputCP() {
  if (previousOutputCP != 0) ::SetConsoleOutputCP(previousOutputCP);
}
#endif

} // namespace

#ifdef _WIN32
std::vector<std::string> CommandLineArgs(int, char**) {
  std::vector<std::string> args;
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (!wide) return args;
  for (int i = 1; i < count; ++i) args.push_back(Utf8FromWide(wide[i], std::wcslen(wide[i])));
  ::LocalFree(wide);
  return args;
}

void SetUpConsole() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  const UINT cp = ::GetConsoleOutputCP();
  if (cp != 0 && cp != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8)) {
    previousOutputCP = cp;
    std::atexit(RestoreOutputCP);
  }
}

std::string ReadSecretLine() {
  const HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (!::GetConsoleMode(in, &mode)) return StdinLine();
  Print(stderr, "Passwort: ");
  ::SetConsoleMode(in, (mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT);
  std::wstring typed;
  wchar_t buf[256];
  for (;;) {
    DWORD got = 0;
    if (!::ReadConsoleW(in, buf, 256, &got, nullptr) || got == 0) break;
    typed.append(buf, got);
    if (typed.find(L'\n') != std::wstring::npos || typed.find(L'\r') != std::wstring::npos) break;
  }
  ::SetConsoleMode(in, mode);
  Print(stderr, "\n");  // the Enter key was not echoed
  typed = typed.substr(0, typed.find_first_of(L"\r\n"));
  return Utf8FromWide(typed.data(), typed.size());
}
#else
std::vector<std::string> CommandLineArgs(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void SetUpConsole() {}

std::string ReadSecretLine() { return StdinLine(); }
#endif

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
