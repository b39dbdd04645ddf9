/*
 * Every dialog and beep goes through one replaceable MessagePort. By default that port is a silent
 * one that answers Cancel. ShowDlgBox clamps the kind, the buttons and the one-shot DlgPos, keeps
 * the position shown in LastDlgPos and resets DlgPos before the port shows the dialog. The other
 * helpers build their German texts in Windows-1252 and pass them to ShowDlgBox.
 */
#include "core/messages.h"

#include <algorithm>

#include "core/cp1252.h"

namespace quintrel {

int16_t DlgPos = 0;
int16_t LastDlgPos = 0;

namespace {

class SilentPort : public MessagePort {
public:
  int ShowDialog(const DlgRequest&) override { return mrCancel; }
  void Beep() override {}
};

SilentPort gSilent;
MessagePort* gPort = &gSilent;

const std::string kCRLF = "\r\n";

} // namespace

MessagePort* SetMessagePort(MessagePort* port) {
  // A caller never gets the silent port back: nullptr stands for it, so passing the returned value
  // to SetMessagePort restores the earlier state.
  MessagePort* old = gPort == &gSilent ? nullptr : gPort;
  gPort = port ? port : &gSilent;
  return old;
}

MessagePort* GetMessagePort() { return gPort; }

int ShowDlgBox(int kind, int buttons, const std::string& text, int32_t helpContext) {
  DlgRequest r;
  r.kind = std::clamp(kind, 1, 4);
  r.buttons = std::clamp(buttons, 0, 3);
  r.text = text;
  r.helpContext = helpContext;
  // Example: DlgPos 7 shows the dialog at position 4 and leaves LastDlgPos at 4, while the next
  // dialog starts from position 0.
  r.position = std::clamp<int>(DlgPos, 0, 4);
  LastDlgPos = static_cast<int16_t>(r.position);
  DlgPos = 0;
  return gPort->ShowDialog(r);
}

int Confirm(const std::string& text) { return ShowDlgBox(dkConfirm, dbYesNo, text, 0); }

void ErrorMsg(const std::string& text) {
  // The beep sounds before the modal dialog is shown, not after it is closed.
  gPort->Beep();
  ShowDlgBox(dkError, dbOK, text, 0);
}

void InfoMsg(const std::string& text) { ShowDlgBox(dkInfo, dbOK, text, 0); }

void Beep() { gPort->Beep(); }

void FileCreateError(const std::string& fileName) {
  ShowDlgBox(dkError, dbOK, fileName + " :" + kCRLF + kCRLF + Ansi("Datei kann nicht angelegt werden!"), 0);
}

void FileExistsError(const std::string& fileName) {
  ShowDlgBox(dkError, dbOK,
             fileName + " :" + kCRLF + kCRLF + Ansi("Datei existiert schon!") + "\r" +
                 Ansi("Überschreiben nicht zulässig!"),
             0);
}

void BadFileNameError(const std::string& fileName) {
  ShowDlgBox(dkError, dbOK, fileName + " :" + kCRLF + kCRLF + Ansi("Unzulässiger Dateiname!"), 0);
}

int ConfirmOverwrite(const std::string& fileName) {
  return ShowDlgBox(dkConfirm, dbYesNo,
                    fileName + " : " + "\r" + Ansi("Datei existiert schon!") + kCRLF + kCRLF + Ansi("Überschreiben?"), 0);
}

int ConfirmCreate(const std::string& fileName) {
  return ShowDlgBox(dkConfirm, dbYesNo,
                    fileName + " : " + "\r" + Ansi("Datei existiert nicht!") + kCRLF + kCRLF + Ansi("Neu anlegen?"), 0);
}

} // namespace quintrel
