#pragma once
// "Datei | QC-Bericht …": the period, the charts (the filter's, a folder's or chosen
// ones) and the files; the report itself is the logic's and qc_report_pages'.
#include <QDialog>
#include <string>
#include <vector>

#include "app/qc_report.h"

class QDateEdit;
class QLineEdit;
class QListWidget;
class QRadioButton;

namespace quintrel {

struct QcReportDialogSetup {
  std::vector<std::string> filterLines;  // the filter in the editor (empty: none)
  std::string filterName;                // its file, for the caption
  std::string chartDir;                  // where folder and chart choosers start
  std::string userName;                  // the logged-on user
  std::string settingsFile;              // the rule-set settings beside the program
  std::string baseDataFile;              // the connected ORV base data (its firm names the lab)
  ReportDate today;
};

class TQcReportDialog : public QDialog {
  Q_OBJECT
public:
  TQcReportDialog(const QcReportDialogSetup& setup, QWidget* parent = nullptr);

  // The report written as chosen; false after a message (the dialog stays open).
  bool WriteReport();
  void accept() override;

  // For tests and the demo.
  void SetPeriod(const ReportPeriod& period);
  void ChooseFolder(const QString& folder);
  void ChooseCharts(const QStringList& charts);
  void SetFiles(const QString& pdf, const QString& csv);

private:
  bool Request(QcReportRequest& request);
  QcReportDialogSetup setup_;
  QDateEdit* from_ = nullptr;
  QDateEdit* to_ = nullptr;
  QRadioButton* byFilter_ = nullptr;
  QRadioButton* byFolder_ = nullptr;
  QRadioButton* byCharts_ = nullptr;
  QLineEdit* folder_ = nullptr;
  QListWidget* charts_ = nullptr;
  QLineEdit* pdf_ = nullptr;
  QLineEdit* csv_ = nullptr;
  QLineEdit* user_ = nullptr;
  QLineEdit* lab_ = nullptr;
};

} // namespace quintrel
