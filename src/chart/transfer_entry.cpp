// One entry of a transfer: read, worked out, written, replaced.
#include "chart/transfer_entry.h"

#include <algorithm>
#include <utility>

#include "chart/chart_history.h"
#include "chart/chart_view_data.h"
#include "chart/handover_values.h"
#include "chart/left_out_values.h"
#include "chart/out_of_control_hold.h"
#include "chart/qc_settings.h"
#include "chart/value_merge.h"
#include "core/cp1252.h"
#include "core/dir_sync_group.h"
#include "core/file_backup.h"
#include "core/file_bytes.h"
#include "core/file_objects.h"
#include "core/helper_thread.h"
#include "core/locks.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/text_util.h"
#include "filter/editor_model.h"

namespace quintrel {

bool ChartFingerprint::StillIn(const std::string& name) const {
  std::int64_t size = 0;
  platform::LocalTime now;
  if (!readable || name.empty() || !platform::FileSizeAndModified(name, size, now)) return false;
  return modified == now && size == static_cast<std::int64_t>(content.size()) &&
         FileHoldsBytes(name, content, kShareShared);
}

namespace {

// The fingerprint of content as just read from the file: its bytes, and
// the file's time taken after the read. A change after the read shows in the time
// or in the content, so it is never taken for the state that was loaded.
ChartFingerprint FingerprintOfRead(const std::string& name, std::string content) {
  ChartFingerprint fp;
  if (name.empty() || !platform::FileModified(name, fp.modified)) return fp;
  fp.content = std::move(content);
  fp.readable = true;
  return fp;
}

std::string EntryChartName(const TransferInput& input, int r) {
  return input.grid ? TrimText(input.grid->Cell(fsgChart, r), kTrimBoth) : std::string();
}

} // namespace

bool IsPreview(const TransferInput& input) { return input.sink != nullptr && input.sink->Preview(); }

// Reads the entry's chart under its lock, as the entry's turn does: waiting for
// a lock held elsewhere and with the messages of the reading.
EntryRead ReadEntryChart(const TransferInput& input, int r, TSList& chart) {
  EntryRead read;
  read.row = r;
  read.chartName = EntryChartName(input, r);
  // A chart protected against writing (as labs protect a closed chart) is not
  // replaced behind its protection.
  if (FileExists(read.chartName) && !MayRewrite(read.chartName)) return read;
  // A preview reads the chart under its lock and lets the lock go at once; a chart
  // an earlier entry of the preview changed is taken as that entry left it.
  const bool preview = IsPreview(input);
  if (preview && input.sink->PreviewedChart(read.chartName, chart)) {
    read.access = true;
    return read;
  }
  // Loaded once, under the lock; the fingerprint is taken from the same read, so
  // every change after that read is noticed before writing.
  std::string content;
  if (!chart.LoadFromFile(read.chartName, 1, 2, preview ? nullptr : &content)) return read;
  read.access = true;
  if (preview) {
    ReleaseLock(read.chartName);
    return read;
  }
  // The chart is looked at only while the lock is ours: a look before it could
  // take another user's finished rewrite for a change behind the lock, or hold the
  // file open just when that user replaces it.
  read.loaded = FingerprintOfRead(read.chartName, std::move(content));
  return read;
}

// The same ahead of the entry's turn, while the entry before is written: only when
// the lock is free at once and the reading needs no message; else the entry's turn
// reads it as usual.
EntryRead ReadEntryChartAhead(const TransferInput& input, int r) {
  EntryRead read;
  read.row = r;
  read.chartName = EntryChartName(input, r);
  const std::string& name = read.chartName;
  if (name.empty() || !FileExists(name) || !MayRewrite(name) || IsLocked(name) || !SetLock(name)) return read;
  std::string content;
  if (!ReadFileBytes(name, content, kShareExclusive)) {
    ReleaseLock(name);
    return read;
  }
  read.loaded = FingerprintOfRead(name, std::move(content));
  read.access = true;
  return read;
}

// The QC notes of the work on chart, the chart as merged and with its limits.
void MakeNoteLines(EntryWork& w, const TSList& chart, bool keepFindings) {
  w.notesDue = false;
  for (const std::string& note : QcNoteTexts(w.before, chart, w.data.lines, w.state.ChartType, w.fresh, w.qc,
                                             w.blankChart, keepFindings ? &w.freshFindings : nullptr))
    w.noteLines.push_back(TransferLog::NoteLine(note));
}

// values must be loaded already (reading them is the caller's). keepLines: the log
// keeps the lines of the new values.
void WorkOutEntry(EntryWork& w, const TransferInput& input, int r, const HandOverValues& values, bool preview,
                  bool keepLines) {
  TSList& chart = w.chart;
  if (chart.SectCount < 2) {
    w.refusal = EntryOutcome::NotAChart;
    return;
  }
  const ChartSettings settings = ReadChartSettings(chart);
  if (!settings.preliminaryDone) {
    w.refusal = EntryOutcome::Preliminary;
    return;
  }
  w.state.AutoLimits = settings.AutoLimits;
  w.state.PeriodLen = settings.PeriodLen;
  w.state.Percent = settings.Percent;
  w.state.SubgroupSize = settings.SubgroupSize;
  w.state.ChartType = settings.ChartType;
  w.settingsRead = true;

  int data = 0, dataCount = 0;
  chart.AddSection(kDataSection, data, dataCount);
  // Thirty sections without a data section leave no room for the values.
  if (data == 0) {
    w.refusal = EntryOutcome::NotAChart;
    return;
  }
  // The data lines are merged and read as views, without a string for every line.
  if (!w.dataHeld) chart.HoldSection(data, w.data);
  dataCount = static_cast<int>(w.data.lines.size());
  if (dataCount > kChartWarnEntries) {
    if (dataCount > kChartMaxEntries) {
      w.refusal = EntryOutcome::TooLarge;
      return;
    }
    w.over3000 = true;
  }

  w.before = TakeChartSnapshot(chart);
  const std::string name = EntryChartName(input, r);
  if (input.qcSettings != nullptr) w.qc = input.qcSettings->OptionsFor(name);
  w.blankChart = IsBlankChartName(name);
  MergeSkips skips;
  if (input.leftOut != nullptr) {
    skips.leftOut = input.leftOut;
    skips.row = r;
    skips.chart = name;
  }
  MergedValues merged;
  if (input.holdOutOfControl) {
    merged = MergeHoldingOutOfControl(input, w, chart, values.Lines(r), skips);
  } else {
    merged = MergeNewValues(input, w.state, w.data, values.Lines(r), skips);
    if (w.state.FirstNew > 0 && w.state.AutoLimits == 1) RecalcLimits(chart, w.data.lines, w.state);
  }
  w.merged = true;
  w.taken = merged.taken;
  w.candidates = merged.candidates;
  w.fresh = std::move(merged.fresh);
  if (!merged.leftOut.empty()) {
    std::vector<std::string> notes;
    for (const std::string& line : merged.leftOut) {
      w.leftOut.push_back(ValueNameOfLine(line));
      notes.push_back(LeftOutNote(w.leftOut.back()));
    }
    w.skipNotes.insert(w.skipNotes.begin(), notes.begin(), notes.end());
  }
  if (keepLines) w.freshText = NewValueLineText(w.data.lines, w.fresh);
  if (preview) {
    MakeNoteLines(w, chart, true);
    // A preview carries the chart on whole to a later entry that names it again.
    chart.ReturnSection(data, w.data);
  } else {
    w.notesDue = true;
    w.newBytes = chart.FileImage(1, data, w.data);
  }
}

// The hand-over values of the run, or own for this entry alone.
HandOverValues& ValuesOf(const TransferInput& input, HandOverValues& own) {
  return input.handOverValues != nullptr ? *input.handOverValues : own;
}

// The same, read now if not yet: a file that cannot be read gives no values.
HandOverValues& EntryValues(const TransferInput& input, HandOverValues& own) {
  HandOverValues& values = ValuesOf(input, own);
  if (!values.Loaded()) values.Read(input.handOverFile);
  return values;
}

// The entry's log lines, its chart's history and the record of the replacement, and
// the new content written beside the chart: all of an entry but the replacement,
// once the chart was read and the work done. The settings of the chart go into
// state. checked: the chart was found unchanged since the read just before.
void WriteEntry(const TransferInput& input, const EntryRead& read, EntryWork& work, TransferState& state,
                bool checked, EntryWrite& w, DirSyncGroup* dirs) {
  EntryResult& result = w.result;
  EntryLog& log = w.log;
  const int r = read.row;
  const std::string& chartName = read.chartName;
  const StringGrid& grid = *input.grid;
  std::string condition = TrimText(grid.Cell(fsgCondition, r), kTrimEnd);
  if (!condition.empty()) condition = "  [ " + condition + " ]";
  log.Add(" " + grid.Cell(fsgValue, r) + condition + "   ---> " + chartName);
  log.BeginEntry(chartName);

  result.chart = chartName;
  if (!read.access) {
    log.AddIndented(LogNoAccess());
    return;
  }
  const bool preview = IsPreview(input);
  auto refuse = [&](EntryOutcome outcome, const std::string& text) {
    log.AddIndented(text);
    if (!preview) ReleaseLock(chartName);
    result.outcome = outcome;
  };
  if (work.settingsRead) {
    state.AutoLimits = work.state.AutoLimits;
    state.PeriodLen = work.state.PeriodLen;
    state.Percent = work.state.Percent;
    state.SubgroupSize = work.state.SubgroupSize;
    state.ChartType = work.state.ChartType;
  }
  if (work.merged) state.FirstNew = work.state.FirstNew;
  if (work.refusal == EntryOutcome::NotAChart) return refuse(EntryOutcome::NotAChart, LogNotAChart());
  if (work.refusal == EntryOutcome::Preliminary) return refuse(EntryOutcome::Preliminary, LogPreliminary());
  if (work.refusal == EntryOutcome::TooLarge) {
    if (!preview)
      ErrorMsg(Ansi("Kontrollkarte ") + chartName + "\r" + Ansi("enthält >3300 Einträge! Keine Datenübernahme!"));
    log.AddIndented(LogOver3300());
    return refuse(EntryOutcome::TooLarge, LogSuccessorRequired());
  }
  if (work.over3000) {
    if (!preview)
      ErrorMsg(Ansi("Kontrollkarte ") + chartName + "\r" + Ansi("enthält schon mehr als 3000 Einträge.") +
               "\r" + Ansi("Legen Sie baldmöglichst eine Fortsetzungs-") + "\r" +
               Ansi("karte an und ändern Sie den Filter entsprechend!"));
    log.AddIndented(LogOver3000());
    // The message gave others time to change the chart since it was found unchanged.
    checked = false;
  }
  result.taken = work.taken;
  result.candidates = work.candidates;
  w.countLine = result.taken > 0 ? LogTaken(result.taken, result.candidates) : LogNoneTaken();
  if (preview) {
    input.sink->WouldWrite(chartName, work.chart);
    w.pending = true;
    return;
  }

  // Someone who ignores the lock files may have written the chart meanwhile; their
  // content is kept rather than overwritten with a merge of the older one.
  if (!checked && !read.loaded.StillIn(chartName)) {
    result.taken = 0;
    return refuse(EntryOutcome::ChangedOnDisk, LogChangedOnDisk());
  }

  // A chart the entry does not change keeps its file, its backup and its history:
  // a rewrite would replace the only backup by a copy of the chart.
  const std::string& newBytes = work.newBytes;
  if (newBytes == read.loaded.content) {
    w.unchanged = true;
    w.pending = true;
    return;
  }

  // The rewrite's temporary file is made before the syncs of the history and the
  // journal start: made while they ran, the run took longer.
  w.writer.PrepareReplace(chartName);

  // The content read under the lock goes into the chart's history.
  const std::string generation = KeepGenerationOfFile(chartName, read.loaded.content, dirs);
  if (generation.empty()) log.AddIndented(LogNoHistory());
  if (input.sink) {
    if (work.oldPrint.empty()) work.oldPrint = Fingerprint(read.loaded.content);
    if (work.newPrint.empty()) work.newPrint = Fingerprint(newBytes);
    input.sink->ChartReplacing(chartName, read.loaded.content, newBytes, work.oldPrint, work.newPrint, generation);
  }

  // Rewritten whole with a backup of the old file (by ReplaceEntry).
  w.wrote = work.chart.WriteImage(chartName, newBytes, 1, w.writer);
  w.pending = true;
}

// The entry's notes once its new content is written beside the chart, unless made
// already: the one place they are made, on this thread while the content syncs.
void NoteWritten(const EntryWrite& w, EntryWork& work, const TSList& chart) {
  if ((w.wrote || w.unchanged) && work.notesDue) MakeNoteLines(work, chart);
}

namespace {

// The notes of the values the entry did not take though the chart lacks them,
// right below its count line.
void AddSkipNotes(TransferLog& log, EntryWork& work) {
  if (work.skipNotes.empty()) return;
  for (const std::string& note : work.skipNotes) log.AddNote(note);
  log.SetSkippedValues(std::move(work.leftOut), std::move(work.held));
}

} // namespace

// The rest of an entry WriteEntry left pending: the chart's replacement, and the
// log lines after it (with those held back before them). The count is logged only
// once the chart really holds the values.
EntryResult ReplaceEntry(TransferLog& log, const TransferInput& input, const std::string& chartName,
                         EntryWork& work, EntryWrite& w, DirSyncGroup* dirs) {
  w.log.Release();
  EntryResult result = w.result;
  if (IsPreview(input)) {
    log.AddIndented(w.countLine);
    AddSkipNotes(log, work);
    input.sink->NewValueFindings(work.fresh, work.freshFindings);
    AddQcNotes(log, std::move(work.noteLines), std::move(work.fresh), std::move(work.freshText));
    result.outcome = EntryOutcome::Written;
    return result;
  }
  NoteWritten(w, work, work.chart);
  // The commit step: the journal record is on the disk, then the chart is replaced.
  if (input.sink && w.wrote) input.sink->AwaitRecords();
  const bool written = w.unchanged || (w.wrote && w.writer.Commit(true, dirs));
  ReleaseLock(chartName);
  if (input.sink && !w.unchanged) input.sink->ChartReplaced(chartName, written);
  if (!written) {
    log.AddIndented(LogWriteFailed());
    result.outcome = EntryOutcome::WriteFailed;
    result.taken = 0;
    return result;
  }
  log.AddIndented(w.countLine);
  AddSkipNotes(log, work);
  if (input.sink && input.sink->KeepsNewValues() && !work.freshText.empty())
    input.sink->ValuesWritten(chartName, work.freshText);
  AddQcNotes(log, std::move(work.noteLines), std::move(work.fresh), std::move(work.freshText));
  result.outcome = EntryOutcome::Written;
  return result;
}

// The end of an entry after WriteEntry: its replacement when pending, else the
// result WriteEntry gave (with any lines held back).
EntryResult EndEntry(TransferLog& log, const TransferInput& input, const std::string& chartName, EntryWork& work,
                     EntryWrite& w, DirSyncGroup* dirs) {
  if (w.pending) return ReplaceEntry(log, input, chartName, work, w, dirs);
  w.log.Release();
  return w.result;
}

// An entry's log lines, the chart's rewrite and the result, once the chart was read
// and the work done. syncer: where the new content's sync starts, while this thread
// makes the notes (ReplaceEntry); else the commit syncs it.
EntryResult FinishEntry(TransferLog& log, const TransferInput& input, const EntryRead& read, EntryWork& work,
                        TransferState& state, DirSyncGroup* dirs, bool checked, HelperThread* syncer) {
  EntryWrite w(log);
  WriteEntry(input, read, work, state, checked, w, dirs);
  if (syncer != nullptr && w.wrote) w.writer.StartSync(*syncer);
  return EndEntry(log, input, read.chartName, work, w, dirs);
}

} // namespace quintrel
