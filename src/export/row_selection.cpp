#include "export/row_selection.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <memory>
#include <unordered_map>

#include "core/helper_thread.h"
#include "core/cp1252.h"
#include "core/date_time.h"
#include "core/date_time_key.h"
#include "core/file_unit.h"
#include "core/messages.h"
#include "core/text_util.h"
#include "export/export_reader.h"
#include "export/export_table.h"

namespace quintrel {

bool MatchTerm(std::string_view text, std::string_view pattern) {
  if (pattern.empty()) return false;
  if (pattern.back() == '*') {
    const std::string_view prefix = pattern.substr(0, pattern.size() - 1);
    return text.substr(0, prefix.size()) == prefix;
  }
  return text == pattern;
}

namespace {

constexpr std::size_t kHandOverPiece = 1 << 20;

// A designation cell as the filter writes it is two characters (" C", "AB"); one
// typed without its blank ("C") must not silently become column A.
int16_t FieldIndexOf(std::string_view designation) {
  const std::string d = PadText(TrimText(designation, kTrimBoth), 2, kTrimEnd);
  return static_cast<int16_t>(ColumnNumber(d) - 1);
}

TransferRow EntryFromCells(const std::string& valueCell, const std::string& conditionCell) {
  TransferRow row;
  row.valueColumn = FieldIndexOf(valueCell);
  const std::string cond = TrimText(conditionCell, kTrimEnd);
  if (cond.empty()) return row;
  // "designation:content"; the designation normally has two characters.
  std::size_t colon = 2;
  if (cond.size() >= 2 && cond[1] == ':' && !(cond.size() >= 3 && cond[2] == ':')) colon = 1;
  row.conditionColumn = FieldIndexOf(std::string_view(cond).substr(0, colon));
  if (cond.size() > colon + 1) row.conditionContent = cond.substr(colon + 1, kConditionMax);
  return row;
}

bool IsDriveLetterPath(std::string_view f) {
  if (f.size() < 3 || f[1] != ':' || f[2] != '\\') return false;
  const char d = UpCaseChar(f[0]);
  return d >= 'C' && d <= 'Z';
}

// MatchTerm of the text in capitals, without making the capitals.
bool MatchTermInCapitals(std::string_view text, std::string_view pattern) {
  if (pattern.empty()) return false;
  const bool prefix = pattern.back() == '*';
  if (prefix) pattern.remove_suffix(1);
  if (prefix ? text.size() < pattern.size() : text.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < pattern.size(); ++i)
    if (UpCaseChar(text[i]) != pattern[i]) return false;
  return true;
}

int TwoDigitsAt(std::string_view t, std::size_t at) {
  const char a = t[at], b = t[at + 1];
  return a >= '0' && a <= '9' && b >= '0' && b <= '9' ? (a - '0') * 10 + (b - '0') : -1;
}

// "TT.MM.JJJJ" and "HH:MM" as most exports write them, valid, straight into the
// canonical form; false for anything else, which takes the general way.
bool PlainDateTime(std::string_view date, std::string_view time, std::string& out) {
  if (date.size() != 10 || date[2] != '.' || date[5] != '.' || time.size() != 5 || time[2] != ':') return false;
  const int day = TwoDigitsAt(date, 0), month = TwoDigitsAt(date, 3), century = TwoDigitsAt(date, 6),
            yy = TwoDigitsAt(date, 8), hour = TwoDigitsAt(time, 0), minute = TwoDigitsAt(time, 3);
  if (day < 0 || month < 0 || century < 0 || yy < 0 || hour < 0 || minute < 0) return false;
  const int year = century * 100 + yy;
  if (year < 1980 || year > 2079 || !IsValidDate(day, month, year) || !IsValidTime(hour, minute, 0)) return false;
  out.assign(date.substr(0, 6)).append(date.substr(8, 2)).append("  ").append(time);
  return true;
}

// The canonical date-time of an export line from its date field and (when it has
// a column of its own) its time field; empty when it is no valid date.
std::string LineDateTime(std::string_view dateField, std::string_view timeField, const RunParams& params) {
  // Views into the fields, or into the parts of an ISO date-time.
  std::string isoDate, isoTime;
  const bool iso = IsDigitDateFormat(params.dateFormat) && SplitIsoDateTime(dateField, isoDate, isoTime);
  const std::size_t blank = dateField.find(' ');
  const std::string_view dateText = iso ? std::string_view(isoDate) : dateField.substr(0, blank);
  std::string_view timeText = timeField;
  if (params.timeColumn == params.dateColumn) {
    timeText = iso ? std::string_view(isoTime)
           : blank != std::string::npos ? TrimmedView(dateField.substr(blank + 1))
                                        : std::string_view();
  }
  std::string plain;
  if (params.dateFormat == dfDotDMY && PlainDateTime(dateText, timeText, plain)) return plain;
  std::string d = ConvertDateFormat(dateText, params.dateFormat);
  if (!timeText.empty()) d.append("  ").append(timeText);
  return NormalizeDateTime(d);
}

} // namespace

TransferTable LoadTransferList(int rowCount, const GridCellReader& cell) {
  TransferTable table;
  const int rows = std::min(rowCount - 1, kMaxTransferEntries);
  for (int r = 1; r <= rows; ++r) {
    const std::string value = cell(1, r);
    if (TrimText(value, kTrimBoth).empty()) break;
    table.entries.push_back(EntryFromCells(value, cell(2, r)));
  }
  return table;
}

std::string SourceFilePart(std::string_view name) {
  const std::size_t cut = name.find_last_of("\\/:");
  std::string part(cut == std::string_view::npos ? name : name.substr(cut + 1));
  part = ShortText(part);
  // The origin is a field of a caret-separated chart line.
  std::replace(part.begin(), part.end(), '^', ' ');
  return CleanText(part);
}

namespace {

// What the entries' conditions need, worked out once per run from the table.
struct EntryConditions {
  // Conditions of many entries usually look at the same column: each such column is
  // read once per line.
  std::vector<int> columns;
  std::vector<int> slot;  // per entry: its column's index in columns, -1 none
  // Contents without "*" must equal the column's text: each slot finds its entries
  // of that kind by the text at once instead of comparing it with every content.
  std::vector<std::unordered_map<std::string, std::vector<int>>> exactEntries;
  // The entries checked one by one: without a condition, or whose content ends in
  // "*" (or is empty, which matches nothing).
  std::vector<int> checkedEach;

