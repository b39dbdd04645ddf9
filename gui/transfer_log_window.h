#pragma once
// The transfer log window TMChInpDlg ("Übernahmeprotokoll"): the finished log,
// read-only, its QC notes coloured by severity, with "&Drucken" (hands the whole log
// to the print manager, printed at once), a print preview and "S&chließen".
// It stays open beside the main window and can be shown again after closing.
#include <QDialog>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

#include "chart/transfer_log.h"
#include "print/print_manager.h"

class QLabel;
class QPlainTextEdit;
class QPrinter;

namespace quintrel {

class TPGradBtn;
class TPGradPanel;

class TMChInpDlg : public QDialog {
  Q_OBJECT
public:
  // manager: where "&Drucken" sends the log (nullptr: printing only beeps).
  explicit TMChInpDlg(TPrnManager* manager, QWidget* parent = nullptr);

  void SetLog(const TransferLog& log);
  // Looks at the run's journal again: an undone run is marked at the top.
  void RefreshUndoneMark();
  void SetManager(TPrnManager* manager) { manager_ = manager; }
  // The log as printed; the window shows each line as ShownLine gives it.
  const std::vector<std::string>& Lines() const { return lines_; }
  // A line naming a file shows the file name first and its folder after it, so
  // that long paths wrap after the name instead of hiding it.
  static QString ShownLine(const std::string& line);

  void BtnPrnClick();
  // The print-out of the log in a preview window (modal), printed from there.
  void PreviewLog();
  // The print-out of the log onto printer (the preview's), all pages.
  void PaintLog(QPrinter* printer);
  // The window width at which the QC notes stand on one line each.
  int WidthForNotes() const;
  // Opens the chart of the entry the log line belongs to, its new values marked;
  // a beep on a line of no entry.
  void OpenChartAtLine(int line);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Activated again: the run may have been undone meanwhile.
  bool event(QEvent* event) override;

public:

  QLabel* Panel1 = nullptr;         // " Übernahme-Protokoll"
  QLabel* UndoneLabel = nullptr;    // "Rückgängig gemacht am … von …", the reason; hidden while not undone
  TPGradPanel* Panel3 = nullptr;    // button panel at the right
  QWidget* Panel4 = nullptr;        // left margin
  QWidget* Panel2 = nullptr;        // bottom margin
  QPlainTextEdit* PMemo = nullptr;
  TPGradBtn* BtnPrn = nullptr;      // "&Drucken"
  TPGradBtn* OkBtn = nullptr;       // "S&chließen"
  TPGradBtn* BtnChart = nullptr;    // "&Kontrollkarte": the chart of the entry at the cursor
  TPGradBtn* BtnPreview = nullptr;  // "&Vorschau …": the print-out first on screen

private:
  TPrnManager* manager_;
  std::vector<std::string> lines_;  // the log as the print manager gets it
  TransferLog log_;                 // with its entries' charts and run information
};

// The transfer's log view on Qt: one log window beside the main window, placed at
// the dialog position when it first opens, filled anew by every transfer.
class QtTransferLogView : public TransferLogView {
public:
  // manager: called when the log is shown, so it follows the start-up's manager.
  explicit QtTransferLogView(std::function<TPrnManager*()> manager, QWidget* parent = nullptr)
      : manager_(std::move(manager)), parent_(parent) {}
  ~QtTransferLogView() override;
  QtTransferLogView(const QtTransferLogView&) = delete;
  QtTransferLogView& operator=(const QtTransferLogView&) = delete;

  void ShowLog(const TransferLog& log, int position) override;
  // "Letztes Protokoll anzeigen": the window of the last log again; false when no
  // transfer has run yet.
  bool ShowLastLog();
  bool HasLog() const { return hasLog_; }
  // The window, nullptr before the first log.
  TMChInpDlg* Window() const { return window_; }

  // Runs with the window just before it is shown (tests, screenshots).
  std::function<void(TMChInpDlg&)> beforeShow;
  // Runs once a log is shown (the main window offers it again from then on).
  std::function<void()> shown;

private:
  void Present();
  std::function<TPrnManager*()> manager_;
  QWidget* parent_;
  QPointer<TMChInpDlg> window_;
  bool hasLog_ = false;
};

} // namespace quintrel
