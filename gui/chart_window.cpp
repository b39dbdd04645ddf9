/*
 * Builds and runs the chart window. One tab holds the plot widget, the view controls and the
 * summaries, a second tab holds the data and findings tables, and a side panel holds the output
 * buttons. The QC options come from the shared settings when these are set. Findings and point
 * marks are derived from those options, and Judge recomputes both and pushes them into the plot
 * options, the tables and the summary whenever the rules change. View changes reach ViewChanged
 * through the plot's signal and through ShowView, and it syncs the all-entries box and the date
 * fields and recounts the findings in view. Printing, the preview and the PDF and PNG files use
 * the plot's options without the selection.
 */
#include "gui/chart_window.h"
#include "gui/file_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <map>

#include "chart/chart_scale.h"
#include "chart/german_numbers.h"
#include "chart/qc_settings.h"
#include "chart/qc_statistics.h"
#include "core/cp1252.h"
#include "core/messages.h"
#include "gui/chart_history_window.h"
#include "gui/dlg_box.h"
#include "gui/grad_btn.h"
#include "gui/grad_panel.h"
#include "gui/qt_text.h"

namespace quintrel {

namespace {

const QColor kPanelColour(204, 224, 247);
// The background of the table rows whose entries came with the last transfer.
const QColor kMarkedRow(255, 240, 160);
// The help page of the window.
constexpr int32_t kChartHelpContext = 6000;

QColor Colour(PointRgb c) { return QColor(c.r, c.g, c.b); }

// The pointer lives in a function-local static and is returned by reference, so SetChartQcSettings
// can assign it. The windows never own it, and null leaves every window on its default options.
QcSettings*& Settings() {
  static QcSettings* settings = nullptr;
  return settings;
}

QString Num(double v, int decimals) { return ToQt(GermanNumber(v, decimals)); }

// "05.03.24" as a date (two-digit years 80..99 are 19xx).
QDate DateOf(std::string_view dateTime) {
  // An unreadable date part gives an invalid QDate, which callers skip.
  const QString d = ToQt(std::string(DatePart(dateTime)));
  QDate date = QDate::fromString(d, QStringLiteral("dd.MM.yy"));
  // Qt reads "yy" as a year in the 1900s, so 05.03.24 is first 1924 and becomes 2024, while
  // 05.03.85 stays 1985. A reading at 2080 or later drops back by a century.
  if (date.isValid() && date.year() < 1980) date = date.addYears(100);
  if (date.isValid() && date.year() >= 2080) date = date.addYears(-100);
  return date;
}

// The same two-digit form that DateOf reads, as DateRangeViewport is given it.
std::string DateText(const QDate& d) { return FromQt(d.toString(QStringLiteral("dd.MM.yy"))); }

// The first and last readable dates of the entries in view.
std::pair<QDate, QDate> DatesOf(const ChartViewData& chart, ChartViewport view) {
  QDate from, to;
  // The loop is clamped to entry 1 and to the point count. from is the first valid date and to is
  // the last valid one; both stay invalid when no date in view is readable.
  for (int e = std::max(1, view.first); e <= view.last && e <= static_cast<int>(chart.points.size()); ++e) {
    const QDate d = DateOf(chart.points[static_cast<std::size_t>(e - 1)].dateTime);
    if (!d.isValid()) continue;
    if (!from.isValid()) from = d;
    to = d;
  }
  return {from, to};
}


} // namespace

void SetChartQcSettings(QcSettings* settings) { Settings() = settings; }
QcSettings* ChartQcSettings() { return Settings(); }

TChartWindow::TChartWindow(ChartViewData chart, std::set<int> marked, QWidget* parent)
    : QDialog(parent), chart_(std::move(chart)) {
  setWindowTitle(QStringLiteral("Kontrollkarte – ") + ChartHeading(chart_));
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  setWindowFlag(Qt::WindowMinimizeButtonHint, true);
  // Without settings, qc_ keeps its default-constructed options.
  if (QcSettings* settings = Settings()) qc_ = settings->OptionsFor(chart_.fileName);
  findings_ = CheckQcRules(chart_, qc_);
  // The marks are shared: the plot's options hold the same list, and Judge replaces it rather than
  // editing it.
  marks_ = std::make_shared<const PointMarks>(MarksOfFindings(findings_));

  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(5, 5, 0, 5);
  outer->setSpacing(5);

  Pages = new QTabWidget(this);
  outer->addWidget(Pages, 1);
  // The plot is created without a parent and reparented in MakePlotPage, so it must exist before
  // that call.
  Plot = new TChartView(chart_);
  // The pointer is to the member vector itself, so Judge's reassignments are seen without renewing
  // it.
  Plot->SetFindings(&findings_);
  ChartPaintOptions o = RecentEntries(chart_, std::move(marked));
  o.marks = marks_;
  o.qc = qc_;
  Plot->SetOptions(o);
  Pages->addTab(MakePlotPage(), QStringLiteral("&Grafik"));
  Pages->addTab(MakeDataPage(), QStringLiteral("&Daten und Befunde"));
  // The tables exist only after MakeDataPage, so they are filled here.
  FillTable();
  FillFindings();

  auto* panel = new TPGradPanel(this);
  panel->setColor(kPanelColour);
  // No bevel: its shadow drew a stray line along the window's bottom edge.
  panel->setBevelOuter(TPGradPanel::bvNone);
  // The width of 126 less the 14-pixel margins on both sides leaves exactly the 98 pixels of each
  // button.
  panel->setFixedWidth(126);
  outer->addWidget(panel);
  auto* buttons = new QVBoxLayout(panel);
  buttons->setContentsMargins(14, 16, 14, 16);
  auto button = [&](const QString& text) {
    auto* b = new TPGradBtn(text, panel);
    b->setFixedSize(98, 28);
    buttons->addWidget(b);
    return b;
  };
  BtnPrint = button(QStringLiteral("&Drucken"));
  BtnPreview = button(QStringLiteral("&Vorschau …"));
  BtnPdf = button(QStringLiteral("&PDF …"));
  BtnPng = button(QStringLiteral("P&NG …"));
  BtnHistory = button(QStringLiteral("&Verlauf …"));
  BtnHistory->setToolTip(QStringLiteral("Aufbewahrte Stände der Karte zeigen, vergleichen, wiederherstellen"));
  buttons->addStretch(1);
  BtnHelp = button(QStringLiteral("&Hilfe"));
  BtnClose = button(QStringLiteral("S&chließen"));
  connect(BtnPrint, &QPushButton::clicked, this, &TChartWindow::PrintChart);
  connect(BtnPreview, &QPushButton::clicked, this, &TChartWindow::PreviewChart);
  connect(BtnPdf, &QPushButton::clicked, this, [this] { ChooseAndWrite(true); });
  connect(BtnPng, &QPushButton::clicked, this, [this] { ChooseAndWrite(false); });
  connect(BtnHistory, &QPushButton::clicked, this, [this] { OpenChartHistory(chart_.fileName, this); });
  connect(BtnHelp, &QPushButton::clicked, this, [] { TDlgBox::RequestHelp(kChartHelpContext); });
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::close);
  connect(Plot, &TChartView::ViewChanged, this, &TChartWindow::ViewChanged);
  connect(Plot, &TChartView::EntryChosen, this, &TChartWindow::ChooseEntry);

