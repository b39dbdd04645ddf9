#include "chart/transfer.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <future>
#include <memory>
#include <utility>
#include <vector>

#include "chart/qc_notes.h"
#include "chart/chart_history.h"
#include "chart/handover_values.h"
#include "chart/value_merge.h"
#include "core/background_work.h"
#include "core/cp1252.h"
#include "core/date_time.h"
#include "core/file_bytes.h"
#include "core/file_unit.h"
#include "core/messages.h"
#include "core/section_list.h"
#include "core/text_util.h"
#include "filter/editor_model.h"
#include "platform/platform.h"

namespace quintrel {

// --- log texts ----------------------------------------------------------------

std::string LogNoAccess() { return Ansi("Kein Zugriff auf Kontrollkarte. Datenübernahme nicht möglich!"); }
std::string LogNotAChart() { return Ansi("Keine ORV-Datei. Datenübernahme nicht möglich!"); }
std::string LogPreliminary() {
  return Ansi("Vorperiode noch nicht abgeschlossen. Datenübernahme nicht möglich!");
}
std::string LogOver3300() { return Ansi("Karte enthält >3300 Einträge! Keine Datenübernahme!"); }
std::string LogSuccessorRequired() { return Ansi("Folgekarte unbedingt erforderlich!"); }
std::string LogOver3000() { return Ansi("Karte enthält >3000 Einträge. Folgekarte anlegen!"); }
std::string LogNoneTaken() { return Ansi("Keine Werte übernommen"); }
std::string LogTaken(int taken, int candidates) {
  return std::to_string(taken) + " von " + std::to_string(candidates) + Ansi(" Werten übernommen");
}
std::string LogWriteFailed() {
  return Ansi("Kontrollkarte konnte nicht geschrieben werden. Keine Werte übernommen!");
}
std::string LogChangedOnDisk() {
  return Ansi("Kontrollkarte wurde inzwischen von anderer Seite geändert. Datenübernahme nicht möglich!");
}

// --- range-chart factors ----------------------------------------------------------

namespace {

constexpr double kControlFactor[9] = {3.267, 2.575, 2.282, 2.115, 2.004, 1.924, 1.864, 1.816, 1.777};
constexpr double kWarningFactor[9] = {2.809, 2.176, 1.935, 1.804, 1.721, 1.661, 1.616, 1.582, 1.553};

} // namespace

double RangeControlFactor(int n) { return kControlFactor[ClampInt(n, 2, 10) - 2]; }
double RangeWarningFactor(int n) { return kWarningFactor[ClampInt(n, 2, 10) - 2]; }

// --- limits ---------------------------------------------------------------------------

namespace {

// Start entry of a limits line: its first four characters as a whole number.
int LimitsStart(std::string_view line) {
  return ParseNumber(line.substr(0, std::min<std::size_t>(4, line.size()))).intValue;
}

// Right-aligned in four characters; a longer number is kept whole rather than cut.
std::string StartField(int entry) {
  std::string s = std::to_string(entry);
  if (s.size() < 4) s.insert(0, 4 - s.size(), ' ');
  return s;
}

} // namespace

void RecalcLimits(TSList& chart, const std::vector<std::string_view>& dataLines, const TransferState& state) {
  int limits = 0, count = 0;
  chart.FindSection(kLimitsSection, limits, count);
  if (count == 0) return;

  // Limits computed from a period that holds the first new value (or entries shifted
  // by it) no longer fit the data; the first line always stays.
  const std::vector<std::string>& lines = chart.Sections[static_cast<std::size_t>(limits - 1)];
  for (int k = 0; k < count; ++k) {
    if (LimitsStart(lines[static_cast<std::size_t>(k)]) > state.FirstNew) {
      chart.DeleteFrom(limits, std::max(k, 1));
      break;
    }
  }
  count = chart.LineCount(limits);

  const int period = std::max<int>(1, state.PeriodLen);
  // A start entry below 1 would take values from before the first entry.
  int start = std::max(1, LimitsStart(lines[static_cast<std::size_t>(count - 1)]));
  int end = start + period - 1;
  const int dataCount = static_cast<int>(dataLines.size());
  std::vector<double> values;
  while (end <= dataCount) {
    values.clear();
    double sum = 0.0;
    for (int i = start; i <= end; ++i) {
      // The value field of the line as read (cut to a short string); unreadable
      // text counts as 0.
      const std::string_view line = dataLines[static_cast<std::size_t>(i - 1)].substr(0, kShortMax);
      double x = ParseNumber(line.substr(0, line.find('^'))).value;
      values.push_back(x);
      sum += x;
    }
    const double mean = sum / std::max(1, period);
    double squares = 0.0;
    for (double x : values) squares += (x - mean) * (x - mean);
    const double s = std::sqrt(squares / (std::max(2, period) - 1));

    double upperOuter, upperControl, upperWarning, lowerWarning = 0, lowerControl = 0, lowerOuter = 0;
    if (state.ChartType < 4) {
      const double t = std::fabs(state.Percent * mean / 100.0);
      upperControl = mean + 3 * s;
      upperWarning = mean + 2 * s;
      lowerWarning = mean - 2 * s;
      lowerControl = mean - 3 * s;
      upperOuter = MaxReal(mean + t, upperControl);
      lowerOuter = MinReal(mean - t, lowerControl);
    } else {
      const int n = ClampInt(state.SubgroupSize, 2, 10);
      const double t = state.Percent * mean / 100.0;
      upperControl = RangeControlFactor(n) * mean;
      upperWarning = RangeWarningFactor(n) * mean;
      upperOuter = MaxReal(mean + t, upperControl);
    }

    std::string line = StartField(end + 1) + " " + FormatSignificant(mean);
    for (double v : {s, upperOuter, upperControl, upperWarning, lowerWarning, lowerControl, lowerOuter}) {
      line += "^" + FormatSignificant(v);
    }
    line += "^" + std::to_string(period);
    chart.AddLine(limits, ShortText(line));

    start += period;
    end += period;
  }
}

// --- one entry ------------------------------------------------------------------------

namespace {

// What the chart file looked like when it was loaded, to notice a writer that
// ignores the lock files.
struct ChartFingerprint {
  bool readable = false;
  platform::LocalTime modified;
  std::string content;  // the bytes read, also for the chart's history

