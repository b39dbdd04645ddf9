#pragma once
// A printer canvas for tests: records every job, text, line, pen and font change with
// its coordinates. Every character is charWidth wide and every text lineHeight high,
// so positions in tests are exact.
#include <string>
#include <vector>

#include "print/printer_canvas.h"

namespace quintrel::test {

struct CanvasEvent {
  enum Kind { JobName, BeginDoc, EndDoc, NewPage, Text, Line, Pen, Font, Bold, RunStart, RunEnd };
  Kind kind = Text;
  int x = 0, y = 0;      // text position; line start
  int x2 = 0, y2 = 0;    // line end
  int clipLeft = 0, clipRight = 0; // Text: the clip (TextOut: none, both 0)
  bool clipped = false;
  std::string text;      // Text, JobName (Windows-1252)
  PenSpec pen;           // Pen; the current pen for Line
  PrintFontSpec font;    // Font
  bool bold = false;     // Bold; current state for Text
  int job = 0;           // jobs begun so far (1 = first job)
};

class RecordingCanvas : public PrinterCanvas {
public:
  int charWidth = 10;
  int lineHeight = 20;
  int pageWidth = 1600;
  int pageHeight = 2400;
  PageOrientation orientation = PageOrientation::Portrait;

  std::vector<CanvasEvent> events;

  void SetJobName(const std::string& name) override;
  void BeginDoc() override;
  void EndDoc() override;
  void NewPage() override;
  int PageWidth() override { return pageWidth; }
  int PageHeight() override { return pageHeight; }
  PageOrientation Orientation() override { return orientation; }
  int TextWidth(const std::string& text) override { return charWidth * static_cast<int>(text.size()); }
  int TextHeight(const std::string&) override { return lineHeight; }
  void TextOut(int x, int y, const std::string& text) override;
  void TextRect(int left, int top, int right, int bottom, int x, int y, const std::string& text) override;
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void SetPen(const PenSpec& pen) override;
  void SetFont(const PrintFontSpec& font) override;
  void SetBold(bool bold) override;
  bool Bold() override { return bold_; }
  void RunStarted() override;
  void RunFinished() override;

  // Queries.
  std::vector<CanvasEvent> Of(CanvasEvent::Kind kind) const;
  std::vector<CanvasEvent> TextsOfJob(int job) const;
  std::vector<std::string> JobNames() const;
  int Jobs() const { return job_; }
  bool InJob() const { return inJob_; }
  // First text event whose text equals `text` (UTF-8 given, compared in Windows-1252);
  // nullptr when none.
  const CanvasEvent* FindText(const std::string& utf8) const;
  // Texts of the job joined with " | ", for readable failure output.
  std::string Dump(int job) const;

private:
  void Add(CanvasEvent e);
  void AddKind(CanvasEvent::Kind kind);
  int job_ = 0;
  bool inJob_ = false;
  bool bold_ = false;
  PenSpec pen_;
  int curX_ = 0, curY_ = 0;
};

} // namespace quintrel::test
