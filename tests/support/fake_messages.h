#pragma once
// A recording message port for tests: every dialog and beep is kept in order,
// answers are taken from a script (default: the button set's first answer is not
// assumed; an empty script answers Cancel, which callers treat as No).
#include <deque>
#include <string>
#include <vector>

#include "core/messages.h"

namespace quintrel::test {

struct RecordedDialog {
  int kind = 0;
  int buttons = 0;
  std::string text;       // Windows-1252
  int position = 0;
  bool beepBefore = false; // a beep came right before this dialog
};

class FakeMessages : public MessagePort {
public:
  FakeMessages();             // installs itself
  ~FakeMessages() override;   // restores the previous port

  int ShowDialog(const DlgRequest& request) override;
  void Beep() override;

  // Scripted answers, used in order; when used up, dialogs answer defaultAnswer.
  void Answer(int result) { answers.push_back(result); }
  int defaultAnswer = mrCancel;

  std::vector<RecordedDialog> dialogs;
  int beeps = 0;
  // Texts of all dialogs in UTF-8, for readable assertions.
  std::vector<std::string> Texts() const;
  std::string LastText() const; // UTF-8, empty when none
  void Clear() { dialogs.clear(); beeps = 0; pendingBeep = false; }

private:
  std::deque<int> answers;
  bool pendingBeep = false;
  MessagePort* previous = nullptr;
};

} // namespace quintrel::test
