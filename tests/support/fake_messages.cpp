/*
 * Records each dialog together with whether a beep came since the dialog before it. Answers come
 * from the scripted queue, and defaultAnswer is used once the queue is empty.
 */
#include "support/fake_messages.h"

#include "core/cp1252.h"

namespace quintrel::test {

FakeMessages::FakeMessages() { previous = SetMessagePort(this); }
FakeMessages::~FakeMessages() { SetMessagePort(previous); }

int FakeMessages::ShowDialog(const DlgRequest& r) {
  dialogs.push_back({r.kind, r.buttons, r.text, r.position, pendingBeep});
  // Only the first dialog after a beep is marked, however many beeps came before it.
  pendingBeep = false;
  if (answers.empty()) return defaultAnswer;
  int a = answers.front();
  answers.pop_front();
  return a;
}

void FakeMessages::Beep() {
  ++beeps;
  pendingBeep = true;
}

std::vector<std::string> FakeMessages::Texts() const {
  std::vector<std::string> out;
  for (const auto& d : dialogs) out.push_back(Utf8(d.text));
  return out;
}

std::string FakeMessages::LastText() const { return dialogs.empty() ? std::string() : Utf8(dialogs.back().text); }

} // namespace quintrel::test