  // SetOptions emits nothing and the signals were connected only just now, so the summary, the
  // date fields and the box are filled once by hand.
  ViewChanged(Plot->View());
  resize(1100, 700);
  // With focus on the plot, the zoom and scroll keys work at once.
  Plot->setFocus();
}

QWidget* TChartWindow::MakePlotPage() {
  auto* page = new QWidget(Pages);
  auto* layout = new QVBoxLayout(page);
  Plot->setParent(page);
  layout->addWidget(Plot, 1);

  // Three short rows, so that two windows fit side by side on a screen.
  auto* boxes = new QHBoxLayout;
  AllBox = new QCheckBox(QStringLiteral("&Alle Werte zeigen"), page);
  // With no more entries than the recent window, showing all changes nothing, so the box is
  // disabled.
  AllBox->setEnabled(static_cast<int>(chart_.points.size()) > kChartRecentEntries);
  AllBox->setToolTip(QStringLiteral("Alle Einträge statt der letzten %1").arg(kChartRecentEntries));
  boxes->addWidget(AllBox);
  ScaleBox = new QCheckBox(QStringLiteral("Alle Werte im &Maßstab"), page);
  ScaleBox->setToolTip(QStringLiteral("Werte jenseits der Außengrenzen maßstäblich statt am Rand"));
  boxes->addSpacing(12);
  boxes->addWidget(ScaleBox);
  boxes->addStretch(1);
  layout->addLayout(boxes);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("&von"), page));
  FromDate = new QDateEdit(page);
  ToDate = new QDateEdit(page);
  for (QDateEdit* d : {FromDate, ToDate}) {
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    d->setCalendarPopup(true);
  }
  // The label just added is fetched back as the row's last item to become the date field's buddy;
  // this depends on it being the last widget added.
  qobject_cast<QLabel*>(row->itemAt(row->count() - 1)->widget())->setBuddy(FromDate);
  row->addWidget(FromDate);
  auto* bis = new QLabel(QStringLiteral("&bis"), page);
  bis->setBuddy(ToDate);
  row->addWidget(bis);
  row->addWidget(ToDate);
  BtnRange = new TPGradBtn(QStringLiteral("&Zeitraum"), page);
  BtnRange->setFixedSize(90, 26);
  BtnRange->setToolTip(QStringLiteral("Die Einträge von … bis zeigen"));
  row->addWidget(BtnRange);
  row->addStretch(1);
  layout->addLayout(row);
  layout->addWidget(MakeRulesRow(page));

  Summary = new QLabel(page);
  Summary->setWordWrap(true);
  layout->addWidget(Summary);
  Statistics = new QLabel(page);
  Statistics->setWordWrap(true);
  Statistics->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(Statistics);

  connect(AllBox, &QCheckBox::toggled, this, &TChartWindow::ShowAll);
  // Only allToScale changes; the view, the marks and the selection of the current options are
  // kept.
  connect(ScaleBox, &QCheckBox::toggled, this, [this](bool on) {
    ChartPaintOptions o = Plot->Options();
    o.allToScale = on;
    Plot->SetOptions(std::move(o));
  });
  connect(BtnRange, &QPushButton::clicked, this, &TChartWindow::ShowDateRange);
  return page;
}

