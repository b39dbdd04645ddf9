#pragma once
// The windows of the preview and of the undo, installed by the desktop program (and
// by tests) as ports, like the message dialogs.
#include <string>
#include <vector>

namespace quintrel {

class LeftOutValues;
struct TransferPreview;
struct UndoPlan;

class RunViews {
public:
  virtual ~RunViews() = default;
  // Shows the preview modally; true when the user starts the transfer, with the
  // values the user left out in leftOut.
  virtual bool ShowPreview(const TransferPreview& preview, LeftOutValues& leftOut) = 0;
  // Shows what the undo will restore and asks; true for "yes". reason: what the
  // user gave as the reason (optional, Windows-1252).
  virtual bool ConfirmUndo(const UndoPlan& plan, std::string& reason) = 0;
  // Shows the undo log modally.
  virtual void ShowUndoLog(const std::vector<std::string>& lines) = 0;
};

// Installs the port; nullptr: none (the preview then never starts a transfer, the
// undo asks through the message dialog). Returns the previous one.
RunViews* SetRunViews(RunViews* views);
RunViews* GetRunViews();

} // namespace quintrel
