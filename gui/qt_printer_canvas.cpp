/*
 * Draws print jobs through one QPainter onto a system printer, a PDF file, or a preview's QPrinter
 * given to PaintInto. PreparePrinter chooses the target lazily, and the measuring methods call it
 * too, so sizes are known before BeginDoc. Between RunStarted and RunFinished, PDF jobs share one
 * open painter: BeginDoc adds a page instead of starting a file, EndDoc leaves the file open, and
 * RunFinished closes it through FinishPdf. Text and line calls draw nothing while no document is
 * open or BeginDoc has failed.
 */
#include "gui/qt_printer_canvas.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>

#include "core/cp1252.h"
#include "core/messages.h"
#include "gui/qt_text.h"

namespace quintrel {

QtPrinterCanvas::QtPrinterCanvas(Output output) : output_(output) {}

QtPrinterCanvas::~QtPrinterCanvas() {
  if (painter_.isActive()) painter_.end();
}

QString QtPrinterCanvas::PdfDirectory() const {
  return pdfDir_.isEmpty() ? QDir::home().filePath(QStringLiteral("Quintrel-Ausdrucke")) : pdfDir_;
}

// The printer is chosen when a printing begins, so a printer set up while the
// program runs is used from the next print-out on.
void QtPrinterCanvas::PreparePrinter(bool fresh) {
  if (target_) {
    // A preview: every job a page of the one document it shows.
    toPdf_ = true;
    return;
  }
  // An existing printer is kept unless a fresh choice is asked for, and it is also kept while a
  // document is open, because the active painter is drawing on it.
  if (printer_ && (!fresh || painter_.isActive())) return;
  QPrinterInfo info;
  // With Output::Pdf, info stays null and the PDF branch is taken. With Auto, a missing default
  // printer falls back to the first available one, and to PDF only when the list is empty.
  if (output_ == Output::Auto) {
    info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
      const QList<QPrinterInfo> all = QPrinterInfo::availablePrinters();
      if (!all.isEmpty()) info = all.first();
    }
  }
  toPdf_ = info.isNull();
  if (toPdf_) {
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    Printer()->setOutputFormat(QPrinter::PdfFormat);
    Printer()->setPageSize(QPageSize(QPageSize::A4));
    Printer()->setPageOrientation(QPageLayout::Portrait);
  } else {
    printer_ = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  }
  Printer()->setFullPage(false);
  if (!jobName_.isEmpty()) Printer()->setDocName(jobName_);
}

void QtPrinterCanvas::RunStarted() {
  // A fresh choice at the start of each run picks up printers set up since the last one. BeginDoc
  // inside the run passes fresh=false, so every job of the run uses this printer.
  PreparePrinter(true);
  inRun_ = true;
}

void QtPrinterCanvas::RunFinished() {
  inRun_ = false;
  // This closes the run's shared PDF file. For a system printer, each EndDoc has already ended its
  // own document.
  if (toPdf_) FinishPdf();
}

void QtPrinterCanvas::SetJobName(const std::string& name) {
  jobName_ = ToQt(name);
  if (Printer() && !painter_.isActive()) Printer()->setDocName(jobName_);
}

QString QtPrinterCanvas::NewPdfName() const {
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
  const QString base = (jobName_.isEmpty() ? QStringLiteral("quintrel") : jobName_) + QLatin1Char('-') + stamp;
  QDir dir(PdfDirectory());
  QString file = dir.filePath(base + QStringLiteral(".pdf"));
  // Names that are already taken get a counter: if base.pdf exists, base-2.pdf is tried, then
  // base-3.pdf, and so on until a free name is found.
  for (int n = 2; QFileInfo::exists(file); ++n) file = dir.filePath(base + QStringLiteral("-%1.pdf").arg(n));
  return file;
}

void QtPrinterCanvas::BeginDoc() {
  // Outside a run, each document chooses its printer afresh. Inside a run, the printer chosen by
  // RunStarted is kept.
  PreparePrinter(!inRun_);
  failed_ = false;
  if (toPdf_ && painter_.isActive()) {
    // The next job of the same printing: a new page of the same file.
    Printer()->newPage();
  } else {
    if (toPdf_ && !target_) {
      QDir().mkpath(PdfDirectory());
      pdfFile_ = NewPdfName();
      Printer()->setOutputFileName(pdfFile_);
    }
    Printer()->setDocName(jobName_);
    // failed_ makes TextOut, TextRect and LineTo draw nothing until the next BeginDoc resets it.
    if (!painter_.begin(Printer())) {
      failed_ = true;
      ErrorMsg(toPdf_ ? Ansi("PDF-Datei kann nicht angelegt werden!\r\n") + FromQt(QDir::toNativeSeparators(pdfFile_))
                      : Ansi("Drucker kann nicht angesprochen werden!\r\n") + FromQt(Printer()->printerName()));
      return;
    }
  }
  painter_.setFont(font_);
  painter_.setPen(MakePen());
}

void QtPrinterCanvas::EndDoc() {
  if (!painter_.isActive()) return;
  if (toPdf_ && inRun_) return;  // the file is closed when the printing is done
  if (toPdf_)
    FinishPdf();
  else
    painter_.end();
}