QWidget* TChartWindow::MakeRulesRow(QWidget* page) {
  auto* box = new QWidget(page);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  auto* label = new QLabel(QStringLiteral("QC-&Regeln dieser Karte:"), box);
  RulesBox = new QComboBox(box);
  // Each item carries its rule set as an int, which the changed lambda reads back.
  RulesBox->addItem(QStringLiteral("Nordtest"), static_cast<int>(QcRuleSet::Nordtest));
  RulesBox->addItem(QStringLiteral("Westgard"), static_cast<int>(QcRuleSet::Westgard));
  RulesBox->setCurrentIndex(qc_.ruleSet == QcRuleSet::Westgard ? 1 : 0);
  RulesBox->setToolTip(QStringLiteral("Nordtest: Regeln der chemischen Analytik; Westgard: klinische Regeln"));
  label->setBuddy(RulesBox);
  row->addWidget(label);
  row->addWidget(RulesBox);
  TwoSidedBox = new QCheckBox(QStringLiteral("Blindwerte &zweiseitig beurteilen"), box);
  TwoSidedBox->setChecked(qc_.blankTwoSided);
  TwoSidedBox->setToolTip(QStringLiteral("Sonst zählen nur Blindwerte über der Mittellinie"));
  // The two-sided choice applies only to blank-value charts and is hidden on the others.
  TwoSidedBox->setVisible(chart_.blankChart);
  row->addSpacing(12);
  row->addWidget(TwoSidedBox);
  row->addStretch(1);
  // Copying qc_ keeps every option except the two that these controls set.
  auto changed = [this] {
    QcOptions o = qc_;
    o.ruleSet = static_cast<QcRuleSet>(RulesBox->currentData().toInt());
    o.blankTwoSided = TwoSidedBox->isChecked();
    ChooseQcOptions(o);
  };
  // activated fires only on a user choice, not on the setCurrentIndex done in ChooseQcOptions.
  connect(RulesBox, &QComboBox::activated, this, changed);
  connect(TwoSidedBox, &QCheckBox::toggled, this, changed);
  return box;
}

