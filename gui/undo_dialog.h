#pragma once
// "Letzte Übernahme rückgängig machen": first what the undo will restore, with
// "&Rückgängig machen" and "&Abbrechen"; then the undo log with "S&chließen".
#include <string>
#include <vector>

#include "gui/run_dialog_frame.h"

class QLineEdit;
class QPlainTextEdit;

namespace quintrel {

class TUndoDlg : public TRunDialogFrame {
  Q_OBJECT
public:
  enum class Mode { Ask, Log };
  // question: asked under the lines (Ask).
  TUndoDlg(Mode mode, const std::vector<std::string>& lines, const std::string& question = "",
           QWidget* parent = nullptr);

  // The reason the user gives (Windows-1252, trimmed; "" when none).
  std::string ReasonText() const;

  QPlainTextEdit* Text = nullptr;
  QLabel* Question = nullptr;
  QLineEdit* Reason = nullptr;     // Ask: "Grund (freiwillig):", for the protocol book
  TPGradBtn* UndoBtn = nullptr;    // Ask: "&Rückgängig machen"
  TPGradBtn* CancelBtn = nullptr;  // Ask: "&Abbrechen"; Log: "S&chließen"
};

} // namespace quintrel