  // The file holds what was loaded: the same time, and the same bytes, compared
  // whole as they are read (as fast as hashing them, and no two contents are ever
  // taken for one).
  bool StillIn(const std::string& name) const {
    std::int64_t size = 0;
    platform::LocalTime now;
    if (!readable || name.empty() || !platform::FileSizeAndModified(name, size, now)) return false;
    return modified == now && size == static_cast<std::int64_t>(content.size()) &&
           FileHoldsBytes(name, content, kShareShared);
  }
};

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

// An entry's chart as read under its lock, before anything is worked out from it.
struct EntryRead {
  int row = 0;
  std::string chartName;
  bool access = false;     // read under the lock (or taken from the preview)
  ChartFingerprint loaded; // the bytes read, with their fingerprint; none for a preview
};

std::string EntryChartName(const TransferInput& input, int r) {
  return input.grid ? TrimText(input.grid->Cell(fsgChart, r), kTrimBoth) : std::string();
}

bool IsPreview(const TransferInput& input) { return input.sink != nullptr && input.sink->Preview(); }

// Reads the entry's chart under its lock, as the entry's turn does: waiting for
// a lock held elsewhere and with the messages of the reading.
EntryRead ReadEntryChart(const TransferInput& input, int r, TSList& chart) {
  EntryRead read;
  read.row = r;
  read.chartName = EntryChartName(input, r);
  if (input.charts == nullptr) return read;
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
  // The QC notes of the new values and limits, as the log's lines: made with the
  // work for a preview, else by MakeNoteLines while the new content is synced.
  std::vector<std::string> noteLines;
  std::string freshText;           // the lines of the new values, as the log keeps them
  std::string newBytes;  // not for a preview
  // Fingerprints of the bytes read and of newBytes, for the sink: worked out here
  // when the work ran on the helper, else in the entry's turn.
  std::string oldPrint, newPrint;
};

// The QC notes of the work on chart, the chart as merged and with its limits.
void MakeNoteLines(EntryWork& w, const TSList& chart) {
  w.notesDue = false;
  for (const std::string& note : QcNoteTexts(w.before, chart, w.data.lines, w.state.ChartType, w.fresh))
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
  MergedValues merged = MergeNewValues(input, w.state, w.data, values.Lines(r));
  w.merged = true;
  w.taken = merged.taken;
  w.candidates = merged.candidates;
  w.fresh = std::move(merged.fresh);
  if (w.state.FirstNew > 0 && w.state.AutoLimits == 1) RecalcLimits(chart, w.data.lines, w.state);
  if (keepLines) w.freshText = NewValueLineText(w.data.lines, w.fresh);
  if (preview) {
    MakeNoteLines(w, chart);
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

// The entry's log lines, its chart's history and the record of the replacement, and
// the new content written beside the chart: all of an entry but the replacement,
// once the chart was read and the work done. The settings of the chart go into
// state. checked: the chart was found unchanged since the read just before.
// charts: where the chart goes, input.charts or (for an entry written while the one
// before waits for its replacement) the work's own.
void WriteEntry(const TransferInput& input, const EntryRead& read, EntryWork& work, TransferState& state,
                bool checked, TSList* charts, EntryWrite& w) {
  EntryResult& result = w.result;
  EntryLog& log = w.log;
  const int r = read.row;
  const std::string& chartName = read.chartName;
  const StringGrid& grid = *input.grid;
  std::string condition = TrimText(grid.Cell(fsgCondition, r), kTrimEnd);
  if (!condition.empty()) condition = "  [ " + condition + " ]";
  log.Add(" " + grid.Cell(fsgValue, r) + condition + "   ---> " + chartName);
  log.BeginEntry(chartName);

  if (charts == nullptr) {
    log.AddIndented(LogNoAccess());
    return;
  }
  result.chart = chartName;
  if (!read.access) {
    charts->Clear();
    log.AddIndented(LogNoAccess());
    return;
  }
  const bool preview = IsPreview(input);
  auto refuse = [&](EntryOutcome outcome, const std::string& text) {
    log.AddIndented(text);
    if (!preview) ReleaseLock(chartName);
    charts->Clear();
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
  if (charts != &work.chart) *charts = std::move(work.chart);
  if (preview) {
    input.sink->WouldWrite(chartName, *charts);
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
  const std::string generation = KeepGenerationOfFile(chartName, read.loaded.content);
  if (generation.empty()) log.AddIndented(LogNoHistory());
  if (input.sink) {
    if (work.oldPrint.empty()) work.oldPrint = Fingerprint(read.loaded.content);
    if (work.newPrint.empty()) work.newPrint = Fingerprint(newBytes);
    input.sink->ChartReplacing(chartName, read.loaded.content, newBytes, work.oldPrint, work.newPrint, generation);
  }

  // Rewritten whole with a backup of the old file (by ReplaceEntry).
  w.wrote = charts->WriteImage(chartName, newBytes, 1, w.writer);
  w.pending = true;
}

// The entry's notes once its new content is written beside the chart, unless made
// already: made while its sync runs, out of the helper's way.
void NoteWritten(const EntryWrite& w, EntryWork& work, const TSList& chart) {
  if ((w.wrote || w.unchanged) && work.notesDue) MakeNoteLines(work, chart);
}

// The rest of an entry WriteEntry left pending: the chart's replacement, and the
// log lines after it (with those held back before them). The count is logged only
// once the chart really holds the values.
EntryResult ReplaceEntry(TransferLog& log, const TransferInput& input, const std::string& chartName,
                         EntryWork& work, EntryWrite& w) {
  w.log.Release();
  EntryResult result = w.result;
  if (IsPreview(input)) {
    log.AddIndented(w.countLine);
    AddQcNotes(log, std::move(work.noteLines), std::move(work.fresh), std::move(work.freshText));
    result.outcome = EntryOutcome::Written;
    return result;
  }
  // The chart is in input.charts by now.
  NoteWritten(w, work, *input.charts);
  const bool written = w.unchanged || (w.wrote && w.writer.Commit());
  ReleaseLock(chartName);
  if (input.sink && !w.unchanged) input.sink->ChartReplaced(chartName, written);
  if (!written) {
    log.AddIndented(LogWriteFailed());
    result.outcome = EntryOutcome::WriteFailed;
    result.taken = 0;
    return result;
  }
  log.AddIndented(w.countLine);
  AddQcNotes(log, std::move(work.noteLines), std::move(work.fresh), std::move(work.freshText));
  result.outcome = EntryOutcome::Written;
  return result;
}

// The end of an entry after WriteEntry: its replacement when pending, else the
// result WriteEntry gave (with any lines held back).
EntryResult EndEntry(TransferLog& log, const TransferInput& input, const std::string& chartName, EntryWork& work,
                     EntryWrite& w) {
  if (w.pending) return ReplaceEntry(log, input, chartName, work, w);
  w.log.Release();
  return w.result;
}

// An entry's log lines, the chart's rewrite and the result, once the chart was read
// and the work done. syncer: where the new content's sync starts, while this thread
// makes the notes (ReplaceEntry); else the commit syncs it.
EntryResult FinishEntry(TransferLog& log, const TransferInput& input, const EntryRead& read, EntryWork& work,
                        TransferState& state, bool checked = false, HelperThread* syncer = nullptr) {
  EntryWrite w(log);
  WriteEntry(input, read, work, state, checked, input.charts, w);
  if (syncer != nullptr && w.wrote) w.writer.StartSync(*syncer);
  return EndEntry(log, input, read.chartName, work, w);
}

// Reads the entry's chart in its turn and works it out here.
void ReadAndWorkOut(const TransferInput& input, int r, EntryRead& read, EntryWork& work, bool keepLines) {
  read = ReadEntryChart(input, r, work.chart);
  if (!read.access) return;
  HandOverValues own;
  WorkOutEntry(work, input, r, EntryValues(input, own), IsPreview(input), keepLines);
}

// An entry whose chart is read, and whose work is done or under way on the helper.
struct EntryInHand {
  EntryRead read;
  std::unique_ptr<EntryWork> work = std::make_unique<EntryWork>();
  std::future<void> worked;
};

// The entries of the list in their order. While an entry is written, the charts of
// the next seven are read (when their locks are free at once) and worked out on a
// helper thread: the work overlaps the waits for the disk, and is done before its
// turn comes. Up to four neighbouring entries are replaced together where they can be.
// Everything that touches a file, a lock or the log stays on this thread, and each
// entry's log lines follow those of the entry before.
void TransferEntries(TransferLog& log, const TransferInput& input, TransferState& state) {
  const StringGrid& grid = *input.grid;
  auto listed = [&](int r) { return r < grid.rowCount && !TrimText(grid.Cell(fsgValue, r), kTrimBoth).empty(); };
  const bool preview = IsPreview(input);
  const bool keepLines = log.KeepsNewLines();
  const bool prints = input.sink != nullptr;
  HandOverValues own;
  HandOverValues& values = ValuesOf(input, own);
  // The helper's work reports nothing to the sink (only a preview listens there).
  TransferInput quiet = input;
  quiet.sink = nullptr;
  // Entries replaced together (below): four took a tenth less time than two, and
  // five no less than four.
  constexpr std::size_t kGroup = 4;
  // The entries read ahead: those of the rows right after the current one. A group
  // takes three of them, and the helper works on the next meanwhile: with fewer
  // (six), the run took longer, and with only the group's, a fifth longer.
  constexpr std::size_t kAhead = 7;
  std::deque<EntryInHand> ahead;
  // Goes first, finishing its work, should an entry end the loop by an exception.
  // (A second helper, taking every other entry, made the run slower.)
  HelperThread worker;
  // The hand-over file is read here, with its messages; its lines are sorted by
  // entry on the helper, before its other work, while the first chart is read.
  std::future<void> sorted;
  if (!values.Loaded()) {
    // As the row selection wrote them, when it kept them.
    const bool kept = input.handOverText != nullptr && !input.handOverText->empty();
    if (kept) values.TakeText(std::exchange(*input.handOverText, {}));
    if (kept || values.ReadFile(input.handOverFile)) sorted = RunOn(&worker, [&values] { values.SortLines(); });
  }
  // What the entries before worked with, freed on the helper along with its next
  // work: a wake of the helper for it alone cost this thread more than the freeing.
  std::vector<std::shared_ptr<void>> spent;
  auto freeSpent = [&] { worker.Post([freed = std::exchange(spent, {})]() mutable { freed.clear(); }); };
  // Reads the rows after r that are not in hand yet, in order, up to the first
  // whose lock is not free at once.
  auto readAhead = [&](int r) {
    if (preview) return;
    for (int row = r + 1 + static_cast<int>(ahead.size()); ahead.size() < kAhead && listed(row); ++row) {
      EntryRead read = ReadEntryChartAhead(input, row);
      if (!read.access) return;
      EntryInHand& next = ahead.emplace_back();
      next.read = std::move(read);
      EntryWork* work = next.work.get();
      const std::string* content = &next.read.loaded.content;
      next.worked = RunOn(&worker, [work, content, &quiet, &values, row, keepLines, prints, &worker,
                                    freed = std::exchange(spent, {})]() mutable {
        freed.clear();
        work->chart.LoadFromBytes(*content, 1, kDataSection, work->data);
        work->dataHeld = true;
        WorkOutEntry(*work, quiet, row, values, false, keepLines);
        // Hashing both contents took the writing thread a tenth of its time.
        if (prints && !work->newBytes.empty()) {
          work->oldPrint = Fingerprint(*content);
          work->newPrint = Fingerprint(work->newBytes);
        }
        // The notes too, when no other work waits: else the writing thread makes them.
        if (work->notesDue && worker.Idle()) MakeNoteLines(*work, work->chart);
      });
    }
  };
  // Neighbouring entries whose charts are replaced together, up to kGroup of them:
  // the contents of the later ones are written before the first's replacement,
  // and their syncs (with the journal's one for all their records) run side by
  // side, in about the time of one.
  std::vector<std::unique_ptr<HelperThread>> syncers;
  auto syncer = [&](std::size_t k) -> HelperThread& {
    while (syncers.size() <= k) syncers.push_back(std::make_unique<HelperThread>());
    return *syncers[k];
  };
  // Starts the sync of an entry's new content on syncer k: this thread makes the
  // entries' notes meanwhile (NoteWritten). Made on the helper with the rest of the
  // work, they left this thread waiting for it.
  auto startSync = [&](EntryWrite& w, std::size_t k) {
    if (w.wrote) w.writer.StartSync(syncer(k));
  };
  // How many of the entries read ahead are replaced together with entry, whose
  // turn it is: each the next row, worked out without a refusal or a message,
  // another file than the others, and unchanged since it was read. Their work is
  // waited for.
  auto partnersOf = [&](const EntryInHand& entry) -> std::size_t {
    if (preview || input.charts == nullptr || !entry.read.access) return 0;
    std::vector<platform::FileId> files(1);
    if (!platform::FileIdentity(entry.read.chartName, files.front())) return 0;
    std::size_t n = 0;
    for (; n + 1 < kGroup && n < ahead.size(); ++n) {
      EntryInHand& next = ahead[n];
      if (next.read.row != entry.read.row + 1 + static_cast<int>(n) || !next.read.access) break;
      next.worked.wait();
      const EntryWork& work = *next.work;
      if (!work.merged || work.refusal != EntryOutcome::Written || work.over3000) break;
      platform::FileId file;
      if (!platform::FileIdentity(next.read.chartName, file) ||
          std::find(files.begin(), files.end(), file) != files.end())
        break;
      if (!next.read.loaded.StillIn(next.read.chartName)) break;
      files.push_back(file);
    }
    return n;
  };
  // The chart the entry before left in input.charts is freed on the helper: freeing
  // its thousands of lines took a tenth of this thread's time.
  auto spendChart = [&] {
    spent.push_back(std::make_shared<TSList>(std::move(*input.charts)));
    input.charts->Clear();
  };
  // What follows an entry's result.
  auto entryDone = [&](const EntryResult& result, EntryInHand& entry) {
    if (result.outcome != EntryOutcome::Written) log.CountRefused();
    if (input.sink) input.sink->EntryDone(entry.read.row, result, log);
    // So is what the entry worked with: the bytes read and written, the new lines.
    spent.push_back(std::make_shared<EntryInHand>(std::move(entry)));
  };
  // Lets go of the entries read ahead, to be read again in their turns.
  auto dropAhead = [&] {
    for (EntryInHand& e : ahead) {
      e.worked.get();
      ReleaseLock(e.read.chartName);
    }
    ahead.clear();
  };
  for (int r = 1; listed(r); ++r) {
    EntryInHand entry;
    bool checked = false;
    if (!ahead.empty()) {
      ahead.front().worked.get();
      entry = std::move(ahead.front());
      ahead.pop_front();
      // Read before the entries before were written: that may have been this chart
      // under another name. Then it is read again in its turn, without any lock of
      // a later entry held while it waits for its own.
      checked = entry.read.loaded.StillIn(entry.read.chartName);
      if (!checked) {
        ReleaseLock(entry.read.chartName);
        entry = EntryInHand{};
        dropAhead();
      }
    }
    bool workHere = false;
    if (!entry.read.access) {
      entry.read = ReadEntryChart(input, r, entry.work->chart);
      workHere = entry.read.access;
    }
    readAhead(r);
    // An entry read in its turn is worked out here, beside the helper's work on the
    // next ones.
    if (sorted.valid()) sorted.get();
    if (workHere) WorkOutEntry(*entry.work, input, r, values, preview, keepLines);
    if (input.charts != nullptr) spendChart();
    const std::size_t partners = partnersOf(entry);
    if (partners == 0) {
      entryDone(FinishEntry(log, input, entry.read, *entry.work, state, checked, &syncer(0)), entry);
    } else {
      // The records of all are saved together, before any chart is replaced.
      if (input.sink) input.sink->HoldRecords();
      EntryWrite first(log);
      WriteEntry(input, entry.read, *entry.work, state, checked, input.charts, first);
      // An entry ended before its write (refused) is replaced alone: the next ones
      // keep their turns. The later ones' log lines wait for those before them.
      struct Later {
        Later(EntryInHand&& e, TransferLog& log) : entry(std::move(e)), write(log, true) {}
        EntryInHand entry;
        EntryWrite write;
      };
      std::deque<Later> later;
      for (std::size_t k = 0; first.pending && k < partners; ++k) {
        Later& next = later.emplace_back(std::move(ahead.front()), log);
        ahead.pop_front();
        next.entry.worked.get();
        WriteEntry(input, next.entry.read, *next.entry.work, state, true, &next.entry.work->chart, next.write);
      }
      if (input.sink) input.sink->ReleaseRecords();
      startSync(first, 0);
      for (std::size_t k = 0; k < later.size(); ++k) startSync(later[k].write, k + 1);
      // The first's notes are made at its replacement (ReplaceEntry).
      for (Later& next : later) NoteWritten(next.write, *next.entry.work, next.entry.work->chart);
      entryDone(EndEntry(log, input, entry.read.chartName, *entry.work, first), entry);
      for (Later& next : later) {
        ++r;
        spendChart();
        *input.charts = std::move(next.entry.work->chart);
        entryDone(EndEntry(log, input, next.entry.read.chartName, *next.entry.work, next.write), next.entry);
      }
    }
    // Entries read in their turn post no work.
    if (spent.size() > 2 * kAhead) freeSpent();
  }
  if (!spent.empty()) freeSpent();
}

} // namespace

EntryResult TransferToChart(TransferLog& log, int r, const TransferInput& input, TransferState& state) {
  static const StringGrid kNoGrid;
  TransferInput in = input;
  if (in.grid == nullptr) in.grid = &kNoGrid;
  EntryRead read;
  EntryWork work;
  ReadAndWorkOut(in, r, read, work, log.KeepsNewLines());
  return FinishEntry(log, in, read, work, state);
}

TransferLog RunTransfer(const TransferInput& runInput, TransferLogView* view) {
  // Syncs run beside the entries' writing.
  BackgroundWork helper;
  TransferLog log;
  log.KeepNewLines(view == nullptr || view->MarksNewValues());
  log.WriteHead(runInput.exportFile);
  log.SetRunInfo(runInput.userName, runInput.filterFile);
  TransferState state;
  // Every entry takes its values from one reading of the hand-over file.
  HandOverValues values;
  TransferInput input = runInput;
  if (input.handOverValues == nullptr) input.handOverValues = &values;
  if (input.grid != nullptr) {
    // The charts' directories are synced once, before the log reports the run.
    DirSyncGroup syncs;
    TransferEntries(log, input, state);
  }
  if (input.sink) input.sink->RunDone(log);
  log.WriteClosing();
  const int position = DlgPos;
  DlgPos = 0;
  if (view != nullptr) view->ShowLog(log, position);
  DlgPos = 0;
  return log;
}

} // namespace quintrel