void TChartWindow::ChooseQcOptions(const QcOptions& options) {
  // Equal options cause no save and no rejudging.
  if (options == qc_) return;
  qc_ = options;
  {
    // The blockers stop the controls' own signals from calling the changed lambda again while they
    // are set to the options.
    const QSignalBlocker a(RulesBox), b(TwoSidedBox);
    RulesBox->setCurrentIndex(qc_.ruleSet == QcRuleSet::Westgard ? 1 : 0);
    TwoSidedBox->setChecked(qc_.blankTwoSided);
  }
  if (QcSettings* settings = Settings()) {
    settings->SetChoice(chart_.fileName, qc_);
    // A failed save is reported, but the chart is still judged by the new options.
    if (!settings->Save())
      ErrorMsg(Ansi("Die QC-Regeln der Karte können nicht gespeichert werden:\r") + settings->FileName());
  }
  Judge();
}

void TChartWindow::Judge() {
  // Findings, marks, plot options, both tables and the summary are renewed in this order, since
  // each later step reads findings_ or marks_.
  findings_ = CheckQcRules(chart_, qc_);
  marks_ = std::make_shared<const PointMarks>(MarksOfFindings(findings_));
  ChartPaintOptions o = Plot->Options();
  o.qc = qc_;
  o.marks = marks_;
  Plot->SetOptions(std::move(o));
  FillTable();
  FillFindings();
  ViewChanged(Plot->View());
}

QWidget* TChartWindow::MakeDataPage() {
  auto* page = new QWidget(Pages);
  auto* layout = new QVBoxLayout(page);
  Table = new QTableWidget(page);
  // The data table gets three parts of the height and the findings table one.
  layout->addWidget(Table, 3);
  layout->addWidget(new QLabel(QStringLiteral("Befunde der QC-Regeln (Auswahl zeigt den Wert):"), page));
  FindingsTable = new QTableWidget(page);
  layout->addWidget(FindingsTable, 1);
  for (QTableWidget* t : {Table, FindingsTable}) {
    t->verticalHeader()->setVisible(false);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 6);
  }
  // A changed current row moves the plot to that finding's value; activating a row also switches
  // to the plot tab.
  connect(FindingsTable, &QTableWidget::currentCellChanged, this, [this](int row) { ChooseFinding(row); });
  connect(FindingsTable, &QTableWidget::cellActivated, this, [this](int row) {
    ChooseFinding(row);
    Pages->setCurrentIndex(0);
  });
  return page;
}

void TChartWindow::ShowAll(bool all) {
  const int count = static_cast<int>(chart_.points.size());
  ShowView(all ? WholeViewport(count) : RecentViewport(count));
}

void TChartWindow::ShowView(ChartViewport view) {
  Plot->SetView(view);
  // ShowView calls ViewChanged itself because SetView emits nothing when the view is unchanged,
  // and the summary must still be refreshed then.
  ViewChanged(Plot->View());
}

