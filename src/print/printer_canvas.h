#pragma once
// The printer as the print manager sees it: one job at a time, pages of a fixed size
// in device units, and a canvas with a current font and pen. Texts are Windows-1252.
// The desktop program implements it on the system's printers (or a PDF file); tests
// record every call.
#include <string>

namespace quintrel {

enum class PageOrientation { Portrait, Landscape };

enum class PenStyle { Solid, Dashed };

struct PenSpec {
  unsigned colour = 0;  // red + 256 * green + 65536 * blue
  PenStyle style = PenStyle::Solid;
  int width = 1;
  bool operator==(const PenSpec&) const = default;
};

// The font handed over from the system parameters.
struct PrintFontSpec {
  std::string name = "Arial"; // Windows-1252
  int pitch = 1;              // 0 default, 1 variable, 2 fixed
  int size = 8;               // points
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  unsigned colour = 0;
  bool operator==(const PrintFontSpec&) const = default;
};

class PrinterCanvas {
public:
  virtual ~PrinterCanvas() = default;

  // Job control. The job name is set before BeginDoc.
  virtual void SetJobName(const std::string& name) = 0;
  virtual void BeginDoc() = 0;
  virtual void EndDoc() = 0;
  // Starts a new page inside the open job (the print manager starts a new job instead).
  virtual void NewPage() = 0;

  // Page geometry in device units; valid before and during a job.
  virtual int PageWidth() = 0;
  virtual int PageHeight() = 0;
  virtual PageOrientation Orientation() = 0;

  // Measuring in the current font.
  virtual int TextWidth(const std::string& text) = 0;
  virtual int TextHeight(const std::string& text) = 0;

  // Drawing. (x, y) is the top left of the text.
  virtual void TextOut(int x, int y, const std::string& text) = 0;
  // Text at (x, y), clipped to the rectangle left..right, top..bottom.
  virtual void TextRect(int left, int top, int right, int bottom, int x, int y, const std::string& text) = 0;
  virtual void MoveTo(int x, int y) = 0;
  virtual void LineTo(int x, int y) = 0;
  virtual void SetPen(const PenSpec& pen) = 0;
  virtual void SetFont(const PrintFontSpec& font) = 0;
  virtual void SetBold(bool bold) = 0;
  virtual bool Bold() = 0;

  // Around one printing of the print buffer (all its jobs). A canvas that writes files
  // may gather the jobs of one run into one file; the default does nothing.
  virtual void RunStarted() {}
  virtual void RunFinished() {}
};

} // namespace quintrel
