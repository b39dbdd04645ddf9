#pragma once
// The preview of a transfer: the run's checks, selection and merge in memory, and
// per entry what it would do: the chart, the outcome (the log's refusal texts, or
// "n von m Werten"), the values it would take and those it would drop as already
// present, and the entry's further log lines (warnings, notes). Nothing is written;
// a chart is locked only while it is read.
#include <map>
#include <string>
#include <vector>

#include "chart/qc_rules.h"
#include "chart/transfer.h"
#include "chart/transfer_sink.h"

namespace quintrel {

struct PreviewValue {
  std::string dateTime;  // canonical date-time text
  std::string value;
  std::string remark;
  // A value taken: its findings under the chart's rule set, judged as the run
  // would (with the values before it), and the most severe of them.
  std::vector<QcFinding> findings;
  QcSeverity severity = QcSeverity::None;
};

struct PreviewEntry {
  int row = 0;
  std::string entryLine;  // the log's entry line (value column, condition, chart)
  std::string chart;
  EntryOutcome outcome = EntryOutcome::NoAccess;
  int taken = 0;
  int candidates = 0;
  // The refusal texts of the log, or "n von m Werten" for a chart that would be written.
  std::vector<std::string> outcomeLines;
  // Further log lines of the entry (the warning about a full chart, notes), trimmed.
  std::vector<std::string> notes;
  std::vector<PreviewValue> takenValues;
  std::vector<PreviewValue> droppedValues;
  // Values not taken though the chart lacks them, as the notes name them.
  std::vector<std::string> leftOut, held;
};

struct TransferPreview {
  std::string exportFile;
  std::vector<PreviewEntry> entries;
  // The bytes every chart that would be written would hold after the run.
  std::map<std::string, std::string> chartImages;
  // The log the run would show.
  std::vector<std::string> logLines;
};

// Collects the preview while RunTransfer runs with it as the sink.
class PreviewSink : public TransferSink {
public:
  bool Preview() const override { return true; }
  bool PreviewedChart(const std::string& chart, TSList& into) override;
  void WouldWrite(const std::string& chart, const TSList& content) override;
  void ValueTaken(const std::string& line) override;
  void ValueDropped(const std::string& line) override;
  void NewValueFindings(const std::vector<int>& fresh, const std::vector<QcFinding>& findings) override;
  void EntryDone(int row, const EntryResult& result, const TransferLog& log) override;

  TransferPreview& Result() { return preview_; }

private:
  TransferPreview preview_;
  std::vector<PreviewValue> taken_, dropped_;
  std::size_t logMark_ = 4;  // where the next entry's lines start: behind the log's head
};

// Runs the transfer of input as a preview; input.sink is replaced.
TransferPreview PreviewTransfer(TransferInput input);

// "n von m Werten".
std::string PreviewCountText(int taken, int candidates);

// The preview as text lines (Windows-1252), as the command-line tool prints it; below
// a value taken its findings, indented further.
std::vector<std::string> PreviewLines(const TransferPreview& preview);

} // namespace quintrel