void TChartWindow::ShowDateRange() {
  ChartViewport view = Plot->View();
  // DateRangeViewport writes the view only on success; on failure the view stays as it was and a
  // beep sounds.
  if (!DateRangeViewport(chart_, DateText(FromDate->date()), DateText(ToDate->date()), view)) {
    Beep();
    return;
  }
  ShowView(view);
}

void TChartWindow::ViewChanged(ChartViewport view) {
  const int count = static_cast<int>(chart_.points.size());
  // With no more entries than the recent window, the box stays unchecked, as it is disabled then.
  const bool whole = view == WholeViewport(count) && count > kChartRecentEntries;
  if (AllBox->isChecked() != whole) {
    // Setting the box must not call ShowAll and change the view again.
    const QSignalBlocker block(AllBox);
    AllBox->setChecked(whole);
  }
  const auto [from, to] = DatesOf(chart_, view);
  // Without any readable date in view, the date fields keep their last values.
  if (from.isValid()) {
    FromDate->setDate(from);
    ToDate->setDate(to);
  }
  std::vector<QcFinding> inView;
  for (const QcFinding& f : findings_)
    if (f.entry >= view.first && f.entry <= view.last) inView.push_back(f);
  const QcCounts counts = CountFindings(inView);
  Summary->setText(QStringLiteral("%1 Werte, gezeigt %2 bis %3;  Regeln: %4;  Befunde: %5 außer Kontrolle, %6 außer "
                                  "statistischer Kontrolle, %7 %8")
                       .arg(count)
                       .arg(view.first)
                       .arg(view.last)
                       .arg(ToQt(QcRuleSetCaption(chart_, qc_)))
                       .arg(counts.outOfControl)
                       .arg(counts.statistical)
                       .arg(counts.warning)
                       .arg(counts.warning == 1 ? QStringLiteral("Warnung") : QStringLiteral("Warnungen")));
  Statistics->setText(StatisticsLines(chart_, view.first, view.last).join(QLatin1Char('\n')));
}

void TChartWindow::FillTable() {
  const QStringList headers = {QStringLiteral("Nr."),        QStringLiteral("Datum/Zeit"), QStringLiteral("Wert"),
                               QStringLiteral("Herkunft"),   QStringLiteral("Bemerkung"),  QStringLiteral("Mittelwert"),
                               QStringLiteral("s"),          QStringLiteral("Befund"),     QStringLiteral("z-Wert")};
  Table->setColumnCount(headers.size());
  Table->setHorizontalHeaderLabels(headers);
  Table->setRowCount(static_cast<int>(chart_.points.size()));
  std::map<int, QStringList> rules;
  // An entry with several findings lists all of its rule names in one cell.
  for (const QcFinding& f : findings_) rules[f.entry] << ToQt(QcRuleName(f.rule));
  const std::set<int>& marked = Plot->Options().marked;
  const int decimals = StatisticDecimals(chart_);
  for (const ChartPoint& p : chart_.points) {
    // The row of an entry is entry - 1, the same row that ChooseEntry selects.
    const int row = p.entry - 1;
    const ChartLimits* l = chart_.LimitsAt(p.entry);
    const bool limits = l && l->valid;
    const std::optional<double> z = ZScore(chart_, p);
    const QStringList cells = {QString::number(p.entry),
                               ToQt(ShortDateTime(p.dateTime)),
                               ToQt(GermanNumberText(p.valueText)),
                               ToQt(p.origin),
                               ToQt(p.remark),
                               limits ? Num(l->mean, decimals) : QString(),
                               limits ? Num(l->s, decimals) : QString(),
                               rules.count(p.entry) ? rules[p.entry].join(QStringLiteral(", ")) : QString(),
                               z ? Num(*z, 2) : QString()};
    const PointMark mark = MarkAt(*marks_, p.entry);
    for (int c = 0; c < cells.size(); ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      // Numeric columns are right-aligned: Nr., Wert, Mittelwert, s and z-Wert.
      if (c == 0 || c == 2 || c == 5 || c == 6 || c == 8) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      // The value and finding cells take the colour of the point's mark; points with the Inside
      // mark keep the default text colour.
      if ((c == 2 || c == 7) && mark != PointMark::Inside) item->setForeground(Colour(PointColour(mark)));
      if (marked.count(p.entry)) item->setBackground(kMarkedRow);
      Table->setItem(row, c, item);
    }
  }
  Table->resizeColumnsToContents();
  // The newest entries are shown first.
  Table->scrollToBottom();
}

