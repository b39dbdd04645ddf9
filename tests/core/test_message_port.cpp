// The message port as the logic sees it: what each operation asks of the window
// system, and that only the answer of the dialog comes back.
#include <gtest/gtest.h>

#include <vector>

#include "core/messages.h"

using namespace quintrel;

namespace {

// Records every request and beep; answers from a fixed list.
class RecordingPort : public MessagePort {
public:
  // Installing itself on construction and putting the previous port back on destruction gives each
  // loop pass a fresh recorder and leaves the global port as it was found.
  RecordingPort() { previous_ = SetMessagePort(this); }
  ~RecordingPort() override { SetMessagePort(previous_); }
  // Each dialog is stored with a flag telling whether Beep was called since the dialog before it;
  // clearing the flag ties a beep to the next dialog only, so a beep after a dialog never counts
  // as beepBefore.
  int ShowDialog(const DlgRequest& r) override {
    requests.push_back(r);
    beepBefore.push_back(pendingBeep_);
    pendingBeep_ = false;
    return answer;
  }
  void Beep() override {
    ++beeps;
    pendingBeep_ = true;
  }
  // Returned unchanged by every ShowDialog call; left at mrCancel unless a case sets it.
  int answer = mrCancel;
  std::vector<DlgRequest> requests;
  std::vector<bool> beepBefore;
  int beeps = 0;

private:
  MessagePort* previous_ = nullptr;
  bool pendingBeep_ = false;
};

TEST(MessagePort, ConfirmAsksYesNoWithoutBeepAndReturnsTheAnswer) {
  for (int answer : {int(mrYes), int(mrNo), int(mrCancel)}) {  // Cancel: closed with the close box
    RecordingPort port;
    port.answer = answer;
    // Confirm must hand back whatever the port answered, for each of the three answers, and ask
    // with Yes/No buttons, no help context and no beep.
    EXPECT_EQ(Confirm("Beenden?"), answer);
    ASSERT_EQ(port.requests.size(), 1u);
    EXPECT_EQ(port.requests[0].kind, dkConfirm);
    EXPECT_EQ(port.requests[0].buttons, dbYesNo);
    EXPECT_EQ(port.requests[0].text, "Beenden?");
    EXPECT_EQ(port.requests[0].helpContext, 0);
    EXPECT_EQ(port.beeps, 0);
  }
}

// Each case names an operation, the kind and buttons it must ask for, and whether a beep must come
// before its single dialog.
TEST(MessagePort, OperationsAndWhatTheyAsk) {
  struct Case {
    const char* name;
    void (*call)();
    int kind, buttons;
    bool beep;
  };
  const Case cases[] = {
      {"ErrorMsg", [] { ErrorMsg("x"); }, dkError, dbOK, true},
      {"InfoMsg", [] { InfoMsg("x"); }, dkInfo, dbOK, false},
      {"FileCreateError", [] { FileCreateError("x"); }, dkError, dbOK, false},
      {"FileExistsError", [] { FileExistsError("x"); }, dkError, dbOK, false},
      {"BadFileNameError", [] { BadFileNameError("x"); }, dkError, dbOK, false},
      {"ConfirmOverwrite", [] { ConfirmOverwrite("x"); }, dkConfirm, dbYesNo, false},
      {"ConfirmCreate", [] { ConfirmCreate("x"); }, dkConfirm, dbYesNo, false},
  };
  for (const auto& c : cases) {
    RecordingPort port;
    c.call();
    ASSERT_EQ(port.requests.size(), 1u) << c.name;
    EXPECT_EQ(port.requests[0].kind, c.kind) << c.name;
    EXPECT_EQ(port.requests[0].buttons, c.buttons) << c.name;
    // beepBefore checks the order as well as the count: a beep given after the dialog would still
    // raise beeps but leave this false.
    EXPECT_EQ(port.beepBefore[0], c.beep) << c.name;
    EXPECT_EQ(port.beeps, c.beep ? 1 : 0) << c.name;
  }
}

// Beep reaches the port directly and opens no dialog.
TEST(MessagePort, BeepAloneShowsNoDialog) {
  RecordingPort port;
  Beep();
  EXPECT_EQ(port.beeps, 1);
  EXPECT_TRUE(port.requests.empty());
}

// Values out of range are clamped: kind 0 rises to dkConfirm and 9 falls to dkWarning, buttons -1
// become dbOK and 7 dbYesNoCancel, position -2 becomes 0 and 9 becomes 4, while kind 3, buttons 1
// and position 2 pass as they are.
TEST(MessagePort, ShowDlgBoxClampsKindButtonsAndPositionAndPassesHelpContext) {
  struct Case {
    int kind, buttons, dlgPos;
    int wantKind, wantButtons, wantPos;
  };
  const Case cases[] = {
      {4, 3, 4, dkWarning, dbYesNoCancel, 4},
      {0, -1, -2, dkConfirm, dbOK, 0},
      {9, 7, 9, dkWarning, dbYesNoCancel, 4},
      {3, 1, 2, dkInfo, dbOKCancel, 2},
  };
  for (const auto& c : cases) {
    RecordingPort port;
    port.answer = mrOK;
    // DlgPos is global state read by the next dialog, so it is set right before the call.
    DlgPos = static_cast<int16_t>(c.dlgPos);
    EXPECT_EQ(ShowDlgBox(c.kind, c.buttons, "Text", 4711), mrOK);
    ASSERT_EQ(port.requests.size(), 1u);
    EXPECT_EQ(port.requests[0].kind, c.wantKind) << c.kind;
    EXPECT_EQ(port.requests[0].buttons, c.wantButtons) << c.buttons;
    EXPECT_EQ(port.requests[0].position, c.wantPos) << c.dlgPos;
    EXPECT_EQ(port.requests[0].helpContext, 4711);
    // LastDlgPos keeps the clamped position the dialog actually used, while DlgPos goes back to 0
    // for the dialog after it.
    EXPECT_EQ(LastDlgPos, c.wantPos);
    EXPECT_EQ(DlgPos, 0) << "the position is used once";
  }
}

// With no port installed dialogs return mrCancel and Beep does nothing; the previous port is saved
// and put back so later tests still find theirs.
TEST(MessagePort, WithoutAPortEveryDialogAnswersCancel) {
  MessagePort* previous = SetMessagePort(nullptr);
  EXPECT_EQ(Confirm("Beenden?"), mrCancel);
  EXPECT_EQ(ConfirmOverwrite("a.xfl"), mrCancel);
  Beep();  // silent, and no crash
  SetMessagePort(previous);
}

} // namespace