  EntryConditions(const TransferTable& table, int entryCount) : slot(static_cast<std::size_t>(entryCount), -1) {
    for (int k = 0; k < entryCount; ++k) {
      const int col = table.entries[static_cast<std::size_t>(k)].conditionColumn;
      if (col < 0) continue;
      auto it = std::find(columns.begin(), columns.end(), col);
      slot[static_cast<std::size_t>(k)] = static_cast<int>(it - columns.begin());
      if (it == columns.end()) columns.push_back(col);
    }
    exactEntries.resize(columns.size());
    for (int k = 0; k < entryCount; ++k) {
      const int s = slot[static_cast<std::size_t>(k)];
      const std::string& content = table.entries[static_cast<std::size_t>(k)].conditionContent;
      if (s < 0 || content.empty() || content.back() == '*') {
        checkedEach.push_back(k);
        continue;
      }
      exactEntries[static_cast<std::size_t>(s)][content].push_back(k);
    }
  }
};

// The selection of lines, one after the other, with everything a line leaves for
// the next: the entries' counts and last times, the first error, the hand-over lines.
// Two of them work side by side on two threads: each has cache lines of its own.
class alignas(64) LineSelector {
public:
  struct EntryState {
    int count = 0;
    std::int64_t first = 0;  // date-time of the first line taken (DateTimeKey)
    std::int64_t last = 0;   // date-time of the last line taken
  };

  LineSelector(const RunParams& params, const TransferTable& table, const EntryConditions& conditions,
               int entryCount)
      : params_(params), table_(table), cond_(conditions), entryCount_(entryCount),
        state_(static_cast<std::size_t>(entryCount)), conditionTexts_(conditions.columns.size()) {
    for (int k = 1; k <= entryCount; ++k) entryNumbers_.push_back(std::to_string(k));
    // Made here, so a selector built for the helper does not grow them there.
    views_.reserve(64);
    takers_.reserve(static_cast<std::size_t>(entryCount));
  }

  // The line numbered lineNo (1-based). Lines after an error are not to be given.
  void Select(std::string_view text, int lineNo);

  bool AnyError() const { return anyError; }
  // Takes on the state after other, a selector without an error of the lines right
  // after this one's that began afresh; false (and nothing taken) when a line of
  // other broke the time order of an entry across the two, which only a selection
  // from here finds.
  bool Continue(LineSelector& other);
  // As freshly made, keeping the memory of its buffers, for the next lines.
  void Restart();

