/*
 * Gathers what a QC report needs and writes the report when the dialog is accepted. The needed
 * input is a period, a set of chart files (from the loaded filter, from a folder or picked one by
 * one), the PDF and optional CSV file names, and the names of the maker and the lab. accept is
 * overridden so the dialog closes only after WriteReport succeeds. WriteReport checks for a PDF
 * name, turns the widgets into a QcReportRequest via Request, builds the report with BuildQcReport
 * and writes the PDF, then the CSV. Each failure shows a message and leaves the dialog open. The
 * public setters let tests fill the dialog without file pickers.
 */
#include "gui/qc_report_dialog.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <functional>

#include "core/cp1252.h"
#include "core/file_bytes.h"
#include "core/messages.h"
#include "core/paths.h"
#include "gui/qc_report_pages.h"
#include "gui/qt_text.h"
#include "platform/platform.h"

namespace quintrel {

namespace {

// A ReportDate that is no real calendar date becomes an invalid QDate.
QDate ToQDate(const ReportDate& d) { return QDate(d.year, d.month, d.day); }
ReportDate FromQDate(const QDate& d) { return ReportDate{d.year(), d.month(), d.day()}; }

// Dates are shown day first (dd.MM.yyyy), with a calendar popup for picking.
QDateEdit* DateEdit(QWidget* parent) {
  auto* e = new QDateEdit(parent);
  e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  e->setCalendarPopup(true);
  return e;
}

// A line edit with a "…" button that asks for a name.
QWidget* WithChooser(QLineEdit* edit, QWidget* parent, std::function<void()> choose) {
  auto* row = new QWidget(parent);
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  // The edit takes all spare width; the chooser button stays 32 pixels wide.
  h->addWidget(edit, 1);
  auto* b = new QPushButton(QStringLiteral("…"), row);
  b->setFixedWidth(32);
  // The row is the connection's context object, so the connection is dropped when the row widget
  // is destroyed.
  QObject::connect(b, &QPushButton::clicked, row, std::move(choose));
  h->addWidget(b);
  return row;
}

} // namespace

TQcReportDialog::TQcReportDialog(const QcReportDialogSetup& setup, QWidget* parent)
    : QDialog(parent), setup_(setup) {
  setObjectName(QStringLiteral("QcReportDialog"));
  setWindowTitle(QStringLiteral("QC-Bericht"));
  auto* v = new QVBoxLayout(this);

  auto* period = new QGroupBox(QStringLiteral("Zeitraum"), this);
  auto* pf = new QHBoxLayout(period);
  from_ = DateEdit(period);
  to_ = DateEdit(period);
  auto* fromLabel = new QLabel(QStringLiteral("&Von"), period);
  auto* toLabel = new QLabel(QStringLiteral("b&is"), period);
  fromLabel->setBuddy(from_);
  toLabel->setBuddy(to_);
  pf->addWidget(fromLabel);
  pf->addWidget(from_);
  pf->addWidget(toLabel);
  pf->addWidget(to_);
  pf->addStretch(1);
  v->addWidget(period);
  // The period is preset from MonthBefore applied to setup_.today.
  SetPeriod(MonthBefore(setup_.today));

  auto* charts = new QGroupBox(QStringLiteral("Kontrollkarten"), this);
  auto* cv = new QVBoxLayout(charts);
  const bool hasFilter = !setup_.filterLines.empty();
  byFilter_ = new QRadioButton(
      hasFilter ? QStringLiteral("Karten des &Filters %1").arg(ToQt(ExtractName(setup_.filterName)))
                : QStringLiteral("Karten des &Filters (kein Filter geladen)"),
      charts);
  // Without filter lines the filter choice is disabled, and the folder choice is checked instead.
  byFilter_->setEnabled(hasFilter);
  byFolder_ = new QRadioButton(QStringLiteral("Karten des &Verzeichnisses"), charts);
  byCharts_ = new QRadioButton(QStringLiteral("&Einzelne Karten"), charts);
  folder_ = new QLineEdit(ToQt(setup_.chartDir), charts);
  charts_ = new QListWidget(charts);
  charts_->setMaximumHeight(72);
  cv->addWidget(byFilter_);
  cv->addWidget(byFolder_);
  // Picking a folder also switches the choice to the folder through ChooseFolder. Cancelling the
  // picker returns an empty name and changes nothing.
  cv->addWidget(WithChooser(folder_, charts, [this] {
    const QString d = QFileDialog::getExistingDirectory(this, QStringLiteral("Verzeichnis der Kontrollkarten"),
                                                        folder_->text(), QFileDialog::DontUseNativeDialog);
    if (!d.isEmpty()) ChooseFolder(d);
  }));
  cv->addWidget(byCharts_);
  auto* add = new QPushButton(QStringLiteral("Karten &wählen …"), charts);
  // A new pick replaces the whole chart list rather than adding to it, and selects the
  // single-charts choice.
  connect(add, &QPushButton::clicked, this, [this] {
    const QStringList files = QFileDialog::getOpenFileNames(
        this, QStringLiteral("Kontrollkarten"), ToQt(setup_.chartDir),
        QStringLiteral("Kontrollkarten (*.mwk *.bwk *.wfk *.spk)"), nullptr, QFileDialog::DontUseNativeDialog);
    if (!files.isEmpty()) ChooseCharts(files);
  });
  auto* ch = new QHBoxLayout;
  ch->addWidget(charts_, 1);
  ch->addWidget(add, 0, Qt::AlignTop);
  cv->addLayout(ch);
  (hasFilter ? byFilter_ : byFolder_)->setChecked(true);
  v->addWidget(charts);

  auto* files = new QGroupBox(QStringLiteral("Bericht"), this);
  auto* ff = new QFormLayout(files);
  pdf_ = new QLineEdit(files);
  csv_ = new QLineEdit(files);
  csv_->setPlaceholderText(QStringLiteral("(keine CSV-Datei)"));
  // Shared by the PDF and CSV choosers: the picker starts at the edit's current text, and
  // cancelling leaves the text unchanged.
  auto saveAs = [this](QLineEdit* edit, const QString& filter) {
    const QString f = QFileDialog::getSaveFileName(this, QStringLiteral("QC-Bericht speichern"), edit->text(), filter,
                                                   nullptr, QFileDialog::DontUseNativeDialog);
    if (!f.isEmpty()) edit->setText(f);
  };
  ff->addRow(QStringLiteral("&PDF-Datei:"),
             WithChooser(pdf_, files, [this, saveAs] { saveAs(pdf_, QStringLiteral("PDF-Dateien (*.pdf)")); }));
  ff->addRow(QStringLiteral("&CSV-Datei:"),
             WithChooser(csv_, files, [this, saveAs] { saveAs(csv_, QStringLiteral("CSV-Dateien (*.csv)")); }));
  user_ = new QLineEdit(ToQt(setup_.userName).trimmed(), files);
  lab_ = new QLineEdit(files);
  // The lab may stay empty; the placeholder names where the report then takes it from.
  lab_->setPlaceholderText(QStringLiteral("(aus den Basisdaten, sonst aus den Karten)"));
  ff->addRow(QStringLiteral("Erstellt &von:"), user_);
  ff->addRow(QStringLiteral("&Labor:"), lab_);
  v->addWidget(files);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Bericht &schreiben"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
  // accepted leads to the overridden accept, which writes the report first.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  v->addWidget(buttons);
  // The width is fixed at 560; the height is whatever the layout asks for.
  resize(560, sizeHint().height());
}

void TQcReportDialog::SetPeriod(const ReportPeriod& period) {
  from_->setDate(ToQDate(period.from));
  to_->setDate(ToQDate(period.to));
}

void TQcReportDialog::ChooseFolder(const QString& folder) {
  folder_->setText(folder);
  byFolder_->setChecked(true);
}

void TQcReportDialog::ChooseCharts(const QStringList& charts) {
  charts_->clear();
  charts_->addItems(charts);
  byCharts_->setChecked(true);
}

void TQcReportDialog::SetFiles(const QString& pdf, const QString& csv) {
  pdf_->setText(pdf);
  csv_->setText(csv);
}

// The request is reset first, so nothing from an earlier call remains. Only the filter and folder
// sources can fail. Picked charts are copied as listed, which may be none.
bool TQcReportDialog::Request(QcReportRequest& request) {
  request = QcReportRequest{};
  request.period = {FromQDate(from_->date()), FromQDate(to_->date())};
  std::string error;
  bool ok = true;
  if (byFilter_->isChecked()) {
    ok = ChartsOfFilterLines(setup_.filterLines, request.chartFiles, error);
  } else if (byFolder_->isChecked()) {
    // The folder text is trimmed before it is resolved to chart files.
    ok = ChartsOfFolder(FromQt(folder_->text().trimmed()), request.chartFiles, error);
  } else {
    for (int i = 0; i < charts_->count(); ++i) request.chartFiles.push_back(FromQt(charts_->item(i)->text()));
  }
  // A failed lookup shows its error text and returns before any further field is filled.
  if (!ok) {
    ErrorMsg(error);
    return false;
  }
  // Both names are trimmed; the creation time is taken at the moment of the request.
  request.laboratory = FromQt(lab_->text().trimmed());
  request.madeBy = FromQt(user_->text().trimmed());
  request.madeAt = platform::Now();
  request.settingsFile = setup_.settingsFile;
  request.baseDataFile = setup_.baseDataFile;
  return true;
}

bool TQcReportDialog::WriteReport() {
  // The PDF name is checked before anything is built, so no report is made without a target file.
  if (pdf_->text().trimmed().isEmpty()) {
    ErrorMsg(Ansi("Bitte die PDF-Datei des Berichts angeben."));
    return false;
  }
  QcReportRequest request;
  if (!Request(request)) return false;
  QcReport report;
  std::string error;
  if (!BuildQcReport(request, report, error)) {
    ErrorMsg(error);
    return false;
  }
  const QString pdf = pdf_->text().trimmed();
  // The PDF is written before the CSV. If the CSV then fails, the PDF already exists on disk even
  // though false is returned.
  if (!WriteQcReportPdf(report, pdf)) {
    ErrorMsg(Ansi("PDF-Datei kann nicht geschrieben werden:\r") + FromQt(pdf));
    return false;
  }
  const QString csv = csv_->text().trimmed();
  // An empty CSV name means no CSV is written, and it does not count as an error.
  if (!csv.isEmpty() && !WriteFileSafely(FromQt(csv), QcReportCsv(report))) {
    ErrorMsg(Ansi("CSV-Datei kann nicht geschrieben werden:\r") + FromQt(csv));
    return false;
  }
  return true;
}

void TQcReportDialog::accept() {
  // The dialog closes only on success; after a failure it stays open with its input intact.
  if (WriteReport()) QDialog::accept();
}

} // namespace quintrel
