/*
 * Records what a transfer would do without writing anything. PreviewTransfer runs the transfer
 * with a PreviewSink as its sink, and the sink gathers its findings into a TransferPreview. During
 * the run, WouldWrite stores each chart's resulting image and PreviewedChart hands it back to
 * later entries naming the same chart. ValueTaken, ValueDropped and NewValueFindings collect the
 * current entry's values. EntryDone then splits that entry's new log lines into an entry line,
 * outcome lines and notes, and attaches the collected values. PreviewLines turns the result into
 * printable text lines.
 */
#include "chart/transfer_preview.h"

#include <algorithm>

#include "core/cp1252.h"
#include "core/section_image.h"
#include "core/section_list.h"
#include "core/text_util.h"

namespace quintrel {

namespace {

// Reads a data line laid out as value, date-time, origin and remark, split at "^". The origin
// field is not kept.
PreviewValue ValueOf(const std::string& line) {
  const std::vector<std::string> f = SplitText(line, '^', 4);
  PreviewValue v;
  v.dateTime = f[1];
  v.value = f[0];
  v.remark = f[3];
  return v;
}

std::string ValueText(const PreviewValue& v) {
  std::string s = "  " + v.dateTime + "   " + v.value;
  if (!v.remark.empty()) s += "   " + v.remark;
  return s;
}

} // namespace

// Returns false when no earlier entry of this run "wrote" the chart, so the caller reads the chart
// itself. Otherwise it loads the stored image in its place.
bool PreviewSink::PreviewedChart(const std::string& chart, TSList& into) {
  auto it = preview_.chartImages.find(chart);
  if (it == preview_.chartImages.end()) return false;
  LoadSectionImage(into, it->second, 1);
  return true;
}

// A later entry writing the same chart replaces the earlier image, so the map always holds the
// chart's last state.
void PreviewSink::WouldWrite(const std::string& chart, const TSList& content) {
  preview_.chartImages[chart] = SectionFileImage(content, 1);
}

void PreviewSink::ValueTaken(const std::string& line) { taken_.push_back(ValueOf(line)); }
void PreviewSink::ValueDropped(const std::string& line) { dropped_.push_back(ValueOf(line)); }

// The k-th element of taken_ belongs to fresh[k], and k only moves forward, so findings must come
// in ascending entry order. For example, with fresh {3,7} and findings at entries 2, 7 and 7, the
// finding at 2 is skipped and both findings at 7 go to taken_[1].
void PreviewSink::NewValueFindings(const std::vector<int>& fresh, const std::vector<QcFinding>& findings) {
  // The values taken so far belong to this entry, in the order of fresh.
  std::size_t k = 0;
  for (const QcFinding& f : findings) {
    while (k < fresh.size() && fresh[k] < f.entry) ++k;
    if (k >= fresh.size() || fresh[k] != f.entry || k >= taken_.size()) continue;
    PreviewValue& v = taken_[k];
    v.findings.push_back(f);
    v.severity = std::max(v.severity, f.severity);
  }
}

void PreviewSink::EntryDone(int row, const EntryResult& result, const TransferLog& log) {
  const auto& lines = log.Lines();
  PreviewEntry e;
  e.row = row;
  e.chart = result.chart;
  e.outcome = result.outcome;
  e.taken = result.taken;
  e.candidates = result.candidates;
  const std::string count =
      std::string(TransferLog::kIndent, ' ') + (result.taken > 0 ? LogTaken(result.taken, result.candidates) : LogNoneTaken());
  const std::string indent(TransferLog::kIndent, ' ');
  // logMark_ marks where the previous EntryDone stopped reading the log. Indented lines right
  // after it were logged after that entry was reported, so they go to its notes; with no earlier
  // entry they stay here.
  std::size_t first = logMark_;
  // Notes written for the previous entry after it was reported belong to it.
  for (; first < lines.size() && lines[first].rfind(indent, 0) == 0 && !preview_.entries.empty(); ++first)
    preview_.entries.back().notes.push_back(TrimText(lines[first], kTrimBoth));
  for (std::size_t i = first; i < lines.size(); ++i) {
    if (i == first) {
      e.entryLine = TrimText(lines[i], kTrimBoth);
      continue;
    }
    const std::string text = TrimText(lines[i], kTrimBoth);
    // The count line is recognised only by an exact match of the whole indented line. Refusal
    // texts are matched trimmed. Any other line becomes a note.
    if (result.outcome == EntryOutcome::Written && lines[i] == count) {
      e.outcomeLines.push_back(PreviewCountText(result.taken, result.candidates));
    } else if (result.outcome != EntryOutcome::Written &&
               (text == LogNoAccess() || text == LogNotAChart() || text == LogPreliminary() ||
                text == LogOver3300() || text == LogSuccessorRequired())) {
      e.outcomeLines.push_back(text);
    } else {
      e.notes.push_back(text);
    }
  }
  logMark_ = lines.size();
  // Values are attached only to a written chart. For any other outcome the values collected are
  // dropped by the clears below, which also reset the moved-from vectors for the next entry.
  if (result.outcome == EntryOutcome::Written) {
    if (!log.Entries().empty()) {
      e.leftOut = log.Entries().back().leftOut;
      e.held = log.Entries().back().held;
    }
    e.takenValues = std::move(taken_);
    e.droppedValues = std::move(dropped_);
  }
  taken_.clear();
  dropped_.clear();
  preview_.entries.push_back(std::move(e));
}

// input is taken by value, so replacing sink leaves the caller's input untouched. The sink is
// local, so its result is moved out.
TransferPreview PreviewTransfer(TransferInput input) {
  PreviewSink sink;
  input.sink = &sink;
  TransferLog log = RunTransfer(input, nullptr);
  sink.Result().exportFile = input.exportFile;
  sink.Result().logLines = log.Lines();
  return std::move(sink.Result());
}

std::string PreviewCountText(int taken, int candidates) {
  return std::to_string(taken) + " von " + std::to_string(candidates) + " Werten";
}

// The fixed texts pass through Ansi, while log and value texts are appended as they are. Each
// finding sits six spaces deeper than its value.
std::vector<std::string> PreviewLines(const TransferPreview& preview) {
  std::vector<std::string> out;
  const std::string indent(TransferLog::kIndent, ' ');
  out.push_back("");
  out.push_back(Ansi(" Vorschau der Übernahme - es wurde nichts geschrieben"));
  out.push_back(Ansi(" Export-Datei: ") + preview.exportFile);
  out.push_back(LogRule());
  out.push_back("");
  for (const PreviewEntry& e : preview.entries) {
    out.push_back(" " + e.entryLine);
    for (const std::string& l : e.outcomeLines) out.push_back(indent + l);
    for (const std::string& l : e.notes) out.push_back(indent + l);
    if (!e.takenValues.empty()) {
      out.push_back(indent + Ansi("würden übernommen:"));
      for (const PreviewValue& v : e.takenValues) {
        out.push_back(indent + ValueText(v));
        for (const QcFinding& f : v.findings) out.push_back(indent + "      " + f.text);
      }
    }
    if (!e.droppedValues.empty()) {
      out.push_back(indent + Ansi("schon vorhanden, würden nicht übernommen:"));
      for (const PreviewValue& v : e.droppedValues) out.push_back(indent + ValueText(v));
    }
  }
  out.push_back(LogRule());
  return out;
}

} // namespace quintrel
