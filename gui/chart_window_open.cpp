// Opening chart windows: from the transfer log and the Datei menu, one window per
// chart file (an open one comes to the front), the run's new values marked; and a
// generation of the chart's history in a window of its own.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <algorithm>
#include <map>

#include "chart/transfer_log.h"
#include "core/cp1252.h"
#include "core/messages.h"
#include "core/paths.h"
#include "dialogs/file_chooser.h"
#include "filter/chart_kinds.h"
#include "gui/chart_window.h"
#include "gui/grad_btn.h"
#include "gui/qt_text.h"

namespace quintrel {

namespace {

// New data lines of the last run per chart file.
std::map<std::string, std::vector<std::string>>& Remembered() {
  static std::map<std::string, std::vector<std::string>> lines;
  return lines;
}

std::string SameFileKey(const std::string& file) {
  const QString canonical = QFileInfo(ToQt(file)).canonicalFilePath();
  return canonical.isEmpty() ? file : FromQt(canonical);
}

// Entries of the chart that hold the given lines (each line marks one entry).
std::set<int> EntriesOf(const ChartViewData& chart, std::vector<std::string> lines) {
  std::set<int> entries;
  for (const ChartPoint& p : chart.points) {
    auto it = std::find(lines.begin(), lines.end(), p.line);
    if (it == lines.end()) continue;
    entries.insert(p.entry);
    lines.erase(it);
  }
  return entries;
}

TChartWindow* OpenWindowOf(const std::string& key) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* c = qobject_cast<TChartWindow*>(w);
        c && c->isVisible() && !c->IsGeneration() && SameFileKey(c->Chart().fileName) == key)
      return c;
  return nullptr;
}

// Chart windows stand beside the main window: not owned by the log window (whose
// closing would take them along) but by the topmost window above parent.
QWidget* Owner(QWidget* parent) {
  QWidget* top = parent ? parent->window() : nullptr;
  while (top && top->parentWidget()) top = top->parentWidget()->window();
  return top;
}

} // namespace

TChartWindow* OpenChartWindow(const std::string& chartFile, const std::vector<std::string>& marked, QWidget* parent,
                              bool modal) {
  if (TChartWindow* open = OpenWindowOf(SameFileKey(chartFile))) {
    // The values of a later run marked instead.
    if (!marked.empty()) open->MarkEntries(EntriesOf(open->Chart(), marked));
    if (open->isMinimized()) open->showNormal();
    open->raise();
    open->activateWindow();
    return open;
  }
  ChartViewData chart;
  std::string error;
  if (!ReadChartForView(chartFile, chart, error)) {
    ErrorMsg(error);
    return nullptr;
  }
  const std::set<int> entries = EntriesOf(chart, marked);
  auto* w = new TChartWindow(std::move(chart), entries, Owner(parent));
  if (modal) w->setWindowModality(Qt::ApplicationModal);
  w->show();
  w->raise();
  w->activateWindow();
  return w;
}

void TChartWindow::ShowAsGeneration(const QString& what) {
  generation_ = what;
  setWindowTitle(QStringLiteral("Kontrollkarte – ") + ChartHeading(chart_) + QStringLiteral(" – ") + what +
                 QStringLiteral(" (nur lesen)"));
  BtnHistory->hide();
  RulesBox->setEnabled(false);
  TwoSidedBox->setEnabled(false);
}

TChartWindow* ShowChartFromMenu(QWidget* parent, std::string& chartDir) {
  std::string chosen;
  if (!FileDialog(Ansi("Kontrollkarte anzeigen"), chartDir, "", AnyChartFileFilter(), "RE", 0, chosen)) return nullptr;
  chartDir = ExtractDir(chosen);
  return OpenChartWindow(chosen, RememberedNewLines(chosen), parent, false);
}

void RememberTransfer(const TransferLog& log) {
  std::map<std::string, std::vector<std::string>> fresh;
  for (const LogEntryInfo& e : log.Entries()) {
    auto& lines = fresh[SameFileKey(e.chart)];
    const std::vector<std::string> taken = e.NewLines();
    lines.insert(lines.end(), taken.begin(), taken.end());
  }
  for (auto& [file, lines] : fresh)
    if (!lines.empty()) Remembered()[file] = std::move(lines);
}

std::vector<std::string> RememberedNewLines(const std::string& chartFile) {
  auto it = Remembered().find(SameFileKey(chartFile));
  return it == Remembered().end() ? std::vector<std::string>{} : it->second;
}

} // namespace quintrel
