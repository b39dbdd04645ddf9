#pragma once
// The printer canvas on Qt: prints to the system's printer, or, when no printer is set
// up (or PDF output is asked for), into a PDF file the user can find
// (~/Quintrel-Ausdrucke/<job>-<date>.pdf) and tells where it went. The jobs of one
// printing of the print buffer go into one PDF file, one page per job.
#include <QColor>
#include <QFont>
#include <QPen>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <memory>

#include "print/printer_canvas.h"

class QPrinter;

namespace quintrel {

class QtPrinterCanvas : public PrinterCanvas {
public:
  enum class Output {
    Auto,  // the default printer when one is set up, else a PDF file
    Pdf,   // always a PDF file
  };

  explicit QtPrinterCanvas(Output output = Output::Auto);
  ~QtPrinterCanvas() override;
  QtPrinterCanvas(const QtPrinterCanvas&) = delete;
  QtPrinterCanvas& operator=(const QtPrinterCanvas&) = delete;

  void SetOutput(Output output) { output_ = output; }
  // Where PDF files go; ~/Quintrel-Ausdrucke unless set.
  void SetPdfDirectory(const QString& dir) { pdfDir_ = dir; }
  QString PdfDirectory() const;
  // Whether the user is told where a PDF file went (on by default).
  void SetAnnouncePdf(bool on) { announcePdf_ = on; }
  // Paints every job of the next printings onto printer (a print preview's), as
  // pages of one document, instead of a printer or PDF file of its own.
  void PaintInto(QPrinter* printer) { target_ = printer; }
  // PDF files written so far.
  const QStringList& WrittenFiles() const { return written_; }

  void SetJobName(const std::string& name) override;
  void BeginDoc() override;
  void EndDoc() override;
  void NewPage() override;
  int PageWidth() override;
  int PageHeight() override;
  PageOrientation Orientation() override;
  int TextWidth(const std::string& text) override;
  int TextHeight(const std::string& text) override;
  void TextOut(int x, int y, const std::string& text) override;
  void TextRect(int left, int top, int right, int bottom, int x, int y, const std::string& text) override;
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void SetPen(const PenSpec& pen) override;
  void SetFont(const PrintFontSpec& font) override;
  void SetBold(bool bold) override;
  bool Bold() override { return font_.bold(); }
  void RunStarted() override;
  void RunFinished() override;

private:
  // Chooses the printer (or PDF) afresh unless one is chosen and `fresh` is false.
  void PreparePrinter(bool fresh);
  void FinishPdf();
  QString NewPdfName() const;
  QPen MakePen() const;
  QPrinter* Printer() const { return target_ ? target_ : printer_.get(); }

  Output output_;
  bool toPdf_ = false;
  bool inRun_ = false;
  bool failed_ = false;
  bool announcePdf_ = true;
  std::unique_ptr<QPrinter> printer_;
  QPrinter* target_ = nullptr;
  QPainter painter_;
  QFont font_;
  QColor fontColour_ = Qt::black;
  PenSpec pen_;
  QString jobName_;
  QString pdfDir_;
  QString pdfFile_;
  QStringList written_;
  int curX_ = 0, curY_ = 0;
};

} // namespace quintrel
