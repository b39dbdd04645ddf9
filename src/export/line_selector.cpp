/*
 * Keeps selection state across the lines of an export, which are given one at a time in order.
 * Select splits a line, without copying where it can, and cleans only the fields that need it. It
 * matches the selection term, works out the line's canonical date-time and finds the entries whose
 * conditions the line meets. For each such entry it updates the count and time order, checks the
 * value and appends one caret-separated hand-over line. Restart resets the state for a new run,
 * ClearError forgets only the error, and Continue appends the results of a second selector that
 * read the lines right after this one.
 */
#include "export/line_selector.h"

#include <algorithm>

#include "core/cp1252.h"
#include "core/date_time.h"
#include "core/date_time_key.h"
#include "core/text_util.h"
#include "export/export_table.h"

namespace quintrel {

namespace {

// True for texts like "D:\..." or "d:\...": at least three characters, a colon and a backslash,
// and a drive letter from C to Z once upper-cased, so "A:\" and "B:\" are refused.
bool IsDriveLetterPath(std::string_view f) {
  if (f.size() < 3 || f[1] != ':' || f[2] != '\\') return false;
  const char d = UpCaseChar(f[0]);
  return d >= 'C' && d <= 'Z';
}

// MatchTerm of the text in capitals, without making the capitals.
bool MatchTermInCapitals(std::string_view text, std::string_view pattern) {
  // The pattern must already be in capitals, because only the text is upper-cased. An empty
  // pattern matches nothing, and a trailing "*" makes a prefix match, so "AB*" matches "abc" but
  // "AB" does not.
  if (pattern.empty()) return false;
  const bool prefix = pattern.back() == '*';
  if (prefix) pattern.remove_suffix(1);
  if (prefix ? text.size() < pattern.size() : text.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < pattern.size(); ++i)
    if (UpCaseChar(text[i]) != pattern[i]) return false;
  return true;
}

// Reads t[at] and t[at + 1]; the callers' length checks keep both inside the text. Gives -1 unless
// both are digits, e.g. "7a" gives -1.
int TwoDigitsAt(std::string_view t, std::size_t at) {
  const char a = t[at], b = t[at + 1];
  return a >= '0' && a <= '9' && b >= '0' && b <= '9' ? (a - '0') * 10 + (b - '0') : -1;
}

// "TT.MM.JJJJ" and "HH:MM" as most exports write them, valid, straight into the
// canonical form; false for anything else, which takes the general way.
bool PlainDateTime(std::string_view date, std::string_view time, std::string& out) {
  // Only the exact layout "DD.MM.YYYY" with "HH:MM" passes; "5.3.2024" or "18:00:00" take the
  // general way.
  if (date.size() != 10 || date[2] != '.' || date[5] != '.' || time.size() != 5 || time[2] != ':') return false;
  const int day = TwoDigitsAt(date, 0), month = TwoDigitsAt(date, 3), century = TwoDigitsAt(date, 6),
            yy = TwoDigitsAt(date, 8), hour = TwoDigitsAt(time, 0), minute = TwoDigitsAt(time, 3);
  if (day < 0 || month < 0 || century < 0 || yy < 0 || hour < 0 || minute < 0) return false;
  // E.g. "05.03.2024" gives century 20 and yy 24, so year 2024. Years outside 1980..2079 go the
  // general way rather than failing.
  const int year = century * 100 + yy;
  if (year < 1980 || year > 2079 || !IsValidDate(day, month, year) || !IsValidTime(hour, minute, 0)) return false;
  // E.g. "05.03.2024" and "18:00" become "05.03.24  18:00": the first six characters, the
  // two-digit year, two blanks, then the time.
  out.assign(date.substr(0, 6)).append(date.substr(8, 2)).append("  ").append(time);
  return true;
}

// The canonical date-time of an export line from its date field and (when it has
// a column of its own) its time field; empty when it is no valid date.
std::string LineDateTime(std::string_view dateField, std::string_view timeField, const RunParams& params) {
  // Views into the fields, or into the parts of an ISO date-time.
  std::string isoDate, isoTime;
  // An ISO date-time is tried only for digit date formats; its parts are then held in isoDate and
  // isoTime.
  const bool iso = IsDigitDateFormat(params.dateFormat) && SplitIsoDateTime(dateField, isoDate, isoTime);
  const std::size_t blank = dateField.find(' ');
  const std::string_view dateText = iso ? std::string_view(isoDate) : dateField.substr(0, blank);
  std::string_view timeText = timeField;
  // A time sharing the date column is the trimmed text after the first blank, e.g. "05.03.2024
  // 18:00" gives "18:00"; with no blank there is no time.
  if (params.timeColumn == params.dateColumn) {
    timeText = iso ? std::string_view(isoTime)
           : blank != std::string::npos ? TrimmedView(dateField.substr(blank + 1))
                                        : std::string_view();
  }
  std::string plain;
  // The fast path serves only the dotted day-month-year format. Everything else is converted and
  // normalized, which gives empty for an invalid date.
  if (params.dateFormat == dfDotDMY && PlainDateTime(dateText, timeText, plain)) return plain;
  std::string d = ConvertDateFormat(dateText, params.dateFormat);
  if (!timeText.empty()) d.append("  ").append(timeText);
  return NormalizeDateTime(d);
}

} // namespace

void LineSelector::Select(std::string_view text, int lineNo) {
  bool split = true;
  // Day-number lines and lines with quotes take the copying split. views_ then point into fields_,
  // which live until the next call.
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
  // Like the fields below, the term is the split view or its cleaned copy in term_.
  const std::string_view term = field(params_.termColumn, term_);
  const bool relevant = MatchTermInCapitals(term, params_.selectionTerm);

  // The source file name comes only from the configured line, taken from the raw field, trimmed
  // but not cleaned.
  if (params_.sourceLine > 0 && lineNo == params_.sourceLine && params_.sourceColumn >= 0 &&
      params_.sourceColumn <= last) {
    const std::string f = TrimText(std::string(fields[static_cast<std::size_t>(params_.sourceColumn)]), kTrimBoth);
    if (IsDriveLetterPath(f)) sourceFileName = f;
  }

  // The observer hears every line, relevant or not, before irrelevant ones return.
  if (observer != nullptr) observer->LineRead(lineNo, relevant);
  if (!relevant) return;

  const std::string_view dateField = field(params_.dateColumn, dateField_);
  const std::string_view timeField =
      params_.timeColumn == params_.dateColumn ? std::string_view() : field(params_.timeColumn, timeField_);
  // The date-time is parsed again only when the date or time text differs from the previous
  // relevant line. Lines of one sample therefore reuse lastCurrent_ and lastKey_.
  if (!seenDateTime_ || dateField != lastDateField_ || timeField != lastTimeField_) {
    lastCurrent_ = LineDateTime(dateField, timeField, params_);
    lastDateField_.assign(dateField);
    lastTimeField_.assign(timeField);
    lastKey_ = lastCurrent_.empty() ? 0 : DateTimeKey(lastCurrent_);
    seenDateTime_ = true;
  }
  const std::string& current = lastCurrent_;
  // An invalid date ends the line before any entry's count or times change.
  if (current.empty()) {
    dateError = anyError = true;
    errorLine = lineNo;
    return;
  }

  const std::int64_t currentKey = lastKey_;
  const std::string_view remark = field(params_.remarkColumn, remark_);
  takers_.clear();
  // Each condition column is read and upper-cased once. The exact map then gives every entry whose
  // content equals that text.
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
  // An entry without a condition (slot -1) takes every relevant line; the others are matched with
  // MatchTerm, e.g. content "PUMP*" against "PUMPE 1".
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
    // Equal times are allowed; only an earlier time than the entry's previous line is a sequence
    // error. The count and last time are still updated.
    if (es.count > 1 && currentKey < es.last) {
      sequenceError = anyError = true;
      errorLine = lineNo;
    }
    if (es.count == 1) es.first = currentKey;
    es.last = currentKey;
    // Once any error is known, the entries still count the line but write no hand-over line.
    if (anyError) continue;

    const std::string_view value = field(entry.valueColumn, v_);
    std::string shortened = ShortenNumberText(value, 11);
    // The value must be a number, and so must its shortening to 11 characters. An earlier error
    // line is kept as errorLine.
    if (!IsNumberText(value) || (shortened != value && !IsNumberText(shortened))) {
      numberError = anyError = true;
      if (errorLine == 0) {
        errorLine = lineNo;
        errorField = entry.valueColumn;
      }
    }
    if (observer != nullptr && !anyError) observer->Taken(lineNo, e);
    const std::size_t at = handOver.size();
    // Format: date-time^entry number (1-based)^value^remark, cut to kShortMax characters before
    // the CR LF.
    handOver.append(current).append(1, '^').append(entryNumbers_[static_cast<std::size_t>(e)]).append(1, '^');
    handOver.append(shortened).append(1, '^').append(remark);
    if (handOver.size() - at > kShortMax) handOver.resize(at + kShortMax);
    handOver += "\r\n";
    ++written;
  }
}