  std::string handOver;  // hand-over lines not yet written, each ending in CR LF
  int written = 0;
  bool numberError = false, dateError = false, sequenceError = false, anyError = false;
  int errorLine = 0, errorField = 0;
  std::string sourceFileName;  // found in the source-file field; empty when not

private:
  const RunParams& params_;
  const TransferTable& table_;
  const EntryConditions& cond_;
  const int entryCount_;
  std::vector<EntryState> state_;
  std::vector<std::string> entryNumbers_;
  std::vector<std::string> conditionTexts_;
  std::vector<int> takers_;  // the entries of a line that meet their condition, ascending
  // The fields of a line: views into it, or into fields_ for a line with quotes or
  // day numbers, whose buffers keep their memory.
  std::vector<std::string_view> views_;
  std::vector<std::string> fields_;
  // Fields that cleaning changes, cleaned (CleanField).
  std::string term_, dateField_, timeField_, remark_, v_;
  // Lines of one sample share their date and time: each pair is read once.
  bool seenDateTime_ = false;
  std::string lastDateField_, lastTimeField_, lastCurrent_;
  std::int64_t lastKey_ = 0;
};

void LineSelector::Select(std::string_view text, int lineNo) {
  bool split = true;
  if (params_.dateFormat == dfDayNumber || !SplitPlainFields(text, views_, params_.separator)) {
    SplitFields(text, fields_, params_.separator);
    ConvertDayNumbers(fields_, static_cast<int>(fields_.size()) - 1, params_.dateFormat, params_.dateColumn,
                      params_.timeColumn);
    views_.assign(fields_.begin(), fields_.end());
    split = false;
  }
  const std::vector<std::string_view>& fields = views_;
  const int last = static_cast<int>(fields.size()) - 1;

  // Views into the line, or into the member strings for a field that cleaning
  // changes: valid for this line only. Most lines hold no character that cleaning
  // changes; their fields are clean as split.
  const bool clean = split && !CleaningChangesLine(text, params_.separator);
  auto asSplit = [&](int index) {
    return index >= 0 && index <= last ? fields[static_cast<std::size_t>(index)] : std::string_view();
  };
  auto field = [&](int index, std::string& scratch) {
    return clean ? asSplit(index) : CleanField(fields, index, last, scratch);
  };
  const std::string_view term = field(params_.termColumn, term_);
  const bool relevant = MatchTermInCapitals(term, params_.selectionTerm);

  if (params_.sourceLine > 0 && lineNo == params_.sourceLine && params_.sourceColumn >= 0 &&
      params_.sourceColumn <= last) {
    const std::string f = TrimText(std::string(fields[static_cast<std::size_t>(params_.sourceColumn)]), kTrimBoth);
    if (IsDriveLetterPath(f)) sourceFileName = f;
  }

  if (!relevant) return;

  const std::string_view dateField = field(params_.dateColumn, dateField_);
  const std::string_view timeField =
      params_.timeColumn == params_.dateColumn ? std::string_view() : field(params_.timeColumn, timeField_);
  if (!seenDateTime_ || dateField != lastDateField_ || timeField != lastTimeField_) {
    lastCurrent_ = LineDateTime(dateField, timeField, params_);
    lastDateField_.assign(dateField);
    lastTimeField_.assign(timeField);
    lastKey_ = lastCurrent_.empty() ? 0 : DateTimeKey(lastCurrent_);
    seenDateTime_ = true;
  }
  const std::string& current = lastCurrent_;
  if (current.empty()) {
    dateError = anyError = true;
    errorLine = lineNo;
    return;
  }

  const std::int64_t currentKey = lastKey_;
  const std::string_view remark = field(params_.remarkColumn, remark_);
  takers_.clear();
  for (std::size_t i = 0; i < cond_.columns.size(); ++i) {
    // Upper case as UpperText gives it (a field is never longer than a short text).
    if (clean)
      conditionTexts_[i].assign(asSplit(cond_.columns[i]));
    else
      FieldInto(conditionTexts_[i], fields, cond_.columns[i], last);
    for (char& c : conditionTexts_[i]) c = UpCaseChar(c);
    const auto found = cond_.exactEntries[i].find(conditionTexts_[i]);
    if (found != cond_.exactEntries[i].end()) takers_.insert(takers_.end(), found->second.begin(), found->second.end());
  }
  for (int k : cond_.checkedEach) {
    const int slot = cond_.slot[static_cast<std::size_t>(k)];
    if (slot < 0 || MatchTerm(conditionTexts_[static_cast<std::size_t>(slot)],
                              table_.entries[static_cast<std::size_t>(k)].conditionContent))
      takers_.push_back(k);
  }
  // In the order of the entries, as every line of the hand-over file lists them.
  std::sort(takers_.begin(), takers_.end());

  for (int e : takers_) {
    const TransferRow& entry = table_.entries[static_cast<std::size_t>(e)];
    EntryState& es = state_[static_cast<std::size_t>(e)];
    ++es.count;
    if (es.count > 1 && currentKey < es.last) {
      sequenceError = anyError = true;
      errorLine = lineNo;
    }
    if (es.count == 1) es.first = currentKey;
    es.last = currentKey;
    if (anyError) continue;

    const std::string_view value = field(entry.valueColumn, v_);
    std::string shortened = ShortenNumberText(value, 11);
    if (!IsNumberText(value) || (shortened != value && !IsNumberText(shortened))) {
      numberError = anyError = true;
      if (errorLine == 0) {
        errorLine = lineNo;
        errorField = entry.valueColumn;
      }
    }
    const std::size_t at = handOver.size();
    handOver.append(current).append(1, '^').append(entryNumbers_[static_cast<std::size_t>(e)]).append(1, '^');
    handOver.append(shortened).append(1, '^').append(remark);
    if (handOver.size() - at > kShortMax) handOver.resize(at + kShortMax);
    handOver += "\r\n";
    ++written;
  }
}

void LineSelector::Restart() {
  std::fill(state_.begin(), state_.end(), EntryState{});
  handOver.clear();
  written = 0;
  numberError = dateError = sequenceError = anyError = false;
  errorLine = errorField = 0;
  sourceFileName.clear();
  seenDateTime_ = false;
}

bool LineSelector::Continue(LineSelector& other) {
  for (std::size_t e = 0; e < state_.size(); ++e) {
    const EntryState& mine = state_[e];
    const EntryState& next = other.state_[e];
    if (mine.count > 0 && next.count > 0 && next.first < mine.last) return false;
  }
  for (std::size_t e = 0; e < state_.size(); ++e) {
    EntryState& mine = state_[e];
    const EntryState& next = other.state_[e];
    if (next.count == 0) continue;
    if (mine.count == 0) mine.first = next.first;
    mine.count += next.count;
    mine.last = next.last;
  }
  handOver.append(other.handOver);
  written += other.written;
  if (!other.sourceFileName.empty()) sourceFileName = other.sourceFileName;
  return true;
}

// Lines selected per turn, in pieces shared between this thread and a helper.
constexpr std::size_t kLinesPerTurn = 8192;
constexpr std::size_t kLinesPerPiece = 1024;

} // namespace

bool SelectRows(const RunParams& params, const TransferTable& table, std::string& sourceFileName,
                TExportRFile* open, std::string* written) {
  if (written != nullptr) written->clear();
  const int entryCount = std::max(std::min(table.Count(), kMaxTransferEntries), 0);
  sourceFileName = params.exportFile;

  TExportRFile own;
  TExportRFile& reader = open != nullptr ? *open : own;
  if (open != nullptr)
    reader.Rewind();
  else
    reader.Open(params.exportFile, kShareExclusive);
  if (reader.AtEof) {
    const bool failed = reader.Failed;
    reader.Close();
    // A file that could not be opened has been reported; an empty one is said so.
    if (!failed) ErrorMsg(Ansi("Export-Datei enthält keine Daten zur Übernahme"));
    return false;
  }

  TTxtWFile writer;
  writer.Open(params.handOverFile, kShareExclusive);
  if (writer.Failed) {
    // Reported by the file object. Going on would let the transfer read a file
    // that does not hold this run's values.
    writer.Close();
    reader.Close();
    return false;
  }

  const EntryConditions conditions(table, entryCount);
  LineSelector selector(params, table, conditions, entryCount);
  selector.handOver.reserve(kHandOverPiece + 2 * kShortMax);
  std::vector<std::string_view> lines;  // into the reader's text
  HelperThread helper;
  int lineNo = 0;
  // The lines of a turn after its first piece, in pieces each selected afresh by the
  // helper or by this thread, whichever takes it first: when the helper starts late
  // (as its first turn often does), this thread does more of them. The selectors and
  // their buffers are kept from turn to turn: grown afresh on the helper for every
  // turn, they made the selection a third slower.
  std::vector<std::unique_ptr<LineSelector>> pieces;
  bool inOnePiece = true;  // no part of the hand-over file written yet
  while (!reader.AtEof && !selector.AnyError()) {
    lines.clear();
    while (!reader.AtEof && lines.size() < kLinesPerTurn) lines.push_back(reader.ReadLongLnView());
    const std::size_t n = lines.size();
    const std::size_t first = std::min(n, kLinesPerPiece);
    const std::size_t count = (n - first + kLinesPerPiece - 1) / kLinesPerPiece;
    while (pieces.size() < count) pieces.push_back(std::make_unique<LineSelector>(params, table, conditions, entryCount));
    for (std::size_t k = 0; k < count; ++k) pieces[k]->Restart();
    const int firstLine = lineNo + 1;
    auto pieceStart = [&](std::size_t k) { return std::min(n, first + k * kLinesPerPiece); };
    std::atomic<std::size_t> next{0};
    auto selectPieces = [&] {
      for (std::size_t k; (k = next.fetch_add(1)) < count;) {
        LineSelector& piece = *pieces[k];
        for (std::size_t i = pieceStart(k); i < pieceStart(k + 1) && !piece.AnyError(); ++i)
          piece.Select(lines[i], firstLine + static_cast<int>(i));
      }
    };
    std::future<void> helped;
    // Should a line end the selection by an exception, the helper is done with the
    // lines before they go.
    struct Await {
      std::future<void>& done;
      ~Await() {
        if (done.valid()) done.wait();
      }
    } await{helped};
    if (count > 0) helped = RunOn(&helper, selectPieces);
    std::size_t i = 0;
    for (; i < first && !selector.AnyError(); ++i) selector.Select(lines[i], firstLine + static_cast<int>(i));
    if (count > 0) {
      selectPieces();
      helped.get();
    }
    // Each piece is taken on, in order, when no line of it failed and no entry's time
    // order breaks at its start. From the first that is not, the lines are selected
    // again here in turn, which finds the error as a selection of every line does.
    for (std::size_t k = 0; k < count && i == pieceStart(k); ++k) {
      if (selector.AnyError() || pieces[k]->AnyError() || !selector.Continue(*pieces[k])) break;
      i = pieceStart(k + 1);
    }
    for (; i < n && !selector.AnyError(); ++i) selector.Select(lines[i], firstLine + static_cast<int>(i));
    lineNo = firstLine - 1 + static_cast<int>(lines.size());
    // Handed on in large pieces, so a large export is not held twice in memory.
    if (selector.handOver.size() >= kHandOverPiece) {
      writer.WriteBlock(selector.handOver.data(), static_cast<int32_t>(selector.handOver.size()));
      selector.handOver.clear();
      inOnePiece = false;
    }
  }
  if (!selector.sourceFileName.empty()) sourceFileName = selector.sourceFileName;

  std::string& handOver = selector.handOver;
  if (!handOver.empty()) writer.WriteBlock(handOver.data(), static_cast<int32_t>(handOver.size()));
  const bool readFailed = reader.Failed;
  const bool writeFailed = writer.Failed;
  reader.Close();
  writer.Close();
  // The file objects have shown their message; a half-read file or a half-written
  // hand-over file must not reach the charts.
  if (readFailed || writeFailed || writer.Failed) return false;

  if (selector.numberError) {
    ErrorMsg(Ansi("Export-Datei enthält unzulässigen numerischen\rEintrag in Spalte/Zeile  ") +
             ColumnLetters(selector.errorField + 1) + " / " + std::to_string(selector.errorLine));
    return false;
  }
  if (selector.dateError) {
    ErrorMsg(Ansi("Export-Datei enthält unzulässige\rDatum-/Zeit-Angabe in Zeile ") +
             std::to_string(selector.errorLine));
    return false;
  }
  if (selector.sequenceError) {
    ErrorMsg(Ansi("Zeitfolgefehler in der\rExport-Datei in Zeile ") + std::to_string(selector.errorLine));
    return false;
  }
  if (selector.written == 0) {
    ErrorMsg(Ansi("Export-Datei enthält keine Daten zur Übernahme"));
    return false;
  }
  if (written != nullptr && inOnePiece) *written = std::move(handOver);
  return true;
}

} // namespace quintrel
