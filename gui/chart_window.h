#pragma once
// The window "Kontrollkarte": a chart's values drawn with their limits (the last
// 60 entries first, all on request), a tooltip per value, and a second page with
// the data as a table and the QC findings. Prints, and writes PDF and PNG files.
// Opened from the transfer log (the run's new values marked), from "Datei" and,
// for its picture, by the batch tool.
#include <QDialog>
#include <QString>
#include <set>
#include <string>
#include <vector>

#include "chart/chart_view_data.h"
#include "chart/qc_rules.h"
#include "gui/chart_output.h"
#include "gui/chart_painter.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QTabWidget;
class QTableWidget;

namespace quintrel {

class TPGradBtn;
class TransferLog;

// The drawing area: paints the chart and shows a value's details as its tooltip.
class TChartView : public QWidget {
  Q_OBJECT
public:
  TChartView(const ChartViewData& chart, QWidget* parent = nullptr);
  void SetOptions(ChartPaintOptions options);
  const ChartPaintOptions& Options() const { return options_; }
  // The tooltip text of an entry.
  QString TipFor(int entry) const;
  // Where an entry's point is on the widget (after the last paint).
  QPointF PointOf(int entry) const;

protected:
  void paintEvent(QPaintEvent*) override;
  bool event(QEvent* e) override;

private:
  const ChartViewData& chart_;
  ChartPaintOptions options_;
  ChartPainter painter_;
};

class TChartWindow : public QDialog {
  Q_OBJECT
public:
  TChartWindow(ChartViewData chart, std::set<int> marked, QWidget* parent = nullptr);

  const ChartViewData& Chart() const { return chart_; }
  const std::vector<QcFinding>& Findings() const { return findings_; }
  // Shows all entries (true) or the last 60.
  void ShowAll(bool all);

  // The picture and the findings of the shown entries into a PDF file (A4 landscape).
  bool WritePdf(const QString& file);
  // The picture as a PNG file.
  bool WritePng(const QString& file, QSize size = QSize(1600, 1000));
  // To the default printer; without one into a PDF file beside the other print-outs.
  void PrintChart();

  TChartView* Plot = nullptr;
  QTabWidget* Pages = nullptr;
  QTableWidget* Table = nullptr;
  QPlainTextEdit* FindingsText = nullptr;
  QCheckBox* AllBox = nullptr;
  QLabel* Summary = nullptr;
  TPGradBtn* BtnPrint = nullptr;
  TPGradBtn* BtnPdf = nullptr;
  TPGradBtn* BtnPng = nullptr;
  TPGradBtn* BtnHelp = nullptr;
  TPGradBtn* BtnClose = nullptr;

private:
  void FillTable();
  void ChooseAndWrite(bool pdf);

  ChartViewData chart_;
  std::vector<QcFinding> findings_;
};

// Opens the chart file in a window; a message and nullptr when it is no chart.
// marked: data lines of the last transfer, marked where the chart holds them.
TChartWindow* OpenChartWindow(const std::string& chartFile, const std::vector<std::string>& marked,
                              QWidget* parent, bool modal);

// "Kontrollkarte anzeigen …" of the Datei menu: the file dialog over the four
// kinds of chart in chartDir (which follows the choice), then the window.
TChartWindow* ShowChartFromMenu(QWidget* parent, std::string& chartDir);

// Keeps the new values of a finished run, so a chart opened later from the menu
// marks them too.
void RememberTransfer(const TransferLog& log);
std::vector<std::string> RememberedNewLines(const std::string& chartFile);

} // namespace quintrel
