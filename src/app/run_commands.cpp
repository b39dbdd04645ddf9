// The preview and the undo commands of the main window.
#include "app/main_commands.h"
#include "app/run_views.h"
#include "app/transfer_journal.h"
#include "app/undo_transfer.h"
#include "chart/left_out_values.h"
#include "chart/transfer_preview.h"
#include "core/messages.h"
#include "core/section_list.h"

namespace quintrel {

namespace {
RunViews* g_views = nullptr;
} // namespace

RunViews* SetRunViews(RunViews* views) {
  RunViews* previous = g_views;
  g_views = views;
  return previous;
}

RunViews* GetRunViews() { return g_views; }

void MainController::PreviewCmd() {
  TransferTable table;
  RunParams rp;
  if (!TransferReady(table, rp)) return;
  PreviewSink preview;
  // A choice another program made on this directory since holds for this run.
  pv_.QcChoices.Refresh();
  if (!SelectAndTransfer(form_, table, rp, pv_.UserName, nullptr, &preview, nullptr,
                         &pv_.QcChoices)) return;
  preview.Result().exportFile = rp.exportFile;
  LeftOutValues leftOut;
  if (g_views == nullptr || !g_views->ShowPreview(preview.Result(), leftOut)) return;
  // The real run reads and checks everything again: a chart may have changed
  // meanwhile. The values left out are found again by entry, date-time and value.
  RunJournaledTransfer(table, rp, leftOut.Empty() ? nullptr : &leftOut);
}

void MainController::UndoLastCmd() {
  if (form_.EntryEditing) {
    Beep();
    return;
  }
  const UndoPlan plan = PlanUndo(pv_.ProgDir);
  if (plan.state != UndoState::Ready) {
    (plan.state == UndoState::Damaged ? ErrorMsg : InfoMsg)(UndoRefusal(plan));
    return;
  }
  std::string reason;
  const bool yes = g_views ? g_views->ConfirmUndo(plan, reason) : Confirm(UndoQuestion(plan)) == mrYes;
  if (!yes) return;
  const std::vector<std::string> log = RunUndo(plan, pv_.UserName, reason);
  if (g_views) g_views->ShowUndoLog(log);
}

} // namespace quintrel