// The observer and the buffers' memory stay; the cached date-time is forgotten.
void LineSelector::Restart() {
  std::fill(state_.begin(), state_.end(), EntryState{});
  handOver.clear();
  written = 0;
  numberError = dateError = sequenceError = anyError = false;
  errorLine = errorField = 0;
  sourceFileName.clear();
  seenDateTime_ = false;
}

// All entries are checked before anything changes, so false leaves this selector as it was. E.g.
// an entry whose last time here is 100 and whose first time in other is 90 refuses.
bool LineSelector::Continue(LineSelector& other) {
  for (std::size_t e = 0; e < state_.size(); ++e) {
    const EntryState& mine = state_[e];
    const EntryState& next = other.state_[e];
    if (mine.count > 0 && next.count > 0 && next.first < mine.last) return false;
  }
  // first stays this selector's own unless it had taken no line for that entry.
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

// Entry states and hand-over lines are kept.
void LineSelector::ClearError() {
  numberError = dateError = sequenceError = anyError = false;
  errorLine = errorField = 0;
}

// Only one message is given: a number error first, then a date error, then a sequence error.
// errorField is a 0-based field, so field 2 shows as "C".
std::string SelectionErrorText(const LineSelector& selector) {
  if (selector.numberError)
    return Ansi("Export-Datei enthält unzulässigen numerischen\rEintrag in Spalte/Zeile  ") +
           ColumnLetters(selector.errorField + 1) + " / " + std::to_string(selector.errorLine);
  if (selector.dateError)
    return Ansi("Export-Datei enthält unzulässige\rDatum-/Zeit-Angabe in Zeile ") + std::to_string(selector.errorLine);
  if (selector.sequenceError)
    return Ansi("Zeitfolgefehler in der\rExport-Datei in Zeile ") + std::to_string(selector.errorLine);
  return {};
}

} // namespace quintrel
