#pragma once
// "Verlauf" of the chart window: the generations the chart's history keeps, newest
// first, with the time each was kept, its values and the user and export file of
// the run that replaced it where the journal knows them. A generation is shown in
// a chart window of its own (read only), compared with today's chart (the values
// added and removed since), or restored after a question; a restore can be undone
// as "Letzte Übernahme rückgängig machen".
#include <QDialog>
#include <string>
#include <vector>

#include "app/chart_generations.h"

class QLabel;
class QTableWidget;

namespace quintrel {

class TChartWindow;
class TPGradBtn;

// Where the journal lies and who restores: the program's directory and the user
// logged on (both kept by the caller while windows may open). Without them the
// list shows no runs and nothing can be restored.
void SetChartHistoryUser(const std::string* progDir, const std::string* userName);

class TChartHistoryWindow : public QDialog {
  Q_OBJECT
public:
  TChartHistoryWindow(const std::string& chartFile, QWidget* parent = nullptr);

  // Reads the generations again (after a restore).
  void Reload();
  const std::vector<ChartGeneration>& List() const { return list_; }
  // The generation in row, in a chart window of its own; nullptr after a message.
  TChartWindow* ShowGeneration(int row);
  // The comparison of row with today's chart, in a window of its own.
  QDialog* CompareGeneration(int row);
  // Restores row after asking; true when the chart was rewritten.
  bool RestoreGeneration(int row);

  QLabel* Caption = nullptr;
  QTableWidget* Table = nullptr;  // Nr., Aufbewahrt am, Werte, Benutzer, Export-Datei
  TPGradBtn* BtnShow = nullptr;
  TPGradBtn* BtnCompare = nullptr;
  TPGradBtn* BtnRestore = nullptr;
  TPGradBtn* BtnHelp = nullptr;
  TPGradBtn* BtnClose = nullptr;

private:
  int Row() const;
  void Enable();

  std::string chart_;
  std::vector<ChartGeneration> list_;
};

// The window of a chart's "Verlauf"; one per chart, an open one comes to the front.
TChartHistoryWindow* OpenChartHistory(const std::string& chartFile, QWidget* parent);

} // namespace quintrel
