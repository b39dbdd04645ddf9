#include "export/row_selection.h"

#include <algorithm>
#include <unordered_map>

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
std::string LineDateTime(const std::string& dateField, const std::string& timeField, const RunParams& params) {
  std::string dateText;
  std::string timeText;
  const std::size_t blank = dateField.find(' ');
  std::string isoTime;
  const bool iso = IsDigitDateFormat(params.dateFormat) && SplitIsoDateTime(dateField, dateText, isoTime);
  if (params.timeColumn == params.dateColumn) {
    if (iso) {
      timeText = isoTime;
    } else {
      dateText = dateField.substr(0, blank);
      if (blank != std::string::npos) timeText = TrimText(dateField.substr(blank + 1), kTrimBoth);
    }
  } else {
    if (!iso) dateText = dateField.substr(0, blank);
    timeText = timeField;
  }
  std::string plain;
  if (params.dateFormat == dfDotDMY && PlainDateTime(dateText, timeText, plain)) return plain;
  std::string d = ConvertDateFormat(dateText, params.dateFormat);
  if (!timeText.empty()) d += "  " + timeText;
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

bool SelectRows(const RunParams& params, const TransferTable& table, std::string& sourceFileName) {
  struct EntryState {
    int count = 0;
    std::int64_t last = 0;  // date-time of the last line taken (DateTimeKey)
  };
  const int entryCount = std::min(table.Count(), kMaxTransferEntries);
  std::vector<EntryState> state(static_cast<std::size_t>(std::max(entryCount, 0)));
  int lineNo = 0;
  int written = 0;
  bool numberError = false;
  bool dateError = false;
  bool sequenceError = false;
  bool anyError = false;
  int errorLine = 0;
  int errorField = 0;
  sourceFileName = params.exportFile;

  TExportRFile reader;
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

  // Conditions of many entries usually look at the same column: read each such
  // column once per line.
  std::vector<int> conditionColumns;
  std::vector<int> conditionSlot(state.size(), -1);
  for (int k = 0; k < entryCount; ++k) {
    const int col = table.entries[static_cast<std::size_t>(k)].conditionColumn;
    if (col < 0) continue;
    auto it = std::find(conditionColumns.begin(), conditionColumns.end(), col);
    conditionSlot[static_cast<std::size_t>(k)] = static_cast<int>(it - conditionColumns.begin());
    if (it == conditionColumns.end()) conditionColumns.push_back(col);
  }
  std::vector<std::string> conditionTexts(conditionColumns.size());
  // Contents without "*" must equal the column's text: each slot finds its entries
  // of that kind by the text at once instead of comparing it with every content.
  // Entries with "*" are matched one by one; an empty content matches nothing.
  std::vector<std::unordered_map<std::string, std::vector<int>>> exactEntries(conditionColumns.size());
  std::vector<bool> exact(state.size(), false);
  for (int k = 0; k < entryCount; ++k) {
    const int slot = conditionSlot[static_cast<std::size_t>(k)];
    const std::string& content = table.entries[static_cast<std::size_t>(k)].conditionContent;
    if (slot < 0 || content.empty() || content.back() == '*') continue;
    exact[static_cast<std::size_t>(k)] = true;
    exactEntries[static_cast<std::size_t>(slot)][content].push_back(k);
  }
  // The entries that may take a line, checked one by one: those without a
  // condition and those whose content ends in "*" (or is empty).
  std::vector<int> checkedEach;
  for (int k = 0; k < entryCount; ++k)
    if (!exact[static_cast<std::size_t>(k)]) checkedEach.push_back(k);
  std::vector<int> takers;  // the entries of a line that meet their condition, ascending

  std::string handOver;  // lines of the hand-over file not yet written, each ending in CR LF
  handOver.reserve(kHandOverPiece + 2 * kShortMax);
  std::vector<std::string> fields;
  bool seenDateTime = false;
  std::string lastDateField, lastTimeField, lastCurrent;
  std::int64_t lastKey = 0;
  std::vector<std::string> entryNumbers;
  for (int k = 1; k <= entryCount; ++k) entryNumbers.push_back(std::to_string(k));
  // The fields of a line, each in a buffer of its own that keeps its memory.
  std::string term, dateField, timeField, remark, v;
  while (!reader.AtEof && !anyError) {
    SplitFields(reader.ReadLongLn(), fields, params.separator);
    ++lineNo;
    const int last = static_cast<int>(fields.size()) - 1;
    ConvertDayNumbers(fields, last, params.dateFormat, params.dateColumn, params.timeColumn);

    FieldInto(term, fields, params.termColumn, last);
    const bool relevant = MatchTermInCapitals(term, params.selectionTerm);

    if (params.sourceLine > 0 && lineNo == params.sourceLine && params.sourceColumn >= 0 &&
        params.sourceColumn <= last) {
      const std::string f = TrimText(fields[static_cast<std::size_t>(params.sourceColumn)], kTrimBoth);
      if (IsDriveLetterPath(f)) sourceFileName = f;
    }

    if (!relevant) continue;

    // Lines of one sample share their date and time: each pair is read once.
    FieldInto(dateField, fields, params.dateColumn, last);
    if (params.timeColumn == params.dateColumn)
      timeField.clear();
    else
      FieldInto(timeField, fields, params.timeColumn, last);
    if (!seenDateTime || dateField != lastDateField || timeField != lastTimeField) {
      lastCurrent = LineDateTime(dateField, timeField, params);
      lastDateField = dateField;
      lastTimeField = timeField;
      lastKey = lastCurrent.empty() ? 0 : DateTimeKey(lastCurrent);
      seenDateTime = true;
    }
    const std::string& current = lastCurrent;
    if (current.empty()) {
      dateError = anyError = true;
      errorLine = lineNo;
      continue;
    }

    const std::int64_t currentKey = lastKey;
    FieldInto(remark, fields, params.remarkColumn, last);
    takers.clear();
    for (std::size_t i = 0; i < conditionColumns.size(); ++i) {
      // Upper case as UpperText gives it (a field is never longer than a short text).
      FieldInto(conditionTexts[i], fields, conditionColumns[i], last);
      for (char& c : conditionTexts[i]) c = UpCaseChar(c);
      const auto found = exactEntries[i].find(conditionTexts[i]);
      if (found != exactEntries[i].end()) takers.insert(takers.end(), found->second.begin(), found->second.end());
    }
    for (int k : checkedEach) {
      const int slot = conditionSlot[static_cast<std::size_t>(k)];
      if (slot < 0 || MatchTerm(conditionTexts[static_cast<std::size_t>(slot)],
                                table.entries[static_cast<std::size_t>(k)].conditionContent))
        takers.push_back(k);
    }
    // In the order of the entries, as every line of the hand-over file lists them.
    std::sort(takers.begin(), takers.end());

    for (int taker : takers) {
      const int k = taker + 1;
      const TransferRow& entry = table.entries[static_cast<std::size_t>(k - 1)];
      EntryState& es = state[static_cast<std::size_t>(k - 1)];
      const std::size_t e = static_cast<std::size_t>(k - 1);

      ++es.count;
      if (es.count > 1 && currentKey < es.last) {
        sequenceError = anyError = true;
        errorLine = lineNo;
      }
      es.last = currentKey;
      if (anyError) continue;

      FieldInto(v, fields, entry.valueColumn, last);
      std::string shortened = ShortenNumberText(v, 11);
      if (ParseNumber(v).status < 0 || (shortened != v && ParseNumber(shortened).status < 0)) {
        numberError = anyError = true;
        if (errorLine == 0) {
          errorLine = lineNo;
          errorField = entry.valueColumn;
        }
      }
      // Collected and written in large pieces: a write per line costs more than all
      // the rest of the run.
      const std::size_t at = handOver.size();
      handOver.append(current).append(1, '^').append(entryNumbers[e]).append(1, '^').append(shortened);
      handOver.append(1, '^').append(remark);
      if (handOver.size() - at > kShortMax) handOver.resize(at + kShortMax);
      handOver += "\r\n";
      ++written;
    }
    // Handed on in large pieces, so a large export is not held twice in memory.
    if (handOver.size() >= kHandOverPiece) {
      writer.WriteBlock(handOver.data(), static_cast<int32_t>(handOver.size()));
      handOver.clear();
    }
  }

  if (!handOver.empty()) writer.WriteBlock(handOver.data(), static_cast<int32_t>(handOver.size()));
  const bool readFailed = reader.Failed;
  const bool writeFailed = writer.Failed;
  reader.Close();
  writer.Close();
  // The file objects have shown their message; a half-read file or a half-written
  // hand-over file must not reach the charts.
  if (readFailed || writeFailed || writer.Failed) return false;

  if (numberError) {
    ErrorMsg(Ansi("Export-Datei enthält unzulässigen numerischen\rEintrag in Spalte/Zeile  ") +
             ColumnLetters(errorField + 1) + " / " + std::to_string(errorLine));
    return false;
  }
  if (dateError) {
    ErrorMsg(Ansi("Export-Datei enthält unzulässige\rDatum-/Zeit-Angabe in Zeile ") + std::to_string(errorLine));
    return false;
  }
  if (sequenceError) {
    ErrorMsg(Ansi("Zeitfolgefehler in der\rExport-Datei in Zeile ") + std::to_string(errorLine));
    return false;
  }
  if (written == 0) {
    ErrorMsg(Ansi("Export-Datei enthält keine Daten zur Übernahme"));
    return false;
  }
  return true;
}

} // namespace quintrel
