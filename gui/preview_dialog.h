#pragma once
// "Vorschau der Übernahme": per entry of the transfer list the chart, the outcome it
// would have, the values it would take and those it would drop as already present,
// and its notes. "Übernahme &starten" starts the real transfer, "&Abbrechen" not.
#include "chart/transfer_preview.h"
#include "gui/run_dialog_frame.h"

class QTreeWidget;

namespace quintrel {

class TPreviewDlg : public TRunDialogFrame {
  Q_OBJECT
public:
  explicit TPreviewDlg(const TransferPreview& preview, QWidget* parent = nullptr);

  QLabel* ExportLabel = nullptr;
  QLabel* Summary = nullptr;
  QTreeWidget* Entries = nullptr;
  TPGradBtn* StartBtn = nullptr;   // "Übernahme &starten"
  TPGradBtn* CancelBtn = nullptr;  // "&Abbrechen"
};

} // namespace quintrel
