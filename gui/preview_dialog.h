#pragma once
// "Vorschau der Übernahme": per entry of the transfer list the chart, the outcome it
// would have, the values it would take (each with its findings and a check box
// "auslassen") and those it would drop as already present, and its notes.
// "Übernahme &starten" starts the real transfer without the values left out,
// "&Abbrechen" not.
#include <vector>

#include "chart/preview_choices.h"
#include "chart/transfer_preview.h"
#include "gui/run_dialog_frame.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace quintrel {

class TPreviewDlg : public TRunDialogFrame {
  Q_OBJECT
public:
  explicit TPreviewDlg(const TransferPreview& preview, QWidget* parent = nullptr);

  // The columns of Entries; a value taken has its check box in colWhat.
  enum Column { colWhat, colWhen, colValue, colRemark, colFinding, colCount };

  QLabel* ExportLabel = nullptr;
  QLabel* Summary = nullptr;
  QTreeWidget* Entries = nullptr;
  TPGradBtn* StartBtn = nullptr;   // "Übernahme &starten"
  TPGradBtn* CancelBtn = nullptr;  // "&Abbrechen"
  PreviewChoices Choices;          // the values left out

private:
  void ValueChecked(QTreeWidgetItem* item, int column);
  void ShowCounts();

  const TransferPreview& preview_;
  std::vector<QTreeWidgetItem*> countRows_;  // per entry its count line (none: refused)
};

} // namespace quintrel
