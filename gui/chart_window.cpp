#include "gui/chart_window.h"
#include "gui/file_dialogs.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QDateTime>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <map>

#include "chart/transfer_log.h"
#include "core/cp1252.h"
#include "core/file_unit.h"
#include "core/messages.h"
#include "dialogs/file_chooser.h"
#include "filter/chart_kinds.h"
#include "gui/dlg_box.h"
#include "gui/grad_btn.h"
#include "gui/grad_panel.h"
#include "gui/qt_text.h"

namespace quintrel {

namespace {

const QColor kPanelColour(204, 224, 247);
// The help page of the window.
constexpr int32_t kChartHelpContext = 6000;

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

} // namespace

// --- the drawing area ---------------------------------------------------------------

TChartView::TChartView(const ChartViewData& chart, QWidget* parent)
    : QWidget(parent), chart_(chart), options_(RecentEntries(chart)), painter_(chart, options_) {
  setMinimumSize(640, 360);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TChartView::SetOptions(ChartPaintOptions options) {
  options_ = std::move(options);
  painter_ = ChartPainter(chart_, options_);
  update();
}

void TChartView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  painter_.Paint(p, QRectF(rect()));
}

QPointF TChartView::PointOf(int entry) const { return painter_.PointOf(entry); }

QString TChartView::TipFor(int entry) const {
  if (entry < 1 || entry > static_cast<int>(chart_.points.size())) return {};
  const ChartPoint& p = chart_.points[static_cast<std::size_t>(entry - 1)];
  QStringList tip;
  QString value = QStringLiteral("Eintrag %1: %2").arg(entry).arg(ToQt(p.valueText));
  if (!chart_.head.unit.empty()) value += QLatin1Char(' ') + ToQt(chart_.head.unit);
  tip << value;
  tip << QStringLiteral("Datum: %1").arg(ToQt(ShortDateTime(p.dateTime)));
  tip << QStringLiteral("Herkunft: %1").arg(ToQt(p.origin));
  if (!p.remark.empty()) tip << QStringLiteral("Bemerkung: %1").arg(ToQt(p.remark));
  if (options_.marked.count(entry)) tip << QStringLiteral("aus der letzten Übernahme");
  for (const QcFinding& f : CheckQcRules(chart_, options_.qc, entry))
    if (f.entry == entry) tip << QStringLiteral("Befund: %1").arg(ToQt(QcRuleText(f.rule)));
  return tip.join(QLatin1Char('\n'));
}

bool TChartView::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(e);
    const int entry = painter_.EntryAt(help->pos());
    if (entry > 0)
      QToolTip::showText(help->globalPos(), TipFor(entry), this);
    else
      QToolTip::hideText();
    return true;
  }
  return QWidget::event(e);
}

// --- the window -----------------------------------------------------------------------

TChartWindow::TChartWindow(ChartViewData chart, std::set<int> marked, QWidget* parent)
    : QDialog(parent), chart_(std::move(chart)) {
  setWindowTitle(QStringLiteral("Kontrollkarte"));
  setAttribute(Qt::WA_DeleteOnClose);
  findings_ = CheckQcRules(chart_, QcOptions{});

  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(5, 5, 0, 5);
  outer->setSpacing(5);

  Pages = new QTabWidget(this);
  outer->addWidget(Pages, 1);

  auto* plotPage = new QWidget(Pages);
  auto* plotLayout = new QVBoxLayout(plotPage);
  Plot = new TChartView(chart_, plotPage);
  ChartPaintOptions o = RecentEntries(chart_, std::move(marked));
  Plot->SetOptions(o);
  plotLayout->addWidget(Plot, 1);
  auto* below = new QHBoxLayout;
  AllBox = new QCheckBox(QStringLiteral("&Alle Werte zeigen"), plotPage);
  AllBox->setEnabled(static_cast<int>(chart_.points.size()) > kChartRecentEntries);
  below->addWidget(AllBox);
  Summary = new QLabel(plotPage);
  below->addWidget(Summary, 1);
  plotLayout->addLayout(below);
  Pages->addTab(plotPage, QStringLiteral("&Grafik"));
  connect(AllBox, &QCheckBox::toggled, this, &TChartWindow::ShowAll);

  auto* dataPage = new QWidget(Pages);
  auto* dataLayout = new QVBoxLayout(dataPage);
  Table = new QTableWidget(dataPage);
  dataLayout->addWidget(Table, 3);
  dataLayout->addWidget(new QLabel(QStringLiteral("Befunde der QC-Regeln:"), dataPage));
  FindingsText = new QPlainTextEdit(dataPage);
  FindingsText->setReadOnly(true);
  FindingsText->setLineWrapMode(QPlainTextEdit::NoWrap);
  dataLayout->addWidget(FindingsText, 1);
  Pages->addTab(dataPage, QStringLiteral("&Daten und Befunde"));
  FillTable();

  auto* panel = new TPGradPanel(this);
  panel->setColor(kPanelColour);
  // No bevel: its shadow drew a stray line along the window's bottom edge.
  panel->setBevelOuter(TPGradPanel::bvNone);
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
  BtnPdf = button(QStringLiteral("&PDF …"));
  BtnPng = button(QStringLiteral("P&NG …"));
  buttons->addStretch(1);
  BtnHelp = button(QStringLiteral("&Hilfe"));
  BtnClose = button(QStringLiteral("S&chließen"));
  connect(BtnPrint, &QPushButton::clicked, this, &TChartWindow::PrintChart);
  connect(BtnPdf, &QPushButton::clicked, this, [this] { ChooseAndWrite(true); });
  connect(BtnPng, &QPushButton::clicked, this, [this] { ChooseAndWrite(false); });
  connect(BtnHelp, &QPushButton::clicked, this, [] { TDlgBox::RequestHelp(kChartHelpContext); });
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::close);

  ShowAll(false);
  resize(1100, 680);
}

