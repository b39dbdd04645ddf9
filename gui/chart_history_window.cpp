/*
 * Shows a chart's kept generations and lets the user view, compare or restore one. Reload lists
 * them with ListGenerations, numbered from 1 in list order, and reads today's chart only to count
 * its values for the caption. Row maps the table's current row to an index in list_ or -1, and
 * Enable gates the buttons on that. Showing, comparing and restoring each read the generation
 * through ReadGeneration, which reports a missing or damaged file itself. The program directory
 * and user name come from pointers set with SetChartHistoryUser; without a program directory,
 * restoring stays disabled.
 */
#include "gui/chart_history_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/restore_chart.h"
#include "chart/chart_view_data.h"
#include "core/cp1252.h"
#include "core/file_bytes.h"
#include "core/file_objects.h"
#include "core/paths.h"
#include "core/messages.h"
#include "core/section_list.h"
#include "gui/chart_window.h"
#include "gui/dlg_box.h"
#include "gui/grad_btn.h"
#include "gui/grad_panel.h"
#include "gui/qt_text.h"
#include "gui/run_dialog_frame.h"

namespace quintrel {

namespace {

// The help context that the Hilfe button passes to TDlgBox::RequestHelp.
constexpr int32_t kHistoryHelpContext = 6010;
const QColor kPanelColour(204, 224, 247);

// These are pointers, not copies: the strings are read at each use, so they must outlive every
// history window. A null pointer means the value was never set.
struct HistoryUser {
  const std::string* progDir = nullptr;
  const std::string* userName = nullptr;
};

HistoryUser& User() {
  static HistoryUser user;
  return user;
}

// Gives empty text when no program directory was set.
std::string ProgDir() { return User().progDir ? *User().progDir : std::string(); }

// Makes read-only tables that select one whole row at a time. Rows are the font's height plus 6
// pixels, and the last column stretches to the width.
QTableWidget* MakeTable(QWidget* parent, const QStringList& headers) {
  auto* t = new QTableWidget(0, static_cast<int>(headers.size()), parent);
  t->setHorizontalHeaderLabels(headers);
  t->verticalHeader()->setVisible(false);
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t->setSelectionBehavior(QAbstractItemView::SelectRows);
  t->setSelectionMode(QAbstractItemView::SingleSelection);
  t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 6);
  t->horizontalHeader()->setStretchLastSection(true);
  return t;
}

// Each cell gets a new item that the table owns, replacing any earlier item in that cell.
void SetRow(QTableWidget* t, int row, const QStringList& cells) {
  for (int c = 0; c < cells.size(); ++c) t->setItem(row, c, new QTableWidgetItem(cells[c]));
}

// The generation's bytes as a chart, or "" after a message.
bool ReadGeneration(const ChartGeneration& g, std::string& bytes) {
  // A generation marked damaged is refused before any read. One that reads but yields no chart
  // data lines fails the same way, with the same message.
  std::vector<std::string> lines;
  if (g.damaged || !ReadFileBytes(g.path, bytes, kShareShared) || !ChartDataLines(bytes, lines)) {
    ErrorMsg(Ansi("Dieser Stand fehlt im Verlauf oder ist beschädigt:") + "\r" + g.path);
    return false;
  }
  return true;
}

// The comparison of a generation with today's chart: one row per value.
class TGenerationCompareDlg : public QDialog {
public:
  // The dialog deletes itself on close. Its rows list every added line first and then every
  // removed one, each showing ValueText and ValueOrigin of that line.
  TGenerationCompareDlg(const std::string& chart, const ChartGeneration& g, const GenerationChange& change,
                        QWidget* parent)
      : QDialog(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Verlauf – Vergleich mit der Karte heute"));
    auto* col = new QVBoxLayout(this);
    auto* caption = new QLabel(
        QStringLiteral("%1\nStand vom %2 verglichen mit der Karte heute: %3 seither hinzugekommen, %4 seither entfernt.")
            .arg(ToQt(chart), ToQt(g.time))
            .arg(change.added.size())
            .arg(change.removed.size()),
        this);
    caption->setWordWrap(true);
    col->addWidget(caption);
    Table = MakeTable(this, {QStringLiteral("Änderung"), QStringLiteral("Wert"), QStringLiteral("Herkunft, Bemerkung")});
    // Both lists together set the row count before filling, because setItem ignores rows outside
    // the table.
    Table->setRowCount(static_cast<int>(change.added.size() + change.removed.size()));
    int row = 0;
    for (const std::string& l : change.added)
      SetRow(Table, row++, {QStringLiteral("seither hinzugekommen"), ToQt(ValueText(l)), ToQt(ValueOrigin(l))});
    for (const std::string& l : change.removed)
      SetRow(Table, row++, {QStringLiteral("seither entfernt"), ToQt(ValueText(l)), ToQt(ValueOrigin(l))});
    Table->resizeColumnsToContents();
    col->addWidget(Table, 1);
    auto* close = new TPGradBtn(QStringLiteral("S&chließen"), this);
    close->setFixedSize(98, 28);
    auto* row2 = new QHBoxLayout;
    row2->addStretch(1);
    row2->addWidget(close);
    col->addLayout(row2);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    resize(760, 440);
  }
  QTableWidget* Table = nullptr;
};

// The restore's log, as the undo shows its own.
void ShowRestoreLog(const std::vector<std::string>& lines, QWidget* parent) {
  // The frame runs modally through exec(), so this call returns only when the log is closed.
  TRunDialogFrame dlg(QStringLiteral("Stand wiederherstellen"), QStringLiteral(" Protokoll: Stand wiederhergestellt"),
                      parent);
  auto* text = new QPlainTextEdit(&dlg);
  text->setReadOnly(true);
  text->setLineWrapMode(QPlainTextEdit::NoWrap);
  QStringList all;
  for (const std::string& l : lines) all << ToQt(l);
  text->setPlainText(all.join(QLatin1Char('\n')));
  dlg.SetContent(text);
  TPGradBtn* close = dlg.AddButton(QStringLiteral("S&chließen"), true);
  close->setDefault(true);
  QObject::connect(close, &QPushButton::clicked, &dlg, &QDialog::accept);
  dlg.resize(900, 500);
  dlg.exec();
}

// The chart's own window shows the content it had: it is opened anew.
void RenewChartWindow(const std::string& chart, QWidget* parent) {
  // Every visible window of the chart itself, not a generation view, is closed. A fresh window is
  // opened only when one was open, so it reads the restored file.
  bool wasOpen = false;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* c = qobject_cast<TChartWindow*>(w); c && c->isVisible() && !c->IsGeneration() && c->Chart().fileName == chart) {
      c->close();
      wasOpen = true;
    }
  if (wasOpen) OpenChartWindow(chart, {}, parent, false);
}

} // namespace

