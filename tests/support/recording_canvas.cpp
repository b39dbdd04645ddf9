/*
 * Records each canvas call as a CanvasEvent in events. Every call goes through Add, which stamps
 * the current job number, the bold state and, for lines, the current pen. SetPen, SetFont and
 * SetBold update that state before recording, so later events carry it. The queries filter events
 * by kind or job, and FindText and Dump convert between UTF-8 and Windows-1252.
 */
#include "support/recording_canvas.h"

#include "core/cp1252.h"

namespace quintrel::test {

void RecordingCanvas::Add(CanvasEvent e) {
  e.job = job_;
  // A Bold event keeps its own value; every other event takes the bold state current when it is
  // added.
  e.bold = e.kind == CanvasEvent::Bold ? e.bold : bold_;
  // Only Line events take the current pen; a Pen event already carries the pen it sets.
  if (e.kind == CanvasEvent::Line) e.pen = pen_;
  events.push_back(std::move(e));
}

void RecordingCanvas::AddKind(CanvasEvent::Kind kind) {
  CanvasEvent e;
  e.kind = kind;
  Add(e);
}

void RecordingCanvas::SetJobName(const std::string& name) {
  CanvasEvent e;
  e.kind = CanvasEvent::JobName;
  e.text = name;
  Add(e);
}

void RecordingCanvas::BeginDoc() {
  // The job count rises before the event is added, so BeginDoc carries the new number. The first
  // job is 1, and events before any BeginDoc carry 0.
  ++job_;
  inJob_ = true;
  AddKind(CanvasEvent::BeginDoc);
}

void RecordingCanvas::EndDoc() {
  AddKind(CanvasEvent::EndDoc);
  inJob_ = false;
}

void RecordingCanvas::NewPage() { AddKind(CanvasEvent::NewPage); }

void RecordingCanvas::TextOut(int x, int y, const std::string& text) {
  CanvasEvent e;
  e.kind = CanvasEvent::Text;
  e.x = x;
  e.y = y;
  e.text = text;
  Add(e);
}

void RecordingCanvas::TextRect(int left, int top, int right, int bottom, int x, int y, const std::string& text) {
  CanvasEvent e;
  e.kind = CanvasEvent::Text;
  e.x = x;
  e.y = y;
  e.clipped = true;
  e.clipLeft = left;
  e.clipRight = right;
  // The bottom of the clip goes to y2, and top is not kept.
  e.y2 = bottom;
  (void)top;
  e.text = text;
  Add(e);
}

// Draws nothing; the point only becomes the start of the next LineTo.
void RecordingCanvas::MoveTo(int x, int y) {
  curX_ = x;
  curY_ = y;
}

void RecordingCanvas::LineTo(int x, int y) {
  CanvasEvent e;
  e.kind = CanvasEvent::Line;
  e.x = curX_;
  e.y = curY_;
  e.x2 = x;
  e.y2 = y;
  Add(e);
  // Each line's end becomes the next line's start: MoveTo(0,0), LineTo(10,0), LineTo(10,5) records
  // lines (0,0)-(10,0) and (10,0)-(10,5).
  curX_ = x;
  curY_ = y;
}

void RecordingCanvas::SetPen(const PenSpec& pen) {
  pen_ = pen;
  CanvasEvent e;
  e.kind = CanvasEvent::Pen;
  e.pen = pen;
  Add(e);
}

void RecordingCanvas::SetFont(const PrintFontSpec& font) {
  bold_ = font.bold;
  CanvasEvent e;
  e.kind = CanvasEvent::Font;
  e.font = font;
  Add(e);
}

void RecordingCanvas::SetBold(bool bold) {
  bold_ = bold;
  CanvasEvent e;
  e.kind = CanvasEvent::Bold;
  e.bold = bold;
  Add(e);
}

void RecordingCanvas::RunStarted() { AddKind(CanvasEvent::RunStart); }
void RecordingCanvas::RunFinished() { AddKind(CanvasEvent::RunEnd); }

std::vector<CanvasEvent> RecordingCanvas::Of(CanvasEvent::Kind kind) const {
  std::vector<CanvasEvent> out;
  for (const CanvasEvent& e : events)
    if (e.kind == kind) out.push_back(e);
  return out;
}

std::vector<CanvasEvent> RecordingCanvas::TextsOfJob(int job) const {
  std::vector<CanvasEvent> out;
  for (const CanvasEvent& e : events)
    if (e.kind == CanvasEvent::Text && e.job == job) out.push_back(e);
  return out;
}

std::vector<std::string> RecordingCanvas::JobNames() const {
  std::vector<std::string> out;
  for (const CanvasEvent& e : events)
    if (e.kind == CanvasEvent::JobName) out.push_back(e.text);
  return out;
}

// The pointer goes into events and is invalid once events grows.
const CanvasEvent* RecordingCanvas::FindText(const std::string& utf8) const {
  const std::string ansi = Ansi(utf8);
  for (const CanvasEvent& e : events)
    if (e.kind == CanvasEvent::Text && e.text == ansi) return &e;
  return nullptr;
}

std::string RecordingCanvas::Dump(int job) const {
  std::string out;
  for (const CanvasEvent& e : TextsOfJob(job)) {
    if (!out.empty()) out += " | ";
    // Two texts give, for example, "Total@30,40 | x@0,60".
    out += Utf8(e.text) + "@" + std::to_string(e.x) + "," + std::to_string(e.y);
  }
  return out;
}

} // namespace quintrel::test