void TChartWindow::ShowAll(bool all) {
  ChartPaintOptions o = Plot->Options();
  if (all) {
    o.firstEntry = 1;
    o.lastEntry = static_cast<int>(chart_.points.size());
  } else {
    const ChartPaintOptions recent = RecentEntries(chart_);
    o.firstEntry = recent.firstEntry;
    o.lastEntry = recent.lastEntry;
  }
  Plot->SetOptions(o);
  if (AllBox->isChecked() != all) AllBox->setChecked(all);
  int out = 0, warn = 0;
  for (const QcFinding& f : findings_) {
    if (f.entry < o.firstEntry) continue;
    (f.outOfControl ? out : warn)++;
  }
  Summary->setText(QStringLiteral("  %1 Werte, gezeigt %2 bis %3;  Befunde: %4 außer Kontrolle, %5 Warnungen")
                       .arg(chart_.points.size())
                       .arg(o.firstEntry)
                       .arg(o.lastEntry)
                       .arg(out)
                       .arg(warn));
}

void TChartWindow::FillTable() {
  const QStringList headers = {QStringLiteral("Nr."),      QStringLiteral("Datum/Zeit"), QStringLiteral("Wert"),
                               QStringLiteral("Herkunft"), QStringLiteral("Bemerkung"), QStringLiteral("Mittelwert"),
                               QStringLiteral("s"),        QStringLiteral("Befund")};
  Table->setColumnCount(headers.size());
  Table->setHorizontalHeaderLabels(headers);
  Table->setRowCount(static_cast<int>(chart_.points.size()));
  Table->verticalHeader()->setVisible(false);
  Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Table->setSelectionBehavior(QAbstractItemView::SelectRows);
  std::map<int, QStringList> rules;
  for (const QcFinding& f : findings_) rules[f.entry] << ToQt(QcRuleName(f.rule));
  const std::set<int>& marked = Plot->Options().marked;
  for (const ChartPoint& p : chart_.points) {
    const int row = p.entry - 1;
    const ChartLimits* l = chart_.LimitsAt(p.entry);
    const QStringList cells = {QString::number(p.entry),
                               ToQt(ShortDateTime(p.dateTime)),
                               ToQt(p.valueText),
                               ToQt(p.origin),
                               ToQt(p.remark),
                               l ? ToQt(l->meanText) : QString(),
                               l ? ToQt(l->sText) : QString(),
                               rules.count(p.entry) ? rules[p.entry].join(QStringLiteral(", ")) : QString()};
    const QcLevel level = ValueLevel(chart_, p);
    for (int c = 0; c < cells.size(); ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      if (c == 0 || c == 2 || c == 5 || c == 6) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      if (c == 2 && level == QcLevel::OutOfControl) item->setForeground(QColor(200, 0, 0));
      if (c == 2 && level == QcLevel::Warning) item->setForeground(QColor(200, 110, 0));
      if (marked.count(p.entry)) item->setBackground(QColor(255, 240, 160));
      Table->setItem(row, c, item);
    }
  }
  Table->resizeColumnsToContents();
  Table->horizontalHeader()->setStretchLastSection(true);
  Table->scrollToBottom();
  const QStringList lines = FindingLines(findings_);
  FindingsText->setPlainText(lines.isEmpty() ? QStringLiteral("keine") : lines.join(QLatin1Char('\n')));
}

bool TChartWindow::WritePdf(const QString& file) { return WriteChartPdf(chart_, Plot->Options(), file); }

bool TChartWindow::WritePng(const QString& file, QSize size) {
  return WriteChartPng(chart_, Plot->Options(), file, size);
}

void TChartWindow::ChooseAndWrite(bool pdf) {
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
  const QString file = dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
  if (file.isEmpty()) return;
  if (!(pdf ? WritePdf(file) : WritePng(file)))
    ErrorMsg(Ansi("Datei kann nicht geschrieben werden:\r") + FromQt(QDir::toNativeSeparators(file)));
}

void TChartWindow::PrintChart() {
  QPrinterInfo info = QPrinterInfo::defaultPrinter();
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
  if (!RenderChartPages(printer, chart_, Plot->Options()))
    ErrorMsg(Ansi("Drucker kann nicht angesprochen werden!\r\n") + FromQt(printer.printerName()));
}

// --- opening --------------------------------------------------------------------------

TChartWindow* OpenChartWindow(const std::string& chartFile, const std::vector<std::string>& marked, QWidget* parent,
                              bool modal) {
  ChartViewData chart;
  std::string error;
  if (!ReadChartForView(chartFile, chart, error)) {
    ErrorMsg(error);
    return nullptr;
  }
  const std::set<int> entries = EntriesOf(chart, marked);
  auto* w = new TChartWindow(std::move(chart), entries, parent);
  if (modal) w->setWindowModality(Qt::ApplicationModal);
  w->show();
  return w;
}

TChartWindow* ShowChartFromMenu(QWidget* parent, std::string& chartDir) {
  std::string chosen;
  if (!FileDialog(Ansi("Kontrollkarte anzeigen"), chartDir, "", ChartFileFilter(), "RE", 0, chosen)) return nullptr;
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