// Stores the pointers themselves. Enable and RestoreGeneration check progDir, so restoring needs
// this call first.
void SetChartHistoryUser(const std::string* progDir, const std::string* userName) {
  User() = {progDir, userName};
}

// The dialog deletes itself on close. The table sits on the left and a 160-pixel button panel on
// the right; Reload fills the table and selects its first row.
TChartHistoryWindow::TChartHistoryWindow(const std::string& chartFile, QWidget* parent)
    : QDialog(parent), chart_(chartFile) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Verlauf – ") + ToQt(ExtractName(chartFile)));
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(5, 5, 0, 5);
  auto* col = new QVBoxLayout;
  outer->addLayout(col, 1);
  Caption = new QLabel(this);
  Caption->setWordWrap(true);
  col->addWidget(Caption);
  Table = MakeTable(this, {QStringLiteral("Nr."), QStringLiteral("Aufbewahrt am"), QStringLiteral("Werte"),
                           QStringLiteral("Benutzer"), QStringLiteral("Export-Datei")});
  col->addWidget(Table, 1);
  auto* note = new QLabel(QStringLiteral("Benutzer und Export-Datei: der Lauf, der diesen Stand ersetzte, soweit das "
                                         "Journal ihn kennt. Eine Wiederherstellung lässt sich wie eine Übernahme "
                                         "rückgängig machen."),
                          this);
  note->setWordWrap(true);
  col->addWidget(note);

  auto* panel = new TPGradPanel(this);
  panel->setColor(kPanelColour);
  panel->setBevelOuter(TPGradPanel::bvNone);
  panel->setFixedWidth(160);
  outer->addWidget(panel);
  auto* buttons = new QVBoxLayout(panel);
  buttons->setContentsMargins(14, 16, 14, 16);
  // Each button is added to the panel's column at the same fixed size.
  auto button = [&](const QString& text) {
    auto* b = new TPGradBtn(text, panel);
    b->setFixedSize(132, 28);
    buttons->addWidget(b);
    return b;
  };
  BtnShow = button(QStringLiteral("&Anzeigen"));
  BtnCompare = button(QStringLiteral("&Vergleichen"));
  BtnRestore = button(QStringLiteral("&Wiederherstellen …"));
  buttons->addStretch(1);
  BtnHelp = button(QStringLiteral("&Hilfe"));
  BtnClose = button(QStringLiteral("S&chließen"));
  BtnShow->setToolTip(QStringLiteral("Den Stand in einem Kartenfenster zeigen (nur lesen)"));
  BtnCompare->setToolTip(QStringLiteral("Werte, die seit diesem Stand hinzugekommen oder entfernt sind"));
  BtnRestore->setToolTip(QStringLiteral("Der Karte diesen Stand zurückgeben"));
  connect(BtnShow, &QPushButton::clicked, this, [this] { ShowGeneration(Row()); });
  connect(BtnCompare, &QPushButton::clicked, this, [this] { CompareGeneration(Row()); });
  connect(BtnRestore, &QPushButton::clicked, this, [this] { RestoreGeneration(Row()); });
  connect(BtnHelp, &QPushButton::clicked, this, [] { TDlgBox::RequestHelp(kHistoryHelpContext); });
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::close);
  // A change of selection re-gates the buttons, and activating a cell shows that row's generation.
  connect(Table, &QTableWidget::itemSelectionChanged, this, &TChartHistoryWindow::Enable);
  connect(Table, &QTableWidget::cellActivated, this, [this](int row) { ShowGeneration(row); });
  Reload();
  resize(900, 420);
}

