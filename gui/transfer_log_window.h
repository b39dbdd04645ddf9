#pragma once
// The transfer log window TMChInpDlg: the finished log, read-only, with "&Drucken"
// (hands the whole log to the print manager, printed at once) and "S&chließen".
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "chart/transfer_log.h"
#include "print/print_manager.h"

class QLabel;
class QPlainTextEdit;

namespace quintrel {

class TPGradBtn;
class TPGradPanel;

class TMChInpDlg : public QDialog {
  Q_OBJECT
public:
  // manager: where "&Drucken" sends the log (nullptr: printing only beeps).
  explicit TMChInpDlg(TPrnManager* manager, QWidget* parent = nullptr);

  void SetLog(const TransferLog& log);
  const std::vector<std::string>& Lines() const { return lines_; }

  void BtnPrnClick();
  // Opens the chart of the entry the log line belongs to, its new values marked;
  // a beep on a line of no entry.
  void OpenChartAtLine(int line);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

public:

  QLabel* Panel1 = nullptr;         // " Übernahme-Protokoll"
  TPGradPanel* Panel3 = nullptr;    // button panel at the right
  QWidget* Panel4 = nullptr;        // left margin
  QWidget* Panel2 = nullptr;        // bottom margin
  QPlainTextEdit* PMemo = nullptr;
  TPGradBtn* BtnPrn = nullptr;      // "&Drucken"
  TPGradBtn* OkBtn = nullptr;       // "S&chließen"
  TPGradBtn* BtnChart = nullptr;    // "&Kontrollkarte": the chart of the entry at the cursor

private:
  TPrnManager* manager_;
  std::vector<std::string> lines_;  // the log as the print manager gets it
  TransferLog log_;                 // with its entries' charts and run information
};

// The transfer's log view on Qt: shows the log modally at the dialog position.
class QtTransferLogView : public TransferLogView {
public:
  // manager: called when the log is shown, so it follows the start-up's manager.
  explicit QtTransferLogView(std::function<TPrnManager*()> manager, QWidget* parent = nullptr)
      : manager_(std::move(manager)), parent_(parent) {}
  void ShowLog(const TransferLog& log, int position) override;

  // Runs with the window just before it is shown modally (tests, screenshots).
  std::function<void(TMChInpDlg&)> beforeShow;

private:
  std::function<TPrnManager*()> manager_;
  QWidget* parent_;
};

} // namespace quintrel
