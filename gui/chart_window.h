#pragma once
// The window "Kontrollkarte – <title>": a chart's values drawn with their limits
// (the last 60 entries first; zoomed, scrolled or by a date range on request), a
// tooltip per value, and a second page with the data as a table and the QC
// findings, a finding leading to its value. Not modal: several charts stand side
// by side; a chart already open comes to the front. Prints with a preview, and
// writes PDF and PNG files. Opened from the transfer log (the run's new values
// marked), from "Datei" and, for its picture, by the batch tool.
#include <QDialog>
#include <QString>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "chart/chart_point_marks.h"
#include "chart/chart_view_data.h"
#include "chart/qc_rules.h"
#include "gui/chart_output.h"
#include "gui/chart_painter.h"
#include "gui/chart_view_widget.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QTabWidget;
class QTableWidget;

namespace quintrel {

class QcSettings;
class TPGradBtn;
class TransferLog;

// Where chart windows read and keep each chart's rule set (the program's own
// settings); nullptr: the defaults, choices not kept.
void SetChartQcSettings(QcSettings* settings);
QcSettings* ChartQcSettings();

class TChartWindow : public QDialog {
  Q_OBJECT
public:
  TChartWindow(ChartViewData chart, std::set<int> marked, QWidget* parent = nullptr);

  const ChartViewData& Chart() const { return chart_; }
  const std::vector<QcFinding>& Findings() const { return findings_; }
  const QcOptions& Qc() const { return qc_; }
  // Judges the chart by options, kept for the chart in the program's settings.
  void ChooseQcOptions(const QcOptions& options);
  // Shows all entries (true) or the last 60.
  void ShowAll(bool all);
  // Shows the entries of the view.
  void ShowView(ChartViewport view);
  // Shows the entries dated within the two date fields; a beep when none is.
  void ShowDateRange();
  // Selects the value of a finding (its row in the findings list) in the plot and
  // the table, moving the view to it when it lies outside.
  void ChooseFinding(int row);
  // Selects an entry's value in the plot and the table.
  void ChooseEntry(int entry);
  // Marks the entries as those of the last transfer (plot and table).
  void MarkEntries(std::set<int> entries);

  // The picture and the findings of the shown entries into a PDF file (A4 landscape).
  bool WritePdf(const QString& file);
  // The picture as a PNG file.
  bool WritePng(const QString& file, QSize size = QSize(1600, 1000));
  // To the default printer; without one into a PDF file beside the other print-outs.
  void PrintChart();
  // The print-out in a preview window first (modal), printed from there.
  void PreviewChart();
  // The window shows a generation of the chart's history, read only: what says
  // which ("Stand vom …"); the rule set is the chart's and is not chosen here.
  void ShowAsGeneration(const QString& what);
  bool IsGeneration() const { return !generation_.isEmpty(); }

  TChartView* Plot = nullptr;
  QTabWidget* Pages = nullptr;
  QTableWidget* Table = nullptr;
  QTableWidget* FindingsTable = nullptr;  // Nr., Datum, Regel, Schweregrad, Befund
  QCheckBox* AllBox = nullptr;             // all entries
  QCheckBox* ScaleBox = nullptr;           // "Alle Werte im Maßstab"
  QDateEdit* FromDate = nullptr;
  QDateEdit* ToDate = nullptr;
  TPGradBtn* BtnRange = nullptr;
  QComboBox* RulesBox = nullptr;           // "Nordtest", "Westgard"
  QCheckBox* TwoSidedBox = nullptr;        // blank-value charts only
  QLabel* Summary = nullptr;
  QLabel* Statistics = nullptr;            // per period in view
  TPGradBtn* BtnPrint = nullptr;
  TPGradBtn* BtnPreview = nullptr;
  TPGradBtn* BtnPdf = nullptr;
  TPGradBtn* BtnPng = nullptr;
  TPGradBtn* BtnHistory = nullptr;         // "Verlauf"
  TPGradBtn* BtnHelp = nullptr;
  TPGradBtn* BtnClose = nullptr;

private:
  QWidget* MakePlotPage();
  QWidget* MakeDataPage();
  QWidget* MakeRulesRow(QWidget* page);
  void Judge();
  void FillTable();
  void FillFindings();
  void ViewChanged(ChartViewport view);
  void ChooseAndWrite(bool pdf);
  ChartPaintOptions PrintOptions() const;

  ChartViewData chart_;
  QcOptions qc_;
  std::vector<QcFinding> findings_;
  std::shared_ptr<const PointMarks> marks_;
  QString generation_;  // "" for the chart itself
};

// Opens the chart file in a window; a message and nullptr when it is no chart. A
// window of the same file already open comes to the front instead (its marks
// renewed). marked: data lines of the last transfer, marked where the chart holds them.
TChartWindow* OpenChartWindow(const std::string& chartFile, const std::vector<std::string>& marked,
                              QWidget* parent, bool modal = false);

// "Kontrollkarte anzeigen …" of the Datei menu: the file dialog over the four
// kinds of chart in chartDir (which follows the choice), then the window.
TChartWindow* ShowChartFromMenu(QWidget* parent, std::string& chartDir);

// Keeps the new values of a finished run, so a chart opened later from the menu
// marks them too.
void RememberTransfer(const TransferLog& log);
std::vector<std::string> RememberedNewLines(const std::string& chartFile);

} // namespace quintrel
