#pragma once
// One entry of a transfer, in the steps the pipeline (transfer.cpp) takes it
// through: its chart read under its lock, the work out of the chart as read (merge,
// limits, new content; no file, no log), the write (log lines, history, journal
// record, new content beside the chart) and the replacement.
#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chart/qc_notes.h"
#include "chart/transfer.h"
#include "core/dir_sync_group.h"
#include "core/file_objects.h"
#include "core/section_list.h"
#include "platform/platform.h"

namespace quintrel {

class HandOverValues;
class HelperThread;

// What the chart file looked like when it was loaded, to notice a writer that
// ignores the lock files.
struct ChartFingerprint {
  bool readable = false;
  platform::LocalTime modified;
  std::string content;  // the bytes read, also for the chart's history

  // The file holds what was loaded: the same time, and the same bytes, compared
  // whole as they are read (as fast as hashing them, and no two contents are ever
  // taken for one).
  bool StillIn(const std::string& name) const;
};

// An entry's chart as read under its lock, before anything is worked out from it.
struct EntryRead {
  int row = 0;
  std::string chartName;
  bool access = false;     // read under the lock (or taken from the preview)
  ChartFingerprint loaded; // the bytes read, with their fingerprint; none for a preview
};

// What an entry does to its chart, worked out from the chart as read: nothing here
// touches a file or the log, so it may run beside the writing of another entry.
struct EntryWork {
  TSList chart;
  HeldLines data;           // the chart's data lines, worked on apart from it
  bool dataHeld = false;    // data was filled as the chart was read
  EntryOutcome refusal = EntryOutcome::Written;  // Written: none; TooLarge: over 3300 entries
  bool over3000 = false;
  bool settingsRead = false;
  bool merged = false;
  TransferState state;
  ChartSnapshot before;
  int taken = 0;
  int candidates = 0;
  std::vector<int> fresh;
  bool notesDue = false;  // the notes are still to be made (MakeNoteLines)
  QcOptions qc;           // how the chart's new values are judged
  bool blankChart = false;
  // The QC notes of the new values and limits, as the log's lines: made with the
  // work for a preview, else by MakeNoteLines while the new content is synced.
  std::vector<std::string> noteLines;
  std::string freshText;           // the lines of the new values, as the log keeps them
  // Values not taken although the chart lacks them: left out in the preview, held
  // back as out of control (as the notes name them), and their notes, which stand
  // before the QC notes.
  std::vector<std::string> leftOut, held;
  std::vector<std::string> skipNotes;
  std::vector<QcFinding> freshFindings;  // a preview's findings at the new values
  std::string newBytes;  // not for a preview
  // Fingerprints of the bytes read and of newBytes, for the sink: worked out here
  // when the work ran on the helper, else in the entry's turn.
  std::string oldPrint, newPrint;
};

// An entry's log lines as it writes them, or held back (hold) while the entry
// before is replaced, to follow its lines.
class EntryLog {
public:
  EntryLog(TransferLog& log, bool hold) : log_(log), hold_(hold) {}
  void Add(const std::string& line) { Put(Kind::Line, line); }
  void BeginEntry(const std::string& chart) { Put(Kind::Begin, chart); }
  void AddIndented(const std::string& text) { Put(Kind::Indented, text); }
  // The lines held back, into the log.
  void Release() {
    hold_ = false;
    for (auto& [kind, text] : held_) Put(kind, text);
    held_.clear();
  }

private:
  enum class Kind { Line, Begin, Indented };
  void Put(Kind kind, const std::string& text) {
    if (hold_)
      held_.emplace_back(kind, text);
    else if (kind == Kind::Line)
      log_.Add(text);
    else if (kind == Kind::Begin)
      log_.BeginEntry(text);
    else
      log_.AddIndented(text);
  }

  TransferLog& log_;
  bool hold_;
  std::vector<std::pair<Kind, std::string>> held_;
};

// An entry from its first log line up to its chart's replacement.
struct EntryWrite {
  explicit EntryWrite(TransferLog& log, bool hold = false) : log(log, hold) {}
  EntryLog log;
  TTxtWFile writer;
  bool pending = false;  // up to the replacement: ReplaceEntry finishes the entry
  bool wrote = false;    // the new content is written beside the chart
  bool unchanged = false;  // the new content equals the old: the chart is left alone
  EntryResult result;    // the result, when not pending
  std::string countLine;
};



bool IsPreview(const TransferInput& input);

// Reads the entry's chart under its lock, as the entry's turn does: waiting for
// a lock held elsewhere and with the messages of the reading.
EntryRead ReadEntryChart(const TransferInput& input, int r, TSList& chart);
// The same ahead of the entry's turn: only when the lock is free at once and the
// reading needs no message; else the entry's turn reads it as usual.
EntryRead ReadEntryChartAhead(const TransferInput& input, int r);

// The QC notes of the work on chart, the chart as merged and with its limits;
// keepFindings: the findings at the new values kept in freshFindings as well.
void MakeNoteLines(EntryWork& w, const TSList& chart, bool keepFindings = false);
// Works the entry out from its chart as read. values must be loaded already.
// keepLines: the log keeps the lines of the new values.
void WorkOutEntry(EntryWork& w, const TransferInput& input, int r, const HandOverValues& values, bool preview,
                  bool keepLines);
// The hand-over values of the run, or own for this entry alone.
HandOverValues& ValuesOf(const TransferInput& input, HandOverValues& own);
// The same, read now if not yet: a file that cannot be read gives no values.
HandOverValues& EntryValues(const TransferInput& input, HandOverValues& own);

// All of an entry but its replacement: log lines, history, journal record, the new
// content written beside the chart.
void WriteEntry(const TransferInput& input, const EntryRead& read, EntryWork& work, TransferState& state,
                bool checked, EntryWrite& w, DirSyncGroup* dirs);
// The entry's notes once its new content is written beside the chart.
void NoteWritten(const EntryWrite& w, EntryWork& work, const TSList& chart);
// The end of an entry after WriteEntry: its replacement (the commit step) when
// pending, else the result WriteEntry gave.
EntryResult EndEntry(TransferLog& log, const TransferInput& input, const std::string& chartName, EntryWork& work,
                     EntryWrite& w, DirSyncGroup* dirs);
// WriteEntry and EndEntry for an entry replaced alone; syncer: where the new
// content's sync starts while the notes are made.
EntryResult FinishEntry(TransferLog& log, const TransferInput& input, const EntryRead& read, EntryWork& work,
                        TransferState& state, DirSyncGroup* dirs, bool checked = false,
                        HelperThread* syncer = nullptr);

} // namespace quintrel
