#include "chart/transfer.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <future>

#include "chart/qc_notes.h"
#include "chart/chart_history.h"
#include "chart/handover_values.h"
#include "core/background_work.h"
#include "core/cp1252.h"
#include "core/date_time.h"
#include "core/date_time_key.h"
#include "core/file_bytes.h"
#include "core/file_unit.h"
#include "core/messages.h"
#include "core/section_list.h"
#include "core/text_util.h"
#include "export/row_selection.h"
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
int LimitsStart(const std::string& line) {
  return ParseNumber(std::string_view(line).substr(0, std::min<std::size_t>(4, line.size()))).intValue;
}

// Right-aligned in four characters; a longer number is kept whole rather than cut.
std::string StartField(int entry) {
  std::string s = std::to_string(entry);
  if (s.size() < 4) s.insert(0, 4 - s.size(), ' ');
  return s;
}

} // namespace

void RecalcLimits(TSList& chart, const TransferState& state) {
  int limits = 0, count = 0;
  chart.FindSection(kLimitsSection, limits, count);
  if (count == 0) return;

  // Limits computed from a period that holds the first new value (or entries shifted
  // by it) no longer fit the data; the first line always stays.
  for (int k = 0; k < count; ++k) {
    if (LimitsStart(chart.GetLine(limits, k)) > state.FirstNew) {
      chart.DeleteFrom(limits, std::max(k, 1));
      break;
    }
  }
  count = chart.LineCount(limits);

  const int period = std::max<int>(1, state.PeriodLen);
  // A start entry below 1 would take values from before the first entry.
  int start = std::max(1, LimitsStart(chart.GetLine(limits, count - 1)));
  int end = start + period - 1;
  int data = 0, dataCount = 0;
  chart.FindSection(kDataSection, data, dataCount);

  if (data == 0) return;  // no data section: no full period either
  const std::vector<std::string>& dataLines = chart.Sections[static_cast<std::size_t>(data - 1)];
  std::vector<double> values;
  while (end <= dataCount) {
    values.clear();
    double sum = 0.0;
    for (int i = start; i <= end; ++i) {
      // The value field of the line as read (cut to a short string); unreadable
      // text counts as 0.
      const std::string_view line = std::string_view(dataLines[static_cast<std::size_t>(i - 1)]).substr(0, kShortMax);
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
  std::int64_t size = -1;
  platform::LocalTime modified;
  std::size_t contentHash = 0;
  std::string content;  // the bytes read, for the chart's history

  bool operator==(const ChartFingerprint& o) const {
    const auto& a = modified;
    const auto& b = o.modified;
    return readable && o.readable && size == o.size && contentHash == o.contentHash &&
           a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
           a.minute == b.minute && a.second == b.second && a.millisecond == b.millisecond;
  }
};

ChartFingerprint TakeFingerprint(const std::string& name) {
  ChartFingerprint fp;
  if (name.empty()) return fp;
  fp.size = platform::FileSize(name);
  if (fp.size < 0 || !platform::FileModified(name, fp.modified)) return fp;
  std::string content;
  if (!ReadFileBytes(name, content, kShareShared) || static_cast<std::int64_t>(content.size()) != fp.size) return fp;
  fp.contentHash = std::hash<std::string>{}(content);
  fp.content = std::move(content);
  fp.readable = true;
  return fp;
}

// The fingerprint of content as just read from the file: its size and hash, and
// the file's time taken after the read. A change after the read shows in the time
// or in the content, so it is never taken for the state that was loaded.
ChartFingerprint FingerprintOfRead(const std::string& name, std::string content) {
  ChartFingerprint fp;
  if (name.empty() || !platform::FileModified(name, fp.modified)) return fp;
  fp.size = static_cast<std::int64_t>(content.size());
  fp.contentHash = std::hash<std::string>{}(content);
  fp.content = std::move(content);
  fp.readable = true;
  return fp;
}

// The parts of a data line that make a value the same value, as views into it:
// SplitText's four trimmed fields, the origin cut to the text after its first "/".
struct LineParts {
  std::string_view value, key, origin, remark;
};

LineParts SplitParts(std::string_view line) {
  std::string_view f[4];
  SplitDataFields(line, f);
  std::string_view origin = f[2];
  const std::size_t slash = origin.find('/');
  if (slash != std::string_view::npos) origin = TrimmedView(origin.substr(slash + 1));
  return {f[0], f[1], origin, f[3]};
}

// The date-time field alone (the second), as SplitDataFields gives it.
std::string_view KeyField(std::string_view line) {
  const std::size_t first = line.find('^');
  if (first == std::string_view::npos) return {};
  line.remove_prefix(first + 1);
  return TrimmedView(line.substr(0, line.find('^')));
}

// The same identity: no part holds a "^", so the parts are equal exactly when the
// joined identity texts are.
bool SameIdentity(const LineParts& a, const LineParts& b) {
  return a.value == b.value && a.key == b.key && a.origin == b.origin && a.remark == b.remark;
}

class EntryTransfer {
public:
  EntryTransfer(const TransferInput& input, int row, TransferState& state, TSList& chart, int data,
                std::vector<std::string_view> newValues)
      : in_(input), r_(row), st_(state), chart_(chart), data_(data), newValues_(std::move(newValues)) {
    origin_ = TrimText(input.userName, kTrimBoth) + " / " + SourceFilePart(input.sourceFile);
  }

  void Run() {
    st_.FirstNew = 0;
    st_.Fields.clear();
    // The section is rebuilt by the merge from the lines it held.
    auto& section = chart_.Sections[static_cast<std::size_t>(data_ - 1)];
    st_.OldLines = std::move(section);
    section.clear();
    section.reserve(st_.OldLines.size() + newValues_.size());
    lastDay_ = "00.00.00";
    dayCount_ = 0;
    ReadNextNew();
    ReadNextOld();
    Merge();
    st_.OldLines.clear();
    st_.Fields.clear();
  }

  int Taken() const { return taken_; }
  int Candidates() const { return candidates_; }
  // Entry numbers of the values taken, ascending.
  std::vector<int> TakeFresh() { return std::move(fresh_); }

private:
  // Next value of this entry from the hand-over file that the per-day selection lets
  // through; newDone_ once the entry's values are exhausted.
  void ReadNextNew() {
    std::string_view f[4];
    while (newIndex_ < newValues_.size()) {
      SplitDataFields(newValues_[newIndex_++], f);
      const std::string_view key = f[0];
      const std::string_view day = key.substr(0, 8);
      if (day != lastDay_) {
        lastDay_ = day;
        dayCount_ = 0;
      }
      ++dayCount_;
      if (dayCount_ < in_.fromNumber) continue;
      if (in_.valuesPerDay > 0 && dayCount_ > in_.fromNumber + in_.valuesPerDay - 1) continue;
      const std::string_view value = f[2];
      if (value.empty()) continue;
      // The line exactly as the chart will hold it, so that a value taken once is
      // recognised as present in every later run.
      newLine_.clear();
      newLine_.append(value).append(1, '^').append(key).append(1, '^').append(origin_).append(1, '^').append(f[3]);
      if (newLine_.size() > kShortMax) newLine_.resize(kShortMax);
      for (char& c : newLine_) c = CleanChar(c);
      newParts_ = SplitParts(newLine_);
      newKey_ = DateTimeKey(newParts_.key);
      ++candidates_;
      return;
    }
    newDone_ = true;
    newLine_.clear();
  }

  void ReadNextOld() {
    if (oldIndex_ >= st_.OldLines.size()) {
      oldDone_ = true;
      oldLine_.clear();
      return;
    }
    // Trimmed and cut as TrimText does, in place.
    oldLine_ = std::move(st_.OldLines[oldIndex_++]);
    const std::size_t lead = oldLine_.find_first_not_of(' ');
    if (lead == std::string::npos) {
      oldLine_.clear();
    } else {
      oldLine_.erase(oldLine_.find_last_not_of(' ') + 1);
      oldLine_.erase(0, lead);
      if (oldLine_.size() > kShortMax) oldLine_.resize(kShortMax);
    }
    oldKey_ = DateTimeKey(KeyField(oldLine_));
  }

  // Each side has its own end, so keys of any date are merged in time order and
  // every existing line is written back.
  void Merge() {
    while (!(newDone_ && oldDone_)) {
      int cmp = newDone_ ? -1 : oldDone_ ? +1 : CompareKeys(newKey_, oldKey_);
      if (cmp <= 0) {
        // An existing line of an earlier or the same time goes first.
        PassOld();
        ReadNextOld();
      } else {
        // All existing lines of the new value's time are written: a line among them
        // with the same identity that no other new value matched makes it a duplicate.
        if (!MatchPassed()) {
          chart_.AddLine(data_, newLine_);
          fresh_.push_back(static_cast<int>(Section().size()));
          ++taken_;
          if (st_.FirstNew == 0) st_.FirstNew = static_cast<int16_t>(ClampInt(oldWritten_ + 1, 0, 32767));
          if (in_.sink) in_.sink->ValueTaken(newLine_);
        } else if (in_.sink) {
          in_.sink->ValueDropped(newLine_);
        }
        ReadNextNew();
      }
    }
  }

  void PassOld() {
    if (passed_.empty() || passedKey_ != oldKey_) {
      passed_.clear();
      passedKey_ = oldKey_;
    }
    auto& section = chart_.Sections[static_cast<std::size_t>(data_ - 1)];
    passed_.push_back(section.size());
    section.push_back(std::move(oldLine_));
    ++oldWritten_;
  }

  bool MatchPassed() {
    if (passed_.empty() || passedKey_ != newKey_) return false;
    const auto& section = Section();
    auto it = std::find_if(passed_.begin(), passed_.end(),
                           [&](std::size_t i) { return SameIdentity(SplitParts(section[i]), newParts_); });
    if (it == passed_.end()) return false;
    passed_.erase(it);
    return true;
  }

  const std::vector<std::string>& Section() const { return chart_.Sections[static_cast<std::size_t>(data_ - 1)]; }

  const TransferInput& in_;
  const int r_;
  TransferState& st_;
  TSList& chart_;
  const int data_;
  std::string origin_;
  const std::vector<std::string_view> newValues_;  // this entry's hand-over lines
  std::size_t newIndex_ = 0;

  std::int64_t newKey_ = 0;
  std::string newLine_;
  LineParts newParts_;  // views into newLine_
  bool newDone_ = false;
  std::int64_t oldKey_ = 0;
  std::string oldLine_;
  std::size_t oldIndex_ = 0;
  bool oldDone_ = false;
  // The existing lines of the time last passed that no new value matched yet, by
  // their index in the rebuilt section.
  std::int64_t passedKey_ = 0;
  std::vector<std::size_t> passed_;

  std::string lastDay_;
  int dayCount_ = 0;
  int taken_ = 0;
  int candidates_ = 0;
  int oldWritten_ = 0;
  std::vector<int> fresh_;
};

} // namespace

EntryResult TransferToChart(TransferLog& log, int r, const TransferInput& input, TransferState& state) {
  EntryResult result;
  static const StringGrid kNoGrid;
  const StringGrid& grid = input.grid ? *input.grid : kNoGrid;

  const std::string chartName = TrimText(grid.Cell(fsgChart, r), kTrimBoth);
  std::string condition = TrimText(grid.Cell(fsgCondition, r), kTrimEnd);
  if (!condition.empty()) condition = "  [ " + condition + " ]";
  log.Add(" " + grid.Cell(fsgValue, r) + condition + "   ---> " + chartName);
  log.BeginEntry(chartName);

  if (input.charts == nullptr) {
    log.AddIndented(LogNoAccess());
    return result;
  }
  TSList& chart = *input.charts;
  result.chart = chartName;

  // A chart protected against writing (as labs protect a closed chart) is not
  // replaced behind its protection.
  if (FileExists(chartName) && !MayRewrite(chartName)) {
    chart.Clear();
    log.AddIndented(LogNoAccess());
    return result;
  }
  // A preview reads the chart under its lock and lets the lock go at once; a chart
  // an earlier entry of the preview changed is taken as that entry left it.
  const bool preview = input.sink != nullptr && input.sink->Preview();
  const bool previewed = preview && input.sink->PreviewedChart(chartName, chart);
  // Loaded once, under the lock; the fingerprint is taken from the same read, so
  // every change after that read is noticed before writing.
  std::string content;
  if (!previewed && !chart.LoadFromFile(chartName, 1, 2, &content)) {
    log.AddIndented(LogNoAccess());
    return result;
  }
  if (preview && !previewed) ReleaseLock(chartName);
  auto refuse = [&](EntryOutcome outcome, const std::string& text) {
    log.AddIndented(text);
    if (!preview) ReleaseLock(chartName);
    chart.Clear();
    result.outcome = outcome;
    return result;
  };
  // The chart is looked at only while the lock is ours: a look before it could
  // take another user's finished rewrite for a change behind the lock, or hold the
  // file open just when that user replaces it.
  const ChartFingerprint loaded =
      preview ? ChartFingerprint{} : FingerprintOfRead(chartName, std::move(content));

  if (chart.SectCount < 2) return refuse(EntryOutcome::NotAChart, LogNotAChart());

  const ChartSettings settings = ReadChartSettings(chart);
  if (!settings.preliminaryDone) return refuse(EntryOutcome::Preliminary, LogPreliminary());
  state.AutoLimits = settings.AutoLimits;
  state.PeriodLen = settings.PeriodLen;
  state.Percent = settings.Percent;
  state.SubgroupSize = settings.SubgroupSize;
  state.ChartType = settings.ChartType;

  int data = 0, dataCount = 0;
  chart.AddSection(kDataSection, data, dataCount);
  // Thirty sections without a data section leave no room for the values.
  if (data == 0) return refuse(EntryOutcome::NotAChart, LogNotAChart());

  if (dataCount > kChartWarnEntries) {
    if (dataCount > kChartMaxEntries) {
      if (!preview)
        ErrorMsg(Ansi("Kontrollkarte ") + chartName + "\r" + Ansi("enthält >3300 Einträge! Keine Datenübernahme!"));
      log.AddIndented(LogOver3300());
      return refuse(EntryOutcome::TooLarge, LogSuccessorRequired());
    }
    if (!preview)
      ErrorMsg(Ansi("Kontrollkarte ") + chartName + "\r" + Ansi("enthält schon mehr als 3000 Einträge.") +
               "\r" + Ansi("Legen Sie baldmöglichst eine Fortsetzungs-") + "\r" +
               Ansi("karte an und ändern Sie den Filter entsprechend!"));
    log.AddIndented(LogOver3000());
  }

  const ChartSnapshot before = TakeChartSnapshot(chart);
  // The hand-over file is read once per run (RunTransfer keeps it), or here for
  // this entry alone; a file that cannot be read gives no values.
  HandOverValues ownValues;
  HandOverValues& values = input.handOverValues != nullptr ? *input.handOverValues : ownValues;
  if (!values.Loaded()) values.Read(input.handOverFile);
  EntryTransfer transfer(input, r, state, chart, data, values.Lines(r));
  transfer.Run();
  result.taken = transfer.Taken();
  result.candidates = transfer.Candidates();
  std::vector<int> fresh = transfer.TakeFresh();
  if (state.FirstNew > 0 && state.AutoLimits == 1) RecalcLimits(chart, state);

  const std::string countLine = result.taken > 0 ? LogTaken(result.taken, result.candidates) : LogNoneTaken();
  if (preview) {
    input.sink->WouldWrite(chartName, chart);
    log.AddIndented(countLine);
    AddQcNotes(log, before, chart, state.ChartType, std::move(fresh));
    result.outcome = EntryOutcome::Written;
    return result;
  }

  // Someone who ignores the lock files may have written the chart meanwhile; their
  // content is kept rather than overwritten with a merge of the older one.
  if (!(TakeFingerprint(chartName) == loaded)) {
    result.taken = 0;
    return refuse(EntryOutcome::ChangedOnDisk, LogChangedOnDisk());
  }

  // The content read under the lock goes into the chart's history when the rewrite
  // changes it.
  const std::string newBytes = chart.FileImage(1);
  std::string generation;
  const bool changes = newBytes != loaded.content;
  if (changes) generation = KeepGenerationOfFile(chartName, loaded.content);
  if (changes && generation.empty()) log.AddIndented(LogNoHistory());
  if (input.sink) input.sink->ChartReplacing(chartName, loaded.content, newBytes, generation);
  // The notes are worked out while the chart is written (after the journal's sync,
  // which the writing waits for): they only read the chart's sections, which
  // writing it leaves alone.
  std::future<std::vector<std::string>> notes =
      RunBeside([&] { return QcNoteTexts(before, chart, state.ChartType, fresh); });

  // Rewritten whole with a backup of the old file; the count is logged only once the
  // chart really holds the values.
  const bool written = chart.SaveImage(chartName, newBytes, 1);
  ReleaseLock(chartName);
  const std::vector<std::string> noteTexts = notes.get();
  if (input.sink) input.sink->ChartReplaced(chartName, written);
  if (!written) {
    log.AddIndented(LogWriteFailed());
    result.outcome = EntryOutcome::WriteFailed;
    result.taken = 0;
    return result;
  }
  log.AddIndented(countLine);
  AddQcNotes(log, noteTexts, chart, std::move(fresh));
  result.outcome = EntryOutcome::Written;
  return result;
}

TransferLog RunTransfer(const TransferInput& runInput, TransferLogView* view) {
  // Syncs and the QC notes run beside the entries' writing.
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
    for (int r = 1; r < input.grid->rowCount; ++r) {
      if (TrimText(input.grid->Cell(fsgValue, r), kTrimBoth).empty()) break;
      const EntryResult result = TransferToChart(log, r, input, state);
      if (result.outcome != EntryOutcome::Written) log.CountRefused();
      if (input.sink) input.sink->EntryDone(r, result, log);
    }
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
