#include "chart/transfer.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/cp1252.h"
#include "core/date_time.h"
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

  std::vector<std::string> fields;
  std::vector<double> values;
  while (end <= dataCount) {
    values.clear();
    double sum = 0.0;
    for (int i = start; i <= end; ++i) {
      SplitText(chart.GetLine(data, i - 1), fields, '^', 4);
      double x = ParseNumber(fields[0]).value;  // unreadable text counts as 0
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
  platform::FileHandle h = platform::kNoFile;
  if (platform::FileOpen(name, platform::kAccessRead | platform::kShareDenyNone, h) != 0) return fp;
  std::string content;
  char buf[8192];
  bool ok = true;
  for (;;) {
    std::size_t done = 0;
    if (platform::FileRead(h, buf, sizeof buf, done) != 0) {
      ok = false;
      break;
    }
    if (done == 0) break;
    content.append(buf, done);
  }
  platform::FileClose(h);
  if (!ok || static_cast<std::int64_t>(content.size()) != fp.size) return fp;
  fp.contentHash = std::hash<std::string>{}(content);
  fp.readable = true;
  return fp;
}

// The entry-number field of a hand-over line (its second "^" field), untrimmed;
// empty when the line has none.
std::string_view EntryField(std::string_view line) {
  const std::size_t first = line.find('^');
  if (first == std::string_view::npos) return {};
  line.remove_prefix(first + 1);
  return line.substr(0, line.find('^'));
}

// Value, date-time, origin part and remark of a data line: what makes a value the
// same value. The origin part is the text after the first "/" (the user is not compared).
std::string LineIdentity(const std::string& line, std::vector<std::string>& fields) {
  SplitText(line, fields, '^', 4);
  std::string origin = fields[2];
  std::size_t slash = origin.find('/');
  if (slash != std::string::npos) origin = TrimText(origin.substr(slash + 1), kTrimBoth);
  return fields[0] + "^" + fields[1] + "^" + origin + "^" + fields[3];
}

class EntryTransfer {
public:
  EntryTransfer(const TransferInput& input, int row, TransferState& state, TSList& chart, int data)
      : in_(input), r_(row), st_(state), chart_(chart), data_(data) {
    origin_ = TrimText(input.userName, kTrimBoth) + " / " + SourceFilePart(input.sourceFile);
  }

  void Run() {
    st_.FirstNew = 0;
    st_.Fields.clear();
    chart_.CopySection(data_, st_.OldLines);
    chart_.ClearSection(data_);
    reader_.Open(in_.handOverFile, kShareExclusive);
    lastDay_ = "00.00.00";
    dayCount_ = 0;
    ReadNextNew();
    ReadNextOld();
    Merge();
    reader_.Close();
    st_.OldLines.clear();
    st_.Fields.clear();
  }

  int Taken() const { return taken_; }
  int Candidates() const { return candidates_; }

private:
  // Next value of this entry from the hand-over file that the per-day selection lets
  // through; newDone_ once the file is exhausted.
  void ReadNextNew() {
    while (!reader_.AtEof) {
      std::string line = reader_.ReadLn();
      // Every entry reads the whole file: lines of other entries are recognised by
      // their number alone, without splitting them.
      if (ParseNumber(EntryField(line)).intValue != r_) continue;
      SplitText(line, st_.Fields, '^', 4);
      std::string key = st_.Fields[0];
      std::string day = key.substr(0, std::min<std::size_t>(8, key.size()));
      if (day != lastDay_) {
        lastDay_ = day;
        dayCount_ = 0;
      }
      ++dayCount_;
      if (dayCount_ < in_.fromNumber) continue;
      if (in_.valuesPerDay > 0 && dayCount_ > in_.fromNumber + in_.valuesPerDay - 1) continue;
      const std::string value = st_.Fields[2];
      if (value.empty()) continue;
      // The line exactly as the chart will hold it, so that a value taken once is
      // recognised as present in every later run.
      newLine_ = CleanText(ShortText(value + "^" + key + "^" + origin_ + "^" + st_.Fields[3]));
      newIdentity_ = LineIdentity(newLine_, st_.Fields);
      newKey_ = st_.Fields[1];
      ++candidates_;
      return;
    }
    newDone_ = true;
    newKey_.clear();
    newLine_.clear();
  }

  void ReadNextOld() {
    if (oldIndex_ >= st_.OldLines.size()) {
      oldDone_ = true;
      oldKey_.clear();
      oldLine_.clear();
      return;
    }
    oldLine_ = TrimText(st_.OldLines[oldIndex_++], kTrimBoth);
    oldIdentity_ = LineIdentity(oldLine_, st_.Fields);
    oldKey_ = st_.Fields[1];
  }

  // Each side has its own end, so keys of any date are merged in time order and
  // every existing line is written back.
  void Merge() {
    while (!(newDone_ && oldDone_)) {
      int cmp = newDone_ ? -1 : oldDone_ ? +1 : CompareDateTime(newKey_, oldKey_);
      if (cmp <= 0) {
        // An existing line of an earlier or the same time goes first.
        PassOld();
        ReadNextOld();
      } else {
        // All existing lines of the new value's time are written: a line among them
        // with the same identity that no other new value matched makes it a duplicate.
        if (!MatchPassed()) {
          chart_.AddLine(data_, newLine_);
          ++taken_;
          if (st_.FirstNew == 0) st_.FirstNew = static_cast<int16_t>(ClampInt(oldWritten_ + 1, 0, 32767));
        }
        ReadNextNew();
      }
    }
  }

  void PassOld() {
    chart_.AddLine(data_, oldLine_);
    ++oldWritten_;
    if (passed_.empty() || CompareDateTime(passedKey_, oldKey_) != 0) {
      passed_.clear();
      passedKey_ = oldKey_;
    }
    passed_.push_back(oldIdentity_);
  }

  bool MatchPassed() {
    if (passed_.empty() || CompareDateTime(passedKey_, newKey_) != 0) return false;
    auto it = std::find(passed_.begin(), passed_.end(), newIdentity_);
    if (it == passed_.end()) return false;
    passed_.erase(it);
    return true;
  }

  const TransferInput& in_;
  const int r_;
  TransferState& st_;
  TSList& chart_;
  const int data_;
  std::string origin_;
  TTxtRFile reader_;

  std::string newKey_, newLine_, newIdentity_;
  bool newDone_ = false;
  std::string oldKey_, oldLine_, oldIdentity_;
  std::size_t oldIndex_ = 0;
  bool oldDone_ = false;
  // Identities of the existing lines of the time last passed, not yet matched.
  std::string passedKey_;
  std::vector<std::string> passed_;

  std::string lastDay_;
  int dayCount_ = 0;
  int taken_ = 0;
  int candidates_ = 0;
  int oldWritten_ = 0;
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

  if (input.charts == nullptr) {
    log.AddIndented(LogNoAccess());
    return result;
  }
  TSList& chart = *input.charts;

  if (!chart.LoadFromFile(chartName, 1, 2)) {
    log.AddIndented(LogNoAccess());
    return result;
  }
  auto refuse = [&](EntryOutcome outcome, const std::string& text) {
    log.AddIndented(text);
    ReleaseLock(chartName);
    chart.Clear();
    result.outcome = outcome;
    return result;
  };
  // The chart is looked at only while the lock is ours: a look before it could
  // take another user's finished rewrite for a change behind the lock, or hold the
  // file open just when that user replaces it. It is loaded once more after the
  // look, so every change after the look is noticed before writing.
  const ChartFingerprint loaded = TakeFingerprint(chartName);
  if (!chart.LoadFromFile(chartName, 1, 1)) return refuse(EntryOutcome::NoAccess, LogNoAccess());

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
      ErrorMsg(Ansi("Kontrollkarte ") + chartName + "\r" +
               Ansi("enthält >3300 Einträge! Keine Datenübernahme!"));
      log.AddIndented(LogOver3300());
      return refuse(EntryOutcome::TooLarge, LogSuccessorRequired());
    }
    ErrorMsg(Ansi("Kontrollkarte ") + chartName + "\r" + Ansi("enthält schon mehr als 3000 Einträge.") +
             "\r" + Ansi("Legen Sie baldmöglichst eine Fortsetzungs-") + "\r" +
             Ansi("karte an und ändern Sie den Filter entsprechend!"));
    log.AddIndented(LogOver3000());
  }

  EntryTransfer transfer(input, r, state, chart, data);
  transfer.Run();
  result.taken = transfer.Taken();
  result.candidates = transfer.Candidates();
  if (state.FirstNew > 0 && state.AutoLimits == 1) RecalcLimits(chart, state);

  // Someone who ignores the lock files may have written the chart meanwhile; their
  // content is kept rather than overwritten with a merge of the older one.
  if (!(TakeFingerprint(chartName) == loaded)) {
    result.taken = 0;
    return refuse(EntryOutcome::ChangedOnDisk, LogChangedOnDisk());
  }

  // Rewritten whole with a backup of the old file; the count is logged only once the
  // chart really holds the values.
  const bool written = chart.SaveToFile(chartName, 1, 1);
  ReleaseLock(chartName);
  if (!written) {
    log.AddIndented(LogWriteFailed());
    result.outcome = EntryOutcome::WriteFailed;
    result.taken = 0;
    return result;
  }
  log.AddIndented(result.taken > 0 ? LogTaken(result.taken, result.candidates) : LogNoneTaken());
  result.outcome = EntryOutcome::Written;
  return result;
}

TransferLog RunTransfer(const TransferInput& input, TransferLogView* view) {
  TransferLog log;
  log.WriteHead(input.exportFile);
  TransferState state;
  if (input.grid != nullptr) {
    for (int r = 1; r < input.grid->rowCount; ++r) {
      if (TrimText(input.grid->Cell(fsgValue, r), kTrimBoth).empty()) break;
      if (TransferToChart(log, r, input, state).outcome != EntryOutcome::Written) log.CountRefused();
    }
  }
  log.WriteClosing();
  const int position = DlgPos;
  DlgPos = 0;
  if (view != nullptr) view->ShowLog(log, position);
  DlgPos = 0;
  return log;
}

} // namespace quintrel
