#pragma once
// The program's message and confirmation operations. The logic calls these free
// functions; the window system (or a test fake) is installed as the MessagePort.
#include <cstdint>
#include <string>

namespace quintrel {

enum ModalResult : int { mrNone = 0, mrOK = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

enum DlgKind : int { dkConfirm = 1, dkError = 2, dkInfo = 3, dkWarning = 4 };

// 0 OK; 1 OK+Abbrechen; 2 Ja+Nein; 3 Ja+Nein+Abbrechen.
enum DlgButtons : int { dbOK = 0, dbOKCancel = 1, dbYesNo = 2, dbYesNoCancel = 3 };

// What one dialog asks of the window system: kind and buttons already clamped,
// position already taken from DlgPos (0 centre .. 4 bottom right).
struct DlgRequest {
  int kind = dkInfo;
  int buttons = dbOK;
  std::string text;       // Windows-1252
  int32_t helpContext = 0;
  int position = 0;
};

class MessagePort {
public:
  virtual ~MessagePort() = default;
  // Shows the dialog modally; returns the modal result (Cancel when closed by the close box).
  virtual int ShowDialog(const DlgRequest& request) = 0;
  // The system's default warning sound.
  virtual void Beep() = 0;
};

// Installs the port every message goes to; nullptr restores the silent default
// (every dialog answers Cancel). Returns the previous port.
MessagePort* SetMessagePort(MessagePort* port);
MessagePort* GetMessagePort();

// One-shot position for the next dialog and the position the last one was shown at.
extern int16_t DlgPos;
extern int16_t LastDlgPos;

int ShowDlgBox(int kind, int buttons, const std::string& text, int32_t helpContext);
int Confirm(const std::string& text);
void ErrorMsg(const std::string& text);
void InfoMsg(const std::string& text);
void Beep();
void FileCreateError(const std::string& fileName);
void FileExistsError(const std::string& fileName);
void BadFileNameError(const std::string& fileName);
int ConfirmOverwrite(const std::string& fileName);
int ConfirmCreate(const std::string& fileName);

} // namespace quintrel
