/*
 * Collects documents in a ring of kPrnSlots slots and prints them through the canvas. AddDoc
 * copies a document into the slot after the newest and shortens its fields. It prints the buffer
 * once five documents wait or their lines reach a page. PrintBuffer measures the page and prints
 * documents oldest first, two empty lines apart. When the next document does not fit, it closes
 * the current job and opens a new one. Each page part gets the page header when it starts a fresh
 * page, then the bold document heading with its rules, then markup lines drawn by
 * RenderMarkupLine.
 */
#include "print/print_manager.h"

#include <algorithm>
#include <cstdio>

#include "core/cp1252.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/text_util.h"
#include "platform/platform.h"
#include "print/print_markup.h"

namespace quintrel {

bool PrintReady = true;

std::string PrintDateNow() {
  const platform::LocalTime t = platform::Now();
  char buf[40];
  // Fields are zero-padded and the day comes first; 40 bytes hold the text even for values wider
  // than their field.
  std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d", t.day, t.month, t.year, t.hour, t.minute);
  return buf;
}

TPrnManager::TPrnManager() { Init(); }

void OfferPrintBufferAtExit(TPrnManager& manager) {
  if (!manager.IsEmpty() && Confirm(Ansi("Druckerpuffer ist nicht leer!\r\n\r\n   Ausdrucken?")) == mrYes)
    manager.PrintAll();
  manager.FreeBuffers();
}

// Clears the slots and resets the counters and layout to their defaults; canvas, settings, clock
// and copy file are kept.
void TPrnManager::Init() {
  for (Slot& s : slots_) s = Slot{};
  JobNo = 1000;
  First = 0;
  DocCount = 0;
  TextH = 50;
  CharWidth8 = 30;
  LinesPerPage = 50;
  LinePitch = 60;
  PageNo = 0;
  BaseOfs = 0;
  XLeft = XRight = YTop = YBottom = PageW = PageH = 0;
  PageHeader = true;
  Printing = false;
  HeaderTitle.clear();
  lineCounter_ = 0;
}

void TPrnManager::SetCopyFile(const std::string& path) {
  copyFile_ = UpperText(path);
  copyDir_ = ExtractDir(copyFile_);
}

void TPrnManager::AddDoc(const PrnDoc& doc, const std::vector<std::string>& lines) {
  // Five documents are always printed before a sixth comes; only a failed print
  // (no printer) can leave the ring full, and then nothing is overwritten.
  if (DocCount >= kPrnSlots) PrintBuffer(true);
  // The print failed here (no canvas), so this document is dropped; PrintBuffer has already shown
  // the error.
  if (DocCount >= kPrnSlots) return;
  // The slot after the newest, with wrap-around: with First 3 and DocCount 4, this is slot (3 + 4)
  // % 5 = 2.
  Slot& slot = slots_[(First + DocCount) % kPrnSlots];
  slot.doc = doc;
  slot.doc.HeadCount = std::clamp(doc.HeadCount, 0, 3);
  if (slot.doc.DocName.size() > 28) slot.doc.DocName.resize(28);
  for (int i = 0; i < 3; ++i) {
    if (slot.doc.HeadLeft[i].size() > 60) slot.doc.HeadLeft[i].resize(60);
    if (slot.doc.HeadRight[i].size() > 60) slot.doc.HeadRight[i].resize(60);
  }
  slot.doc.HeadNote = ShortText(slot.doc.HeadNote);
  slot.doc.RepeatLines = 0;
  slot.Lines = lines;
  slot.Kind = 1;
  // Counts text lines, heading lines and one line for the note, but not the page header or the
  // gaps: 10 text lines, 2 headings and a note give 13.
  slot.TotalLines = static_cast<int>(slot.Lines.size()) + slot.doc.HeadCount + (slot.doc.HeadNote.empty() ? 0 : 1);
  ++DocCount;
  if (MustFlush()) PrintBuffer(false);
  if (settings_.printAtOnce) PrintIfAny();
}

bool TPrnManager::MustFlush() const {
  if (DocCount >= kPrnSlots) return true;
  int total = 0;
  // With LinesPerPage 50, two documents of 20 and 31 lines give 51, so the buffer must be printed.
  for (int i = 0; i < DocCount; ++i) total += slots_[(First + i) % kPrnSlots].TotalLines;
  return total >= LinesPerPage;
}

void TPrnManager::PrintIfAny() {
  if (DocCount > 0) PrintBuffer(true);
}

void TPrnManager::PrintAll() {
  if (DocCount == 0) {
    Beep();
    InfoMsg(Ansi("Druckerpuffer ist leer!"));
    return;
  }
  PrintBuffer(true);
}

void TPrnManager::FreeBuffers() {
  for (Slot& s : slots_) s = Slot{};
  First = 0;
  DocCount = 0;
}

// With force every document is printed. Without it, the run stops once the next document fits on
// neither the current page nor a needed flush, and the rest stays buffered. The oldest document is
// always printed.
void TPrnManager::PrintBuffer(bool force) {
  if (DocCount == 0) return;
  if (!canvas_) {
    // Nothing to print on: keep the documents rather than lose them silently.
    ErrorMsg(Ansi("Kein Drucker verfügbar!"));
    return;
  }
  PrintReady = false;
  canvas_->RunStarted();
  OpenJob();
  MeasurePage();
  lineCounter_ = 0;
  PrintDocument();
  while (DocCount > 0) {
    lineCounter_ += 2;  // two empty lines between documents
    // Checked after the gap: with 30 lines used, the gap gives 32, so a 15-line document ends at
    // 47 and stays on the page when LinesPerPage is 50.
    if (lineCounter_ + slots_[First].TotalLines <= LinesPerPage) {
      PrintDocument();
    } else if (MustFlush() || force) {
      CloseJob();
      OpenJob();
      lineCounter_ = 0;
      PrintDocument();
    } else {
      break;
    }
  }
  CloseJob();
  canvas_->RunFinished();
  PrintReady = true;
}

void TPrnManager::OpenJob() {
  // Idempotent while a job is open. Jobs are named from the base name and a running number,
  // starting at 1000. The font is set only after BeginDoc.
  if (Printing) return;
  canvas_->SetJobName(settings_.baseName + "_P" + std::to_string(JobNo));
  ++JobNo;
  canvas_->BeginDoc();
  Printing = true;
  canvas_->SetFont(settings_.font);
}

void TPrnManager::CloseJob() {
  if (!Printing) return;
  canvas_->EndDoc();
  Printing = false;
}

void TPrnManager::MeasurePage() {
  PageW = canvas_->PageWidth();
  PageH = canvas_->PageHeight();
  const PrintMetrics m = MeasurePrinterFont(*canvas_);
  CharWidth8 = m.charWidth8;
  TextH = m.textH;
  // The gap between lines is made even so that BaseOfs falls midway. With TextH 50: max(58, 62) =
  // 62 and a gap of 12, so BaseOfs is 56.
  LinePitch = std::max(TextH + 8, TextH * 5 / 4);
  if ((LinePitch - TextH) % 2 != 0) ++LinePitch;
  BaseOfs = (LinePitch + TextH) / 2;
  XLeft = PageW / 16;
  XRight = PageW - CharWidth8 / 4;
  YTop = canvas_->Orientation() == PageOrientation::Landscape ? 2 * LinePitch : LinePitch;
  YBottom = PageH - 2 * LinePitch;
  // With PageH 3500 in portrait: YTop 62 and YBottom 3376, which gives 3315 / 62, that is 53
  // lines.
  LinesPerPage = (YBottom - YTop + 1) / LinePitch;
}

void TPrnManager::PrintDocument() {
  Slot& slot = slots_[First];
  std::size_t index = 0;
  while (index < slot.Lines.size()) PrintPagePart(slot, index);
  slot = Slot{};
  --DocCount;
  First = (First + 1) % kPrnSlots;
}

void TPrnManager::PrintPagePart(const Slot& slot, std::size_t& index) {
  // Only a fresh page gets the page header; the document heading is repeated on each page the
  // document spans.
  if (lineCounter_ < 1) PageHeaderOut();
  HeadingOut(slot.doc);
  const PrintMetrics m{CharWidth8, TextH, settings_.font.colour};
  const std::size_t count = slot.Lines.size();
  while (index < count) {
    const int top = LineTop(lineCounter_ + 1);
    RenderMarkupLine(*canvas_, slot.Lines[index], XLeft, top, XRight, top + TextH, m);
    ++lineCounter_;
    ++index;
    // A single line left over still goes on this page.
    if (lineCounter_ >= LinesPerPage && count - index >= 2) {
      CloseJob();
      lineCounter_ = 0;
      OpenJob();
      return;
    }
  }
}

void TPrnManager::PageHeaderOut() {
  if (!PageHeader) return;
  // PageNo keeps counting across jobs and print runs; only Init resets it.
  ++PageNo;
  const std::string date = dateText_ ? dateText_() : PrintDateNow();
  std::string left;
  if (!HeaderTitle.empty()) left = "--- " + HeaderTitle + "-";
  left += "--- " + date + "------------------------";
  if (left.size() > 80) left.resize(80);
  const std::string right = " - " + std::to_string(PageNo) + " - ";
  const int top = LineTop(lineCounter_ + 1);
  canvas_->TextOut(XLeft, top, left);
  canvas_->TextOut(XRight - canvas_->TextWidth(right), top, right);
  // The header takes its own line plus an empty one.
  lineCounter_ += 2;
}

void TPrnManager::RuleAt(int y) {
  canvas_->SetPen(PenSpec{settings_.font.colour, PenStyle::Solid, 2});
  canvas_->MoveTo(XLeft, y);
  canvas_->LineTo(XRight, y);
}

void TPrnManager::HeadingOut(const PrnDoc& doc) {
  const bool wasBold = canvas_->Bold();
  canvas_->SetBold(true);
  for (int i = 0; i < doc.HeadCount; ++i) {
    const int top = LineTop(lineCounter_ + 1);
    if (!doc.HeadLeft[i].empty()) canvas_->TextOut(XLeft, top, doc.HeadLeft[i]);
    if (!doc.HeadRight[i].empty())
      canvas_->TextOut(XRight - canvas_->TextWidth(doc.HeadRight[i]), top, doc.HeadRight[i]);
    ++lineCounter_;
  }
  // Under the last heading line, or under the line before the first text line.
  RuleAt(LineTop(lineCounter_) + BaseOfs);
  if (!doc.HeadNote.empty()) {
    const int top = LineTop(lineCounter_ + 1);
    canvas_->TextOut(XRight - canvas_->TextWidth(doc.HeadNote), top, doc.HeadNote);
    ++lineCounter_;
    RuleAt(top + BaseOfs);
  }
  // The canvas's bold state is restored as it was found, so text lines keep their own weight.
  canvas_->SetBold(wasBold);
}

} // namespace quintrel
