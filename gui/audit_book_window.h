#pragma once
// "Protokollbuch": every transfer, undo and restore of the program directory from
// the audit trail, filtered by a date range; the selected event in full below the
// list, with "&Drucken" and "&CSV …" for the events shown.
#include <string>

#include "app/audit_book.h"
#include "gui/run_dialog_frame.h"

class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QTreeWidget;

namespace quintrel {

class TPrnManager;

class TAuditBookDlg : public TRunDialogFrame {
  Q_OBJECT
public:
  // manager: where "&Drucken" sends the book (nullptr: printing only beeps).
  TAuditBookDlg(const std::string& progDir, TPrnManager* manager, QWidget* parent = nullptr);

  // Reads the trail again and shows the events of the date range.
  void Reload();
  void ShowRange();
  // The events shown, oldest first.
  const std::vector<AuditEvent>& Shown() const { return shown_; }
  // Writes the events shown as CSV; false after a message.
  bool WriteCsv(const std::string& file);

  QDateEdit* From = nullptr;
  QDateEdit* To = nullptr;
  QTreeWidget* List = nullptr;
  QPlainTextEdit* Details = nullptr;
  QLabel* Count = nullptr;
  TPGradBtn* PrintBtn = nullptr;  // "&Drucken"
  TPGradBtn* CsvBtn = nullptr;    // "&CSV …"
  TPGradBtn* CloseBtn = nullptr;  // "S&chließen"

private:
  void ShowDetails();
  std::string PeriodShown() const;

  std::string progDir_;
  TPrnManager* manager_;
  AuditBook book_;
  std::vector<AuditEvent> shown_;
};

} // namespace quintrel