// The caption gives today's value count, or says the chart is unreadable, together with how many
// generations are kept.
void TChartHistoryWindow::Reload() {
  list_ = ListGenerations(chart_, ProgDir());
  std::string bytes;
  std::vector<std::string> today;
  // today is used only for its size.
  const bool chart = ReadFileBytes(chart_, bytes, kShareShared) && ChartDataLines(bytes, today);
  Caption->setText(ToQt(chart_) + QStringLiteral("\n") +
                   (chart ? QStringLiteral("Heute %1 Werte; ").arg(today.size()) : QStringLiteral("Heute nicht lesbar; ")) +
                   (list_.empty() ? QStringLiteral("keine aufbewahrten Stände: die Karte wurde noch nicht zurückgeschrieben.")
                                  : QStringLiteral("%1 aufbewahrte Stände, der neueste oben.").arg(list_.size())));
  Table->setRowCount(static_cast<int>(list_.size()));
  for (std::size_t i = 0; i < list_.size(); ++i) {
    // ColumnsOf gives each column's text. The file path goes into the tooltip of the "Aufbewahrt
    // am" cell, and the values count is right-aligned.
    const GenerationColumns c = ColumnsOf(list_[i]);
    SetRow(Table, static_cast<int>(i),
           {QString::number(i + 1), ToQt(c.time), ToQt(c.values), ToQt(c.user), ToQt(c.exportFile)});
    Table->item(static_cast<int>(i), 1)->setToolTip(ToQt(list_[i].path));
    Table->item(static_cast<int>(i), 2)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
  Table->resizeColumnsToContents();
  // Sized to its content, the export column would no longer fill the row.
  Table->horizontalHeader()->setStretchLastSection(false);
  Table->horizontalHeader()->setStretchLastSection(true);
  if (!list_.empty()) Table->selectRow(0);
  // Enable is called directly because an empty list changes no selection and so sends no signal.
  Enable();
}

// Returns -1 when there is no current row or the row lies beyond list_. The result can go straight
// to the actions, which check it.
int TChartHistoryWindow::Row() const {
  const int row = Table->currentRow();
  return row >= 0 && row < static_cast<int>(list_.size()) ? row : -1;
}

void TChartHistoryWindow::Enable() {
  const bool any = Row() >= 0;
  BtnShow->setEnabled(any);
  BtnCompare->setEnabled(any);
  // Restoring also needs a program directory set through SetChartHistoryUser.
  BtnRestore->setEnabled(any && User().progDir != nullptr);
}

TChartWindow* TChartHistoryWindow::ShowGeneration(int row) {
  // An out-of-range row, including -1 from Row, does nothing and gives nullptr.
  if (row < 0 || row >= static_cast<int>(list_.size())) return nullptr;
  const ChartGeneration& g = list_[static_cast<std::size_t>(row)];
  std::string bytes;
  if (!ReadGeneration(g, bytes)) return nullptr;
  TSList sections;
  sections.LoadFromBytes(bytes, 1);
  // Named as the chart, so it is judged by the chart's rule set.
  auto* w = new TChartWindow(ChartViewFromSections(sections, chart_), {}, parentWidget());
  // The window is marked as a generation view, so RenewChartWindow leaves it open when it closes
  // the chart's windows.
  w->ShowAsGeneration(QStringLiteral("Stand vom ") + ToQt(g.time));
  w->show();
  w->raise();
  return w;
}

QDialog* TChartHistoryWindow::CompareGeneration(int row) {
  if (row < 0 || row >= static_cast<int>(list_.size())) return nullptr;
  const ChartGeneration& g = list_[static_cast<std::size_t>(row)];
  std::string then, now;
  std::vector<std::string> thenLines, nowLines;
  // A failed read has already shown its message. Today's chart failing gets its own message below.
  if (!ReadGeneration(g, then)) return nullptr;
  ChartDataLines(then, thenLines);
  if (!ReadFileBytes(chart_, now, kShareShared) || !ChartDataLines(now, nowLines)) {
    ErrorMsg(Ansi("Kontrollkarte ") + chart_ + Ansi(" ist nicht lesbar oder keine Kontrollkarte!"));
    return nullptr;
  }
  // The comparison is modeless and owned by this window, and it deletes itself when closed.
  auto* dlg = new TGenerationCompareDlg(chart_, g, CompareLines(thenLines, nowLines), this);
  dlg->show();
  return dlg;
}

// The steps run in order: plan, stop on a refusal or when the chart already has this state, ask,
// restore, then show the log, reload the list and reopen the chart's window.
bool TChartHistoryWindow::RestoreGeneration(int row) {
  if (row < 0 || row >= static_cast<int>(list_.size()) || User().progDir == nullptr) return false;
  // g is a copy, so it stays valid even if list_ changes while the dialogs below run their event
  // loops.
  const ChartGeneration g = list_[static_cast<std::size_t>(row)];
  GenerationChange change;
  RestoreOutcome planned = RestoreOutcome::Restored;
  // When PlanRestore refuses, it sets planned to the reason. AlreadyThere passes planning but
  // stops here with a notice.
  if (!PlanRestore(chart_, g, change, planned)) {
    ErrorMsg(RestoreRefusal(planned));
    return false;
  }
  if (planned == RestoreOutcome::AlreadyThere) {
    InfoMsg(Ansi("Die Kontrollkarte hat diesen Stand schon."));
    return false;
  }
  // Any answer but Yes cancels without changes.
  if (Confirm(RestoreQuestion(chart_, g, change)) != mrYes) return false;
  const std::string user = User().userName ? *User().userName : std::string();
  // The qualified name calls the free function that does the restore, not this member.
  const RestoreResult r = quintrel::RestoreGeneration(ProgDir(), chart_, g, user);
  if (r.outcome != RestoreOutcome::Restored) {
    ErrorMsg(RestoreRefusal(r.outcome));
    return false;
  }
  ShowRestoreLog(RestoreLines(chart_, g, r), this);
  // After the log is closed, the list is read again to show the generations as they are after the
  // restore.
  Reload();
  RenewChartWindow(chart_, parentWidget());
  return true;
}

TChartHistoryWindow* OpenChartHistory(const std::string& chartFile, QWidget* parent) {
  // A visible history window already open for the same chart, matched by its chart property, is
  // reloaded and brought forward instead of opening a second one.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* h = qobject_cast<TChartHistoryWindow*>(w); h && h->isVisible() && h->property("chart").toString() == ToQt(chartFile)) {
      h->Reload();
      h->raise();
      h->activateWindow();
      return h;
    }
  // Beside the chart window, not owned by it: a restore opens the chart's window anew.
  QWidget* owner = parent ? parent->parentWidget() : nullptr;
  auto* h = new TChartHistoryWindow(chartFile, owner);
  // The search above matches on this chart property.
  h->setProperty("chart", ToQt(chartFile));
  h->show();
  h->raise();
  h->activateWindow();
  return h;
}

} // namespace quintrel
