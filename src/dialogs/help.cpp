#include "dialogs/help.h"

#include <cstdlib>

#include "core/cp1252.h"
#include "core/messages.h"
#include "core/paths.h"

namespace quintrel {

namespace {

// Context number right-aligned in eight characters, two blanks, the page name.
const char* const kTopicMap[] = {
    "    1000  allgbed",
    "    2000  deffilterl",
    "    4000  startdir",
    "    3000  vbasdat",
    "    6000  kontrollkarte",
    "    6010  verlauf",
    "    7000  qcregeln",
};

// Help errors go where they do not cover the dialog help was asked from; the
// remembered position stays that of the dialog.
void HelpError(const std::string& text, bool extraBeep) {
  int16_t last = LastDlgPos;
  DlgPos = last == 0 ? 4 : 0;
  if (extraBeep) Beep();
  ErrorMsg(text);
  LastDlgPos = last;
}

} // namespace

std::string HelpPageFor(int32_t context) {
  for (const char* entry : kTopicMap) {
    std::string e = entry;
    long n = std::strtol(e.substr(0, 8).c_str(), nullptr, 10);
    if (n == context) return e.substr(10);
  }
  return std::string();
}

std::string HelpPagePath(const std::string& page) { return "/html/" + page + ".htm"; }

std::string HelpTopicAddress(const std::string& helpFile, const std::string& page) {
  return helpFile + "::" + HelpPagePath(page);
}

bool HelpFileOK(const std::string& helpFile) {
  if (!helpFile.empty() && FileExists(helpFile)) return true;
  HelpError(Ansi("Hilfe-Datei nicht vorhanden!"), true);
  return false;
}

void ShowHelpContents(const std::string& helpFile) {
  if (!HelpFileOK(helpFile)) return;
  if (GetHelpViewer()) GetHelpViewer()->ShowContents(helpFile);
}

void ShowHelpTopic(const std::string& helpFile, int32_t context) {
  if (context < 1) {
    ShowHelpContents(helpFile);
    return;
  }
  if (!HelpFileOK(helpFile)) return;
  std::string page = HelpPageFor(context);
  if (page.empty()) {
    HelpError(Ansi("Kein aktueller Hilfetext vorhanden!"), false);
    return;
  }
  if (GetHelpViewer()) GetHelpViewer()->ShowTopic(helpFile, HelpPagePath(page));
}

} // namespace quintrel
