#pragma once
// The print manager: a buffer of up to five documents (a heading block and text lines
// in the print markup), laid out on pages with a page header, a bold document heading
// and rules. Every page is a print job of its own.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "print/print_settings.h"
#include "print/printer_canvas.h"

namespace quintrel {

// True while no print-out is being printed; the filter print-out refuses to start
// while it is false.
extern bool PrintReady;

// A document as the callers hand it over. Clear it (PrnDoc{}) and fill what is needed.
struct PrnDoc {
  int DocFlags = 0;
  int HeadCount = 0;                   // heading lines, 0..3
  int RepeatLines = 0;                 // set to 0 by the manager for text documents
  std::string DocName;                 // up to 28 characters
  std::array<std::string, 3> HeadLeft; // heading line 1..3 (index 0..2), up to 60 characters
  std::array<std::string, 3> HeadRight;// printed flush right
  std::string HeadNote;                // optional note under the headings, flush right
};

inline constexpr int kPrnSlots = 5;

class TPrnManager {
public:
  TPrnManager();

  // Where the pages go; without a canvas nothing can be printed.
  void SetCanvas(PrinterCanvas* canvas) { canvas_ = canvas; }
  PrinterCanvas* Canvas() const { return canvas_; }
  // Print font, collect switch and base name from the start-up.
  void SetSettings(const PrintSettings& settings) { settings_ = settings; }
  const PrintSettings& Settings() const { return settings_; }
  // The page header's date and time text ("dd.mm.yyyy hh:mm"); the local time by default.
  void SetClock(std::function<std::string()> dateText) { dateText_ = std::move(dateText); }

  void Init();
  void AddDoc(const PrnDoc& doc, const std::vector<std::string>& lines);
  void PrintIfAny();
  void PrintAll();
  bool IsEmpty() const { return DocCount == 0; }
  void FreeBuffers();
  // Kept for the start-up; no print-out is written to it.
  void SetCopyFile(const std::string& path);
  const std::string& CopyFile() const { return copyFile_; }
  const std::string& CopyDir() const { return copyDir_; }

  // The slot of the oldest document and the number waiting.
  int JobNo = 1000;
  int First = 0;
  int DocCount = 0;
  int TextH = 50;
  int CharWidth8 = 30;
  int LinesPerPage = 50;
  int PageNo = 0;
  int BaseOfs = 0;
  int LinePitch = 60;
  int XLeft = 0, XRight = 0;
  int YTop = 0, YBottom = 0;
  int PageW = 0, PageH = 0;
  bool Printing = false;
  bool PageHeader = true;
  std::string HeaderTitle;

  struct Slot {
    PrnDoc doc;
    int TotalLines = 0;
    int Kind = 0;  // 1 text document, 0 free
    std::vector<std::string> Lines;
  };
  const Slot& SlotAt(int i) const { return slots_[i]; }

  // Must the buffer be printed now? (five documents, or a page's worth of lines)
  bool MustFlush() const;

private:
  void PrintBuffer(bool force);
  void OpenJob();
  void CloseJob();
  void MeasurePage();
  void PrintDocument();
  void PrintPagePart(const Slot& slot, std::size_t& index);
  void PageHeaderOut();
  void HeadingOut(const PrnDoc& doc);
  int LineTop(int n) const { return YTop + (n - 1) * LinePitch; }
  void RuleAt(int y);

  std::array<Slot, kPrnSlots> slots_;
  int lineCounter_ = 0;
  PrinterCanvas* canvas_ = nullptr;
  PrintSettings settings_;
  std::function<std::string()> dateText_;
  std::string copyFile_;
  std::string copyDir_;
};

// At the end of the program: a buffer that is not empty is offered for printing
// ("Druckerpuffer ist nicht leer!" ... "Ausdrucken?", only Yes prints), then the
// buffers are freed.
void OfferPrintBufferAtExit(TPrnManager& manager);

// "dd.mm.yyyy hh:mm" of the local time now.
std::string PrintDateNow();

} // namespace quintrel