void TChartWindow::FillFindings() {
  const QStringList headers = {QStringLiteral("Nr."), QStringLiteral("Datum"), QStringLiteral("Regel"),
                               QStringLiteral("Schweregrad"), QStringLiteral("Befund")};
  FindingsTable->setColumnCount(headers.size());
  FindingsTable->setHorizontalHeaderLabels(headers);
  FindingsTable->setRowCount(static_cast<int>(findings_.size()));
  for (std::size_t i = 0; i < findings_.size(); ++i) {
    const QcFinding& f = findings_[i];
    // A finding's point is looked up by its entry less chart_.first.
    const ChartPoint& p = chart_.points[static_cast<std::size_t>(f.entry - chart_.first)];
    const PointMark mark = MarkOfFinding(f);
    const QStringList cells = {QString::number(f.entry), ToQt(ShortDateTime(p.dateTime)), ToQt(QcRuleName(f.rule)),
                               ToQt(PointMarkText(mark)), ToQt(f.text)};
    for (int c = 0; c < cells.size(); ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      if (c == 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      if (c == 3) item->setForeground(Colour(PointColour(mark)));
      // Every cell of a finding's row carries its entry under Qt::UserRole.
      item->setData(Qt::UserRole, f.entry);
      FindingsTable->setItem(static_cast<int>(i), c, item);
    }
  }
  FindingsTable->resizeColumnsToContents();
  FindingsTable->horizontalHeader()->setStretchLastSection(true);
}

void TChartWindow::MarkEntries(std::set<int> entries) {
  // An unchanged set neither repaints nor refills the table.
  if (entries == Plot->Options().marked) return;
  ChartPaintOptions o = Plot->Options();
  o.marked = std::move(entries);
  Plot->SetOptions(std::move(o));
  // FillTable reads the marked set from the plot's options, so it runs after SetOptions.
  FillTable();
}

void TChartWindow::ChooseFinding(int row) {
  // A cleared selection reports row -1 and is ignored.
  if (row < 0 || row >= static_cast<int>(findings_.size())) return;
  ChooseEntry(findings_[static_cast<std::size_t>(row)].entry);
}

void TChartWindow::ChooseEntry(int entry) {
  if (entry < 1 || entry > static_cast<int>(chart_.points.size())) return;
  ChartViewport view = Plot->View();
  // Brought into view, a few entries from the edge where the chart allows.
  if (entry < view.first || entry > view.last) {
    const int span = view.Span();
    // The view is shifted so that the entry lands mid-view. With view 41..100, a span of 60 and
    // entry 10, the shift is 10 - 71 = -61, and ScrollViewport stops it at the start of the chart.
    view = ScrollViewport(view, static_cast<int>(chart_.points.size()), entry - (view.first + span / 2));
    ShowView(view);
  }
  ChartPaintOptions o = Plot->Options();
  o.selected = entry;
  Plot->SetOptions(std::move(o));
  // While the row is selected, the table's signals are blocked.
  const QSignalBlocker block(Table);
  Table->selectRow(entry - 1);
  Table->scrollToItem(Table->item(entry - 1, 0));
}

ChartPaintOptions TChartWindow::PrintOptions() const {
  ChartPaintOptions o = Plot->Options();
  // The selection shown on screen is left out of every print and file.
  o.selected = 0;
  return o;
}

bool TChartWindow::WritePdf(const QString& file) { return WriteChartPdf(chart_, PrintOptions(), file); }

bool TChartWindow::WritePng(const QString& file, QSize size) {
  return WriteChartPng(chart_, PrintOptions(), file, size);
}

void TChartWindow::ChooseAndWrite(bool pdf) {
  // The file name offered is the chart file's base name in the chart's folder, with the chosen
  // extension.
  const QString base = QFileInfo(ToQt(chart_.fileName)).completeBaseName();
  const QString dir = QFileInfo(ToQt(chart_.fileName)).absolutePath();
  QFileDialog dialog(this,
                     pdf ? QStringLiteral("Kontrollkarte als PDF speichern") : QStringLiteral("Kontrollkarte als PNG speichern"),
                     QDir(dir).filePath(base + (pdf ? QStringLiteral(".pdf") : QStringLiteral(".png"))),
                     pdf ? QStringLiteral("PDF-Dateien (*.pdf)") : QStringLiteral("PNG-Bilder (*.png)"));
  ShowGermanColumns(dialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Suchen in:"));
  dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Dateiname:"));
  dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Dateityp:"));
  dialog.setLabelText(QFileDialog::Accept, QStringLiteral("&Speichern"));
  dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Abbrechen"));
  // Cancelling, or accepting without a file, returns without writing.
  const QString file = dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
  if (file.isEmpty()) return;
  if (!(pdf ? WritePdf(file) : WritePng(file)))
    ErrorMsg(Ansi("Datei kann nicht geschrieben werden:\r") + FromQt(QDir::toNativeSeparators(file)));
}

void TChartWindow::PrintChart() {
  QPrinterInfo info = QPrinterInfo::defaultPrinter();
  // Without a default printer, the first available printer is used.
  if (info.isNull() && !QPrinterInfo::availablePrinters().isEmpty()) info = QPrinterInfo::availablePrinters().first();
  if (info.isNull()) {
    // No printer: beside the other print-outs, as a PDF file.
    const QString dir = QDir::home().filePath(QStringLiteral("Quintrel-Ausdrucke"));
    QDir().mkpath(dir);
    const QString file = QDir(dir).filePath(QStringLiteral("Kontrollkarte-%1.pdf")
                                                .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"))));
    if (!WritePdf(file)) {
      ErrorMsg(Ansi("PDF-Datei kann nicht angelegt werden!\r\n") + FromQt(QDir::toNativeSeparators(file)));
      return;
    }
    InfoMsg(Ansi("Kein Drucker eingerichtet: der Ausdruck wurde als PDF-Datei gespeichert:\r\n\r\n") +
            FromQt(QDir::toNativeSeparators(file)));
    return;
  }
  QPrinter printer(info, QPrinter::HighResolution);
  printer.setPageOrientation(QPageLayout::Landscape);
  printer.setDocName(QStringLiteral("Kontrollkarte"));
  // RenderChartPages returning false is reported with the printer's name.
  if (!RenderChartPages(printer, chart_, PrintOptions()))
    ErrorMsg(Ansi("Drucker kann nicht angesprochen werden!\r\n") + FromQt(printer.printerName()));
}

void TChartWindow::PreviewChart() {
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageOrientation(QPageLayout::Landscape);
  printer.setDocName(QStringLiteral("Kontrollkarte"));
  const ChartPaintOptions options = PrintOptions();
  QPrintPreviewDialog preview(&printer, this);
  preview.setWindowTitle(QStringLiteral("Druckvorschau – ") + windowTitle());
  connect(&preview, &QPrintPreviewDialog::paintRequested, this,
          [this, &options](QPrinter* p) { RenderChartPages(*p, chart_, options); });
  preview.resize(1000, 720);
  preview.exec();
}

} // namespace quintrel
