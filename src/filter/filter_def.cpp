#include "filter/filter_def.h"

#include <algorithm>

#include "core/cp1252.h"
#include "core/file_objects.h"
#include "core/locks.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/text_util.h"
#include "dialogs/file_chooser.h"

namespace quintrel {

namespace {

// Length of the current parameter line; characters past it are kept when an old line is converted.
constexpr std::size_t kParamLength = 24;
constexpr int kFirstEntryLine = 3;  // 0-based index of the first entry line
constexpr int kLastEntryLine = kFirstEntryLine + kMaxEntries - 1;

const char* const kFilterFilter = "Filterdateien (*.xfl)|*.xfl";

// Str(n, w): n right-aligned with blanks in width w.
std::string Str(int n, int width) {
  std::string s = std::to_string(n);
  // Str(5, 3) gives "  5"; longer numbers are not cut.
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
  return s;
}

// A number field of the parameter line (1-based position). Blanks read as 0, and so
// does anything that is not a whole number, so a damaged line still loads.
int ParamField(const std::string& line, std::size_t pos, std::size_t width) {
  // pos is 1-based. Callers pad the line with blanks, so every position they ask for exists.
  const std::string field = TrimText(line.substr(pos - 1, width), kTrimBoth);
  if (field.empty()) return 0;
  std::size_t i = 0;
  bool negative = false;
  if (field[0] == '+' || field[0] == '-') {
    negative = field[0] == '-';
    i = 1;
  }
  // A sign with no digits after it reads as 0.
  if (i == field.size()) return 0;
  int value = 0;
  for (; i < field.size(); ++i) {
    if (field[i] < '0' || field[i] > '9') return 0;
    value = value * 10 + (field[i] - '0');  // at most three digits: no overflow
  }
  return negative ? -value : value;
}

void EnsureHeadLines(std::vector<std::string>& lines) {
  while (lines.size() < static_cast<std::size_t>(kFirstEntryLine)) lines.emplace_back();
}

// Replaces Lines[i] when it differs, appending missing lines.
void StoreLine(FilterDef& filter, std::size_t i, const std::string& line) {
  // Growing fills any skipped lines with empty text, and the filter counts as modified.
  if (i >= filter.Lines.size()) {
    filter.Lines.resize(i + 1);
    filter.Lines[i] = line;
    filter.Modified = true;
  } else if (filter.Lines[i] != line) {
    filter.Lines[i] = line;
    filter.Modified = true;
  }
}

std::string DirWithSep(const std::string& fileName) {
  std::string dir = ExtractDir(fileName);
  // The directory always ends in the path separator.
  if (dir.empty() || dir.back() != kPathSep) dir += kPathSep;
  return dir;
}

const std::string& DiscardQuestion() {
  static const std::string text = Ansi("Filterdaten sind geändert worden!\rÄnderungen verwerfen?");
  return text;
}

} // namespace

std::string CollapseStars(const std::string& text) {
  std::string s = text;
  while (s.size() >= 2 && s[s.size() - 1] == '*' && s[s.size() - 2] == '*') s.pop_back();
  return s;
}

void StarAloneError() {
  ErrorMsg(Ansi("Nur * allein ist kein zulässiger Filter\rfür Auswahlbegriff oder Bedingungstext!"));
}

std::string EncodeEntryLine(const TransferEntry& entry) {
  // The value column keeps its two characters untrimmed: " D" with condition " C:WASSER*  " gives
  // " D C:WASSER*^" followed by the chart.
  return entry.valueColumn + TrimText(entry.condition, kTrimEnd) + "^" + TrimText(entry.chartFile, kTrimBoth);
}

TransferEntry DecodeEntryLine(const std::string& line) {
  TransferEntry e;
  // Lines shorter than two characters are padded to the two-character designation.
  e.valueColumn = PadText(line.substr(0, 2), 2, kTrimEnd);
  const std::string rest = line.size() > 2 ? line.substr(2) : std::string();
  const std::size_t caret = rest.find('^');
  if (caret == std::string::npos) {
    // The condition keeps its blanks here; only encoding trims them.
    e.condition = rest;
  } else {
    e.condition = rest.substr(0, caret);
    e.chartFile = TrimText(rest.substr(caret + 1), kTrimBoth);
  }
  return e;
}

std::string ConvertParamLine(const std::string& line) {
  // The first 19 characters (the flag, the separator and positions 3-19) are kept as they are.
  std::string head = line.substr(0, std::min<std::size_t>(line.size(), 19));
  const std::string flag = line.size() > 19 ? TrimText(line.substr(19, 5), kTrimEnd) : std::string();
  std::string converted;
  if (flag.empty() || flag == "0")
    converted = "00000";
  else if (flag == "1")
    converted = "  1 1";
  else
    return line;
  head.resize(19, ' ');
  return head + converted + (line.size() > kParamLength ? line.substr(kParamLength) : std::string());
}

void NewFilter(FilterDef& filter, EditorModel& form) {
  filter.FileName.clear();
  form.EdSPC = ",";
  filter.Lines = {std::string(), kNewParamLine, std::string()};
  FilterToForm(filter, form);
}

void FilterToForm(FilterDef& filter, EditorModel& form) {
  form.captionFile = filter.FileName;
  // A file of fewer than three lines reads the missing ones as empty.
  EnsureHeadLines(filter.Lines);

  form.EFiBez = TrimText(filter.Lines[0], kTrimBoth);
  form.ESBG = TrimText(filter.Lines[2], kTrimBoth);

  filter.Lines[1] = ConvertParamLine(filter.Lines[1]);
  // The 40 blanks make p[1] and every field up to position 24 exist, even for an empty line, which
  // then gives a blank separator.
  const std::string p = filter.Lines[1] + std::string(40, ' ');
  form.separator = p[1];
  form.EdSPC = std::string(1, p[1]);

  // Entry fields reset to value column "D" and no condition.
  form.CBxWert.Select(3);
  form.CBxBed.Select(0);
  form.EBed.clear();

  // Fields are list indexes: positions 3-5 selection column, 6-8 date, 9-11 time, 12-14 remark, 15
  // date format, 16-17 values per day, 18-19 start number, 20-22 source column, 23-24 source line.
  // The new line "0,  0  1  3  00 0 000000" selects A, B, "C" (after "keine"), "keine" and the
  // entry 0 of each of the others.
  form.CBxSBG.Select(ParamField(p, 3, 3));
  form.CBxDatum.Select(ParamField(p, 6, 3));
  form.CBxZeit.Select(ParamField(p, 9, 3));
  form.CBxBem.Select(ParamField(p, 12, 3));
  form.CBxDFormat.Select(ParamField(p, 15, 1));
  form.CBxnpd.Select(ParamField(p, 16, 2));
  form.CBxabNr.Select(ParamField(p, 18, 2));
  form.CBxOFS.Select(ParamField(p, 20, 3));
  // The source line is read only when there is a source column, and a zero in either clears both,
  // in the same way FormToFilter writes "00000".
  form.CBxOFZ.Select(form.CBxOFS.index > 0 ? ParamField(p, 23, 2) : 0);
  if (form.CBxOFZ.index <= 0) form.CBxOFS.Select(0);

  form.dateFormat = std::max(form.CBxDFormat.index, 0);
  form.dateColumn = std::max(form.CBxDatum.index, 0);
  form.timeColumn = std::max(form.CBxZeit.index, 0);
  // Time entry 3 gives field 2; "keine" gives -1.
  form.timeField = form.timeColumn - 1;

  form.ClearTransferList();
  // Lines past 52 are ignored.
  const int last = std::min(static_cast<int>(filter.Lines.size()) - 1, kLastEntryLine);
  for (int i = kFirstEntryLine; i <= last; ++i) {
    const TransferEntry e = DecodeEntryLine(filter.Lines[static_cast<std::size_t>(i)]);
    const int row = i - kFirstEntryLine + 1;
    form.FSG.SetCell(fsgValue, row, e.valueColumn);
    form.FSG.SetCell(fsgCondition, row, e.condition);
    form.FSG.SetCell(fsgChart, row, e.chartFile);
  }
  // Scrolls the list back to its first entry.
  form.FSG.topRow = form.FSG.fixedRows;
  filter.Modified = false;
}

void FormToFilter(FilterDef& filter, EditorModel& form) {
  StoreLine(filter, 0, TrimText(form.EFiBez, kTrimBoth));

  const std::string sepField = TrimText(form.EdSPC, kTrimBoth);
  // A blank separator field is stored as a blank at position 2.
  const char sep = sepField.empty() ? ' ' : sepField[0];
  const int ofs = std::max(form.CBxOFS.index, 0);
  const int ofz = std::max(form.CBxOFZ.index, 0);
  std::string param = "0";
  param += sep;
  param += Str(std::max(form.CBxSBG.index, 0), 3);
  param += Str(std::max(form.CBxDatum.index, 0), 3);
  param += Str(std::max(form.CBxZeit.index, 0), 3);
  param += Str(std::max(form.CBxBem.index, 0), 3);
  // Clamped to one digit so it fits position 15.
  param += std::to_string(std::clamp(form.CBxDFormat.index, 0, 9));
  param += Str(std::max(form.CBxnpd.index, 0), 2);
  param += Str(std::max(form.CBxabNr.index, 0), 2);
  param += (ofs == 0 || ofz == 0) ? std::string("00000") : Str(ofs, 3) + Str(ofz, 2);
  StoreLine(filter, 1, param);

  StoreLine(filter, 2, UpperText(TrimText(form.ESBG, kTrimBoth)));

  std::size_t next = kFirstEntryLine;
  // Stops at the first blank value cell; rows after a gap are not written.
  for (int row = 1; row <= kMaxEntries && row < form.FSG.rowCount; ++row) {
    if (TrimText(form.ValueCell(row), kTrimBoth).empty()) break;
    TransferEntry e{form.ValueCell(row), form.ConditionCell(row), form.ChartCell(row)};
    StoreLine(filter, next++, EncodeEntryLine(e));
  }
  // Drops entry lines left over from a longer list; that also counts as a change.
  if (filter.Lines.size() > next) {
    filter.Lines.resize(next);
    filter.Modified = true;
  }
}

std::string FindDuplicateChart(EditorModel& form) {
  const StringGrid& g = form.FSG;
  // Both loops stop at the first blank value cell, so only contiguous entries are compared; pairs
  // are found by i first, then by j.
  for (int i = g.fixedRows; i < g.rowCount - 1; ++i) {
    if (TrimText(g.Cell(fsgValue, i), kTrimBoth).empty()) return {};
    const std::string chart = TrimText(g.Cell(fsgChart, i), kTrimBoth);
    for (int j = i + 1; j < g.rowCount; ++j) {
      if (TrimText(g.Cell(fsgValue, j), kTrimBoth).empty()) break;
      if (TrimText(g.Cell(fsgChart, j), kTrimBoth) != chart) continue;
      // Labels come from column 0: rows 3 and 7 give "3./7. : chart".
      const std::string ni = TrimText(g.Cell(fsgNumber, i), kTrimBoth).substr(0, 20);
      const std::string nj = TrimText(g.Cell(fsgNumber, j), kTrimBoth).substr(0, 20);
      form.FSG.row = j;
      // Scrolls so row j shows with up to five rows above it, never above row 1.
      form.FSG.topRow = std::max(1, j - 5);
      return ShortText(ni + "/" + nj + " : " + chart);
    }
  }
  return {};
}

bool CheckFilterForRun(EditorModel& form) {
  std::string term = TrimText(form.ESBG, kTrimBoth);
  // An empty term needs the user's yes; the empty text then passes the checks below.
  if (term.empty() && Confirm(Ansi("Auswahlbegriff ist leer. Richtig?")) != mrYes) return false;
  if (!term.empty() && term.back() == '*') {
    const std::string shortened = CollapseStars(term);
    if (shortened != term) form.ESBG = shortened;
    term = shortened;
  }
  // Checked after collapsing, so "**" is refused too.
  if (term == "*") {
    StarAloneError();
    return false;
  }
  // Only row 1 is checked because entries are contiguous from row 1.
  if (TrimText(form.ValueCell(1), kTrimBoth).empty()) {
    ErrorMsg(Ansi("Übertragungsliste ist leer"));
    return false;
  }
  const std::string dup = FindDuplicateChart(form);
  if (!dup.empty()) {
    ErrorMsg(dup + "\r" + "Doppelter Eintrag");
    return false;
  }
  return true;
}

bool ReadFilterLines(const std::string& fileName, std::vector<std::string>& lines) {
  TGFile f;
  f.Name = fileName;
  f.Mode = kShareShared;  // read access
  f.OpenFile();
  // A file that reports no open counts as a failure, the same as Failed.
  if (f.Failed || f.Opened == 0) return false;
  std::string data = f.ReadToEnd();
  if (f.Failed) return false;
  f.Close();
  if (f.Failed) return false;
  // Drops a single trailing Ctrl-Z end-of-file mark.
  if (!data.empty() && data.back() == kCtrlZ) data.pop_back();

  lines.clear();
  std::string line;
  for (std::size_t i = 0; i < data.size(); ++i) {
    const char c = data[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      // CR LF ends one line: "a\r\n\r\nb" gives "a", "", "b".
      if (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  // A last line without a line end is kept; nothing is added when the data ends in a line end.
  if (!line.empty()) lines.push_back(line);
  return true;
}

bool WriteFilterLines(const std::string& fileName, const std::vector<std::string>& lines) {
  return ReplaceFileWhole(fileName, lines, kShareShared, true);
}

bool ConfirmDiscardChanges(FilterDef& filter, EditorModel& form) {
  // Writes the editor into Lines first so Modified reflects unsaved edits; Lines keep them even
  // when the user then declines.
  FormToFilter(filter, form);
  return !filter.Modified || Confirm(DiscardQuestion()) == mrYes;
}

void ReleaseFilterLock(const FilterDef& filter) {
  if (!filter.FileName.empty()) ReleaseLock(filter.FileName);
}

bool NewFilterCommand(FilterDef& filter, EditorModel& form) {
  if (form.EntryEditing) {
    Beep();
    return false;
  }
  if (!ConfirmDiscardChanges(filter, form)) return false;
  // The old lock is released only after the user agreed to drop the changes.
  ReleaseFilterLock(filter);
  NewFilter(filter, form);
  return true;
}

bool OpenFilter(FilterDef& filter, EditorModel& form, FilterContext& ctx) {
  if (form.EntryEditing) {
    Beep();
    return false;
  }
  if (!ConfirmDiscardChanges(filter, form)) return false;

  std::string chosen;
  if (!FileDialog(Ansi("Filterdatei auswählen"), ctx.filterDir, "*.xfl", kFilterFilter, "REC", 0, chosen))
    return false;
  const std::string name = PathCase(chosen);
  const bool sameFile = !filter.FileName.empty() && SamePath(name, filter.FileName);
  if (!sameFile && IsLocked(name)) {
    ErrorMsg(LockMessage(name));
    return false;
  }
  // Take the new lock before giving up the old one, so that a filter that cannot be
  // taken over leaves the current one open and locked.
  if (!SetLock(name)) {
    ErrorMsg(LockMessage(name));
    return false;
  }
  std::vector<std::string> lines;
  if (!ReadFilterLines(name, lines)) {
    // On a read error only a lock taken by this call is released; a reopened same file keeps its
    // lock.
    if (!sameFile) ReleaseLock(name);
    return false;
  }
  if (!sameFile) ReleaseFilterLock(filter);
  filter.FileName = name;
  filter.Lines = std::move(lines);
  // FilterToForm also clears Modified.
  FilterToForm(filter, form);
  ctx.filterDir = DirWithSep(filter.FileName);
  return true;
}

bool SaveFilter(FilterDef& filter, EditorModel& form, FilterContext& ctx) {
  if (form.EntryEditing) {
    Beep();
    return false;
  }
  if (filter.FileName.empty()) return SaveFilterAs(filter, form, ctx);
  FormToFilter(filter, form);
  // An unchanged filter is neither checked nor written and counts as saved.
  if (!filter.Modified) return true;
  if (!CheckFilterForRun(form)) return false;
  // The check may have shortened the selection term; store what the editor shows.
  FormToFilter(filter, form);
  if (!WriteFilterLines(filter.FileName, filter.Lines)) return false;
  // Modified is cleared only after a successful write.
  filter.Modified = false;
  return true;
}

bool SaveFilterAs(FilterDef& filter, EditorModel& form, FilterContext& ctx) {
  if (form.EntryEditing) {
    Beep();
    return false;
  }
  // Checked before the dialog; Lines are rebuilt only once the new name is locked.
  if (!CheckFilterForRun(form)) return false;

  std::string chosen;
  if (!FileDialog(Ansi("Speichern als"), ctx.filterDir, "*.xfl", kFilterFilter, "AC", 0, chosen)) return false;
  const std::string name = PathCase(chosen);
  if (IsLocked(name) || !SetLock(name)) {
    ErrorMsg(LockMessage(name));
    return false;
  }
  FormToFilter(filter, form);
  if (!WriteFilterLines(name, filter.Lines)) {
    // The current filter stays open and locked.
    ReleaseLock(name);
    return false;
  }
  // The old file's lock is released only after the new file has been written.
  ReleaseFilterLock(filter);
  filter.FileName = name;
  form.captionFile = name;
  filter.Modified = false;
  ctx.filterDir = DirWithSep(name);
  return true;
}

} // namespace quintrel
