/*
 * Puts the preview and undo dialogs behind the RunViews port. The constructor installs this object
 * and keeps the port it replaced. Each method shows its dialog modally over the window and copies
 * the user's answers out only when the dialog is accepted.
 */
#include "gui/qt_run_views.h"

#include <QWidget>

#include "app/undo_transfer.h"
#include "gui/preview_dialog.h"
#include "gui/undo_dialog.h"

namespace quintrel {

QtRunViews::QtRunViews(QWidget* window) : QObject(window), window_(window), previous_(SetRunViews(this)) {}

QtRunViews::~QtRunViews() {
  // The previous port is restored only while this object is still installed, so a port installed
  // after it is not overwritten.
  if (GetRunViews() == this) SetRunViews(previous_);
}

bool QtRunViews::ShowPreview(const TransferPreview& preview, LeftOutValues& leftOut) {
  TPreviewDlg dlg(preview, window_);
  if (beforeShow) beforeShow(dlg);
  if (dlg.exec() != QDialog::Accepted) return false;
  leftOut = dlg.Choices.Values();
  return true;
}

bool QtRunViews::ConfirmUndo(const UndoPlan& plan, std::string& reason) {
  TUndoDlg dlg(TUndoDlg::Mode::Ask, UndoPlanLines(plan), UndoQuestion(plan), window_);
  if (beforeShow) beforeShow(dlg);
  if (dlg.exec() != QDialog::Accepted) return false;
  reason = dlg.ReasonText();
  return true;
}

void QtRunViews::ShowUndoLog(const std::vector<std::string>& lines) {
  TUndoDlg dlg(TUndoDlg::Mode::Log, lines, "", window_);
  if (beforeShow) beforeShow(dlg);
  dlg.exec();
}

} // namespace quintrel
