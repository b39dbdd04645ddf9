#pragma once
// The program's one message dialog: four kinds, four button sets, five screen
// positions, sized to its text by the arithmetic in dialogs/dlg_layout.h.
#include <QDialog>
#include <QPoint>
#include <cstdint>
#include <functional>
#include <string>

#include "core/messages.h"
#include "dialogs/dlg_layout.h"

class QLabel;

namespace quintrel {

class TPGradBtn;

class TDlgBox : public QDialog {
  Q_OBJECT

public:
  explicit TDlgBox(QWidget* parent = nullptr);

  // Kind (clamped 1..4), button set (clamped 0..3), text (Windows-1252, CR/CR LF/LF
  // break lines), help context (above 0 shows "&Hilfe"), screen position 0..4.
  void Setup(int kind, int buttons, const std::string& text, int32_t helpContext, int position);
  void Setup(const DlgRequest& request);

  // Shows the dialog modally; returns OK 1, Cancel 2, Yes 6 or No 7. The close box
  // and Escape give Cancel.
  int Execute();

  // Where the help button leads (the help viewer installs itself here).
  static void SetHelpHandler(std::function<void(int32_t)> handler);
  // Opens the help page of a context through that handler (other windows' help buttons).
  static void RequestHelp(int32_t context);

  const DlgLayout& Layout() const { return layout_; }
  int Kind() const { return kind_; }
  int Position() const { return position_; }
  // The top-left corner the positioning arithmetic gives on the current screen.
  QPoint PlannedPosition() const;

  // Controls, named as in the form.
  QLabel* MTx = nullptr;
  QLabel* P1 = nullptr;
  QLabel* P2 = nullptr;
  QLabel* P3 = nullptr;
  QLabel* P4 = nullptr;
  QWidget* BP = nullptr;
  TPGradBtn* YesBtn = nullptr;
  TPGradBtn* NoBtn = nullptr;
  TPGradBtn* OKBtn = nullptr;
  TPGradBtn* AbBtn = nullptr;
  TPGradBtn* HlpBtn = nullptr;

public slots:
  void reject() override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void HlpBtnClick();

  DlgLayout layout_;
  int kind_ = dkInfo;
  int position_ = 0;
  int32_t helpContext_ = 0;
};

} // namespace quintrel
