#pragma once
// The journal of transfers in the program directory: one small file per run in the
// folder "journal". The file starts with the run's head (time, user, filter, export
// file); before each chart the run replaces, a record is appended and synced: the
// chart, its generation from before the run (in the chart's history, on its first
// replacement in the run) and a fingerprint of what the run writes. A replacement
// that failed is withdrawn by a record of its own, and a finished run closes the
// file with a closing record. Each record ends in its check sum; a record cut off
// by a crash announced a replacement that never happened. With this the run can be
// undone while the charts still hold what it wrote. Journals of the earlier form
// (each record the whole run so far) are still read.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/audit_trail.h"
#include "chart/transfer_sink.h"
#include "core/helper_thread.h"
#include "core/sync_ahead.h"
#include "platform/platform.h"

namespace quintrel {

struct JournalChart {
  std::string chart;            // as the run named it
  std::string generation;       // the chart from before the run; "" when none could be kept
  std::string generationPrint;  // Fingerprint of the content from before the run
  // Fingerprints of every content the run wrote into the chart, the last one last:
  // a run killed between two writes of one chart leaves the earlier one there.
  std::vector<std::string> written;
};

struct JournalRun {
  std::string file;        // its journal file
  std::string time;        // "DD.MM.YYYY HH:MM:SS"
  std::string user;
  std::string filter;
  std::string exportFile;
  std::vector<JournalChart> charts;
  bool finished = false;   // the run went through all entries
  std::string undone;      // time and user of the undo; "" while not undone
};

// The journal folder of a program directory.
std::string JournalDir(const std::string& progDir);
// What the files of the journal folder share: their names start with the time
// ("YYYYMMDD-HHMMSS-mmm", JournalStamp) and end in their kind's suffix; the folder is
// made durable when it is made; a record's lines are "key=value" lines.
std::string JournalStamp();
bool IsJournalFolderName(const std::string& name, const std::string& suffix);
bool MakeJournalDir(const std::string& dir);
void PutJournalLine(std::string& text, const char* key, const std::string& value);

// The run as the text of its journal file, and back (false: damaged).
std::string JournalText(const JournalRun& run);
bool ParseJournal(const std::string& text, JournalRun& run);

// Writes run.file crash-safe (the folder is created when missing).
bool SaveJournalRun(const JournalRun& run);

enum class JournalFind { None, Found, Damaged };
// The newest run of the journal that changed a chart. Damaged: the newest journal
// file cannot be read as one (run.file names it).
JournalFind LastJournalRun(const std::string& progDir, JournalRun& run);

// The current local time as the journal writes it.
std::string JournalTimeNow();

// Records a real run: give it to the transfer as its sink.
class JournalSink : public TransferSink {
public:
  JournalSink(const std::string& progDir, const std::string& user, const std::string& filter,
              const std::string& exportFile);
  ~JournalSink() override;
  JournalSink(const JournalSink&) = delete;
  JournalSink& operator=(const JournalSink&) = delete;

  void ChartReplacing(const std::string& chart, const std::string& oldBytes, const std::string& newBytes,
                      const std::string& oldPrint, const std::string& newPrint,
                      const std::string& generation) override;
  void ChartReplaced(const std::string& chart, bool written) override;
  // The records of charts replaced together are saved once, with one sync.
  void HoldRecords() override;
  void ReleaseRecords() override;
  void AwaitRecords() override;
  // Marks the run finished and adds it to the audit trail (a run that changed a
  // chart, or left out or held a value); a journal or trail that could not be
  // written gets a log line.
  void RunDone(TransferLog& log) override;
  void ExportRead(const std::string& sha256) override { exportSha256_ = sha256; }
  // The trail names every value taken: written into the run's audit event as the
  // entries go, so that a run of many values holds none of them.
  bool KeepsNewValues() const override { return true; }
  void ValuesWritten(const std::string& chart, const std::string& lineText) override;

  const JournalRun& Run() const { return run_; }

private:
  // Queues a record; saved at once unless records are held.
  void Append(const std::string& record);
  void Flush();
  void CloseFile();

  JournalRun run_;
  // The run's audit event, begun with the first values written.
  void BeginAudit();
  std::string progDir_;
  std::string exportSha256_;
  std::unique_ptr<AuditEventWriter> audit_;
  platform::FileHandle file_ = platform::kNoFile;  // open while the run appends
  std::string queued_;  // records not saved yet
  // The sync of the records appended last, which runs on the journal's own helper
  // while the chart's new content is written.
  std::unique_ptr<HelperThread> syncer_;
  SyncAhead appended_;
  bool saveFailed_ = false;
  // The charts being replaced, and whether their replacement was recorded.
  struct Pending {
    std::string chart;
    bool isNew = false;
    bool recorded = false;
  };
  std::vector<Pending> pending_;
  bool holding_ = false;  // between HoldRecords and ReleaseRecords
};

// The log line of a run that could not be recorded.
std::string LogNoJournal();
// The log line of a run that could not be added to the audit trail.
std::string LogNoAudit();



} // namespace quintrel
