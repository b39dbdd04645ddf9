#pragma once
// What a transfer run tells besides its log, and the one switch that turns it into
// a preview. The transfer calls these at fixed points; the preview, the journal of
// runs and the tests implement the parts they need.
#include <string>
#include <vector>

namespace quintrel {

class TSList;
struct QcFinding;
class TransferLog;
struct EntryResult;

class TransferSink {
public:
  virtual ~TransferSink() = default;

  // A preview: every check, the selection and the merge run as usual, but a chart is
  // locked only while it is read, and nothing is written.
  virtual bool Preview() const { return false; }
  // Preview: the chart as an earlier entry of this run left it (true), so that the
  // next entry naming the same chart sees those values as the real run would.
  virtual bool PreviewedChart(const std::string& /*chart*/, TSList& /*into*/) { return false; }
  // Preview: the point where the chart would be written back.
  virtual void WouldWrite(const std::string& /*chart*/, const TSList& /*content*/) {}

  // The merge of the current entry: a new value goes into the chart, or is dropped
  // as already present. line: the data line as the chart holds it.
  virtual void ValueTaken(const std::string& /*line*/) {}
  virtual void ValueDropped(const std::string& /*line*/) {}
  // Preview: the findings at the values the entry takes, at their entries fresh
  // (ascending, in the order of ValueTaken), right before EntryDone.
  virtual void NewValueFindings(const std::vector<int>& /*fresh*/, const std::vector<QcFinding>& /*findings*/) {}

  // Right before the chart's content oldBytes (read under its lock) is replaced by
  // newBytes. oldPrint, newPrint: their Fingerprint, worked out with the rest of the
  // entry (on the helper when it was read ahead). generation: where oldBytes are
  // kept in the chart's history ("" when none was kept: the bytes do not change, or
  // the history could not be written).
  virtual void ChartReplacing(const std::string& /*chart*/, const std::string& /*oldBytes*/,
                              const std::string& /*newBytes*/, const std::string& /*oldPrint*/,
                              const std::string& /*newPrint*/, const std::string& /*generation*/) {}
  // Returns once every record made so far is on the disk: the replacement of a
  // chart follows its record, never the other way round.
  virtual void AwaitRecords() {}
  // After the replacement: written or not (the chart then holds its old content).
  virtual void ChartReplaced(const std::string& /*chart*/, bool /*written*/) {}
  // Charts replaced together: what ChartReplacing records between these two calls
  // may wait for ReleaseRecords, which records it before any of them is replaced.
  virtual void HoldRecords() {}
  virtual void ReleaseRecords() {}

  // The run's export file as the selection read it: its SHA-256 ("" when unknown).
  virtual void ExportRead(const std::string& /*sha256*/) {}
  // The sink gets the lines of the values each entry wrote (ValuesWritten), also
  // where the log keeps none of them.
  virtual bool KeepsNewValues() const { return false; }
  // An entry's new values are in its chart now: their data lines, each followed by
  // "\n" (KeepsNewValues only).
  virtual void ValuesWritten(const std::string& /*chart*/, const std::string& /*lineText*/) {}

  // An entry is done; its log lines are the last lines of log.
  virtual void EntryDone(int /*row*/, const EntryResult& /*result*/, const TransferLog& /*log*/) {}
  // Every entry is done; the closing line of the log follows.
  virtual void RunDone(TransferLog& /*log*/) {}
};

} // namespace quintrel