void QtPrinterCanvas::FinishPdf() {
  if (!painter_.isActive()) return;
  painter_.end();
  // A preview's document belongs to the preview, so it is neither added to written_ nor announced.
  if (target_) return;
  written_ << pdfFile_;
  if (announcePdf_)
    InfoMsg(Ansi("Kein Drucker eingerichtet: der Ausdruck wurde als PDF-Datei gespeichert:\r\n\r\n") +
            FromQt(QDir::toNativeSeparators(pdfFile_)));
}

void QtPrinterCanvas::NewPage() {
  if (painter_.isActive()) Printer()->newPage();
}

int QtPrinterCanvas::PageWidth() {
  // This can run before any BeginDoc. PreparePrinter(false) creates a printer only if none exists
  // yet, so there is always a device to measure against.
  PreparePrinter(false);
  return Printer()->width();
}

int QtPrinterCanvas::PageHeight() {
  PreparePrinter(false);
  return Printer()->height();
}

PageOrientation QtPrinterCanvas::Orientation() {
  PreparePrinter(false);
  return Printer()->pageLayout().orientation() == QPageLayout::Landscape ? PageOrientation::Landscape
                                                                        : PageOrientation::Portrait;
}

int QtPrinterCanvas::TextWidth(const std::string& text) {
  PreparePrinter(false);
  return QFontMetrics(font_, Printer()).horizontalAdvance(ToQt(text));
}

int QtPrinterCanvas::TextHeight(const std::string&) {
  PreparePrinter(false);
  return QFontMetrics(font_, Printer()).height();
}

void QtPrinterCanvas::TextOut(int x, int y, const std::string& text) {
  if (!painter_.isActive() || failed_ || text.empty()) return;
  const QFontMetrics fm(font_, Printer());
  painter_.setPen(QPen(fontColour_));
  // Callers give the top of the text, but drawText places the baseline, so the ascent is added:
  // y=100 with an ascent of 40 puts the baseline at 140.
  painter_.drawText(QPoint(x, y + fm.ascent()), ToQt(text));
  painter_.setPen(MakePen());
}

void QtPrinterCanvas::TextRect(int left, int top, int right, int bottom, int x, int y, const std::string& text) {
  if (!painter_.isActive() || failed_ || text.empty() || right < left) return;
  painter_.save();
  painter_.setClipRect(QRect(QPoint(left, top), QPoint(right, bottom)));
  const QFontMetrics fm(font_, Printer());
  painter_.setPen(QPen(fontColour_));
  painter_.drawText(QPoint(x, y + fm.ascent()), ToQt(text));
  painter_.restore();
}

void QtPrinterCanvas::MoveTo(int x, int y) {
  // This only records the start point. LineTo draws from it and then moves it, so a chain of
  // LineTo calls forms a polyline.
  curX_ = x;
  curY_ = y;
}

void QtPrinterCanvas::LineTo(int x, int y) {
  if (painter_.isActive() && !failed_) {
    painter_.setPen(MakePen());
    painter_.drawLine(curX_, curY_, x, y);
  }
  curX_ = x;
  curY_ = y;
}

namespace {

// Red is packed in the low byte, then green, then blue: 0x0000FF gives red and 0xFF0000 gives
// blue.
QColor FromColourRef(unsigned c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

} // namespace

// Pen widths are in printer dots; at the resolutions of today's printers one dot is
// hardly visible, so widths are scaled as if the printer had 300 dots per inch.
QPen QtPrinterCanvas::MakePen() const {
  // At 1200 dpi the scale is 4, so a width of 2 becomes 8 dots. Below 600 dpi the scale stays 1,
  // and a width of zero or less counts as 1.
  const int scale = Printer() ? std::max(1, Printer()->resolution() / 300) : 1;
  QPen pen(FromColourRef(pen_.colour));
  pen.setWidth(std::max(1, pen_.width) * scale);
  pen.setStyle(pen_.style == PenStyle::Dashed ? Qt::DashLine : Qt::SolidLine);
  pen.setCapStyle(Qt::FlatCap);
  return pen;
}

void QtPrinterCanvas::SetPen(const PenSpec& pen) {
  pen_ = pen;
  // With no open document, only pen_ is stored; BeginDoc applies it when the next document starts.
  if (painter_.isActive()) painter_.setPen(MakePen());
}

void QtPrinterCanvas::SetFont(const PrintFontSpec& wanted) {
  QFont font(ToQt(wanted.name));
  font.setPointSize(std::max(1, wanted.size));
  // Plain glyphs, no ligatures: a print-out saved as PDF stays searchable ("fi", not a
  // ligature glyph) and widths add up as measured.
  font.setStyleStrategy(QFont::PreferNoShaping);
  if (wanted.pitch == 2) {
    font.setFixedPitch(true);
    font.setStyleHint(QFont::TypeWriter);
  }
  font.setBold(wanted.bold);
  font.setItalic(wanted.italic);
  font.setUnderline(wanted.underline);
  font.setStrikeOut(wanted.strikeOut);
  font_ = font;
  fontColour_ = FromColourRef(wanted.colour);
  if (painter_.isActive()) painter_.setFont(font_);
}

void QtPrinterCanvas::SetBold(bool bold) {
  font_.setBold(bold);
  if (painter_.isActive()) painter_.setFont(font_);
}

} // namespace quintrel
