#include "export/export_table.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "core/cp1252.h"
#include "core/date_time.h"
#include "core/file_objects.h"
#include "core/messages.h"
#include "core/text_util.h"
#include "export/export_reader.h"

namespace quintrel {

namespace {

const std::string kEmptyCell;

constexpr std::size_t kFieldMax = 255;

} // namespace

// --- ExportTable -------------------------------------------------------------

ExportTable::ExportTable() : rows_(1) { SetupHeaders(); }

void ExportTable::SetRowCount(int rows) { rows_.resize(static_cast<std::size_t>(std::max(rows, 1))); }

const std::string& ExportTable::Cell(int col, int row) const {
  if (row < 0 || row >= RowCount() || col < 0) return kEmptyCell;
  const auto& cells = rows_[static_cast<std::size_t>(row)];
  if (static_cast<std::size_t>(col) >= cells.size()) return kEmptyCell;
  return cells[static_cast<std::size_t>(col)];
}

void ExportTable::SetCell(int col, int row, std::string text) {
  if (row < 0 || row >= RowCount() || col < 0 || col >= kColCount) return;
  auto& cells = rows_[static_cast<std::size_t>(row)];
  if (static_cast<std::size_t>(col) >= cells.size()) {
    if (text.empty()) return;
    cells.resize(static_cast<std::size_t>(col) + 1);
  }
  cells[static_cast<std::size_t>(col)] = std::move(text);
}

void ExportTable::ClearRows() {
  for (std::size_t r = 1; r < rows_.size(); ++r) rows_[r].clear();
  lines_.clear();
}

std::string_view ExportTable::Line(int row) const {
  if (row < 1 || row >= RowCount() || row > LineCount()) return {};
  return lines_[static_cast<std::size_t>(row) - 1];
}

void ExportTable::SetupHeaders() {
  for (int c = 1; c < kColCount; ++c) SetCell(c, 0, "        " + ColumnLetters(c));
}

// --- column designations -----------------------------------------------------

std::string ColumnLetters(int n) {
  const int k = std::clamp(n, 1, kMaxExportColumn) - 1;
  if (k < 26) return std::string(1, static_cast<char>('A' + k));
  std::string s;
  s += static_cast<char>('A' + k / 26 - 1);
  s += static_cast<char>('A' + k % 26);
  return s;
}

int ColumnNumber(std::string_view designation) {
  if (designation.size() != 2) designation = " A";
  const int f = static_cast<unsigned char>(designation[0]);
  const int s = static_cast<unsigned char>(designation[1]);
  int n = s - 'A';
  if (f != ' ') n += (f - 'A' + 1) * 26;
  return ClampInt(n + 1, 1, kMaxExportColumn);
}

// --- fields ------------------------------------------------------------------

namespace {

// The unquoted field from p up to q (its separator or the line's end), as
// TrimmedView of its first kFieldMax characters, cut.
std::string_view TrimmedPlain(const char* d, std::size_t p, std::size_t q) {
  std::size_t b = p, e = std::min(q, p + kFieldMax);
  while (b < e && d[b] == ' ') ++b;
  while (e > b && d[e - 1] == ' ') --e;
  return std::string_view(d + b, std::min(e - b, kShortMax));
}

// The unquoted field that starts at p, trimmed and cut; p moves behind its
// separator (beyond the end when the line is done).
std::string_view PlainField(std::string_view line, std::size_t& p, char separator) {
  const std::size_t q = FindChar(line, separator, p);
  const std::size_t start = p;
  p = q + 1;
  return TrimmedPlain(line.data(), start, q);
}

} // namespace

void SplitFields(std::string_view line, std::vector<std::string>& fields, char separator) {
  // The strings of the previous line are reused: a line is split for every line
  // of an export file.
  std::size_t count = 0;
  auto put = [&](std::string_view text) {
    if (count < fields.size()) {
      fields[count].assign(text);
    } else {
      fields.emplace_back(text);
    }
    ++count;
  };
  const std::size_t n = line.size();
  std::size_t p = 0;  // start of the current field
  std::string field;
  while (p < n) {
    if (line[p] != '"') {
      put(PlainField(line, p, separator));
      continue;
    }
    field.clear();
    auto append = [&field](char c) {
      if (field.size() < kFieldMax) field += c;
    };
    std::size_t q = p + 1;
    while (q < n) {
      if (line[q] != '"') {
        append(line[q]);
        ++q;
      } else if (q + 1 < n && line[q + 1] == '"') {
        append('"');
        q += 2;
      } else {
        ++q;  // closing quote
        break;
      }
    }
    while (q < n && line[q] != separator) append(line[q++]);
    put(TrimmedView(field).substr(0, kShortMax));
    p = q + 1;  // behind the separator; beyond the end when the line is done
  }
  fields.resize(count);
}

std::string FieldAt(const std::vector<std::string>& fields, int index, int last) {
  std::string out;
  FieldInto(out, fields, index, last);
  return out;
}

bool SplitPlainFields(std::string_view line, std::vector<std::string_view>& fields, char separator) {
  fields.clear();
  const std::size_t n = line.size();
  if (n >= 16 && n <= 64) {
    // The separators of a short line as one mask: each field's end is its next bit.
    const char* d = line.data();
    const std::uint64_t mask = CharMask(line, separator);
    for (std::size_t p = 0; p < n;) {
      if (d[p] == '"') {
        fields.clear();
        return false;
      }
      const std::size_t q = NextMarked(mask, p, n);
      fields.push_back(TrimmedPlain(d, p, q));
      p = q + 1;
    }
    return true;
  }
  std::size_t p = 0;
  while (p < line.size()) {
    // Only a quote that opens a field makes it more than its characters.
    if (line[p] == '"') {
      fields.clear();
      return false;
    }
    fields.push_back(PlainField(line, p, separator));
  }
  return true;
}

namespace {

// The caret separates fields of the hand-over file and of chart lines; it becomes
// a blank, control and print-markup characters "." (CleanChar).
constexpr std::array<char, 256> MakeFieldCleanTable() {
  std::array<char, 256> t = detail::kCleanTable;
  t[static_cast<unsigned char>('^')] = ' ';
  return t;
}
constexpr std::array<char, 256> kFieldClean = MakeFieldCleanTable();

char Mapped(char c) { return kFieldClean[static_cast<unsigned char>(c)]; }

// The part of field index that stays once it is mapped and the blanks at both ends
// go (its characters still unmapped); empty when there is no such field.
template <class Field>
std::string_view TrimmedField(const std::vector<Field>& fields, int index, int last) {
  if (index < 0 || index > last || static_cast<std::size_t>(index) >= fields.size()) return {};
  const std::string_view f = fields[static_cast<std::size_t>(index)];
  std::size_t b = 0, e = std::min({f.size(), kFieldMax, kShortMax});
  while (b < e && Mapped(f[b]) == ' ') ++b;
  while (e > b && Mapped(f[e - 1]) == ' ') --e;
  return f.substr(b, e - b);
}

// The cleaned characters of a trimmed field into out.
void AssignMapped(std::string& out, std::string_view trimmed) {
  out.assign(trimmed);
  for (char& c : out) c = Mapped(c);
}

} // namespace

void FieldInto(std::string& out, const std::vector<std::string>& fields, int index, int last) {
  AssignMapped(out, TrimmedField(fields, index, last));
}

void FieldInto(std::string& out, const std::vector<std::string_view>& fields, int index, int last) {
  AssignMapped(out, TrimmedField(fields, index, last));
}

std::string_view CleanField(const std::vector<std::string_view>& fields, int index, int last, std::string& scratch) {
  const std::string_view f = TrimmedField(fields, index, last);
  for (char c : f)
    if (Mapped(c) != c) {
      AssignMapped(scratch, f);
      return scratch;
    }
  return f;
}

bool CleaningChangesLine(std::string_view line, char separator) { return MapChanges(line, kFieldClean, separator); }

void ConvertDayNumbers(std::vector<std::string>& fields, int last, int dateFormat,
                       int dateColumn, int timeColumn) {
  if (dateFormat != dfDayNumber) return;
  auto exists = [&](int i) { return i >= 0 && i <= last && static_cast<std::size_t>(i) < fields.size(); };
  auto number = [&](int i, double& value) {
    const ParsedNumber p = ParseNumber(FieldAt(fields, i, last));
    value = p.value;
    return p.status >= 0;
  };
  auto dateText = [](double v) { return DayNumberToDate(std::trunc(v)).text; };

  double v = 0;
  if (timeColumn == dateColumn) {
    if (exists(dateColumn) && number(dateColumn, v))
      fields[static_cast<std::size_t>(dateColumn)] = dateText(v) + " " + TimeOfDayText(v);
    return;
  }
  if (exists(dateColumn) && number(dateColumn, v)) fields[static_cast<std::size_t>(dateColumn)] = dateText(v);
  if (exists(timeColumn) && number(timeColumn, v)) fields[static_cast<std::size_t>(timeColumn)] = TimeOfDayText(v);
}

// --- reading into the grid ---------------------------------------------------

namespace {

enum class GridRead { Empty, Failed, TooFewColumns, Read };

// The lines of the reader into the grid; the messages are the caller's, after it
// has let go of the file.
GridRead FillGrid(ExportTable& grid, TExportRFile& reader, char separator, int dateFormat, int dateColumn,
                  int timeColumn) {
  grid.ClearRows();
  grid.SetRowCount(ExportTable::kMaxRows);
  // An open failure has been told already.
  if (reader.AtEof) return reader.Failed ? GridRead::Failed : GridRead::Empty;

  int r = 1;
  int widest = 1;
  std::vector<std::string> fields;
  do {
    const std::string_view line = reader.ReadLongLnView();
    grid.AddLine(line);
    SplitFields(line, fields, separator);
    const int last = std::min(static_cast<int>(fields.size()) - 1, grid.ColCount() - 2);
    ConvertDayNumbers(fields, last, dateFormat, dateColumn, timeColumn);
    for (int i = 0; i <= last; ++i) grid.SetCell(i + 1, r, CleanText(fields[static_cast<std::size_t>(i)]));
    ++r;
    widest = std::max(widest, last + 1);
    if (r == ExportTable::kMarkerRow) {
      for (int c = 1; c <= widest; ++c) grid.SetCell(c, r, "............");
      r = ExportTable::kMaxRows;
      break;
    }
  } while (!reader.AtEof);

  grid.SetRowCount(r);
  for (int row = 1; row < r; ++row) grid.SetCell(0, row, PadText(std::to_string(row) + ".", 4, kTrimEnd));
  if (widest < 2) return GridRead::TooFewColumns;
  // A read error has been reported by the reader.
  return reader.Failed ? GridRead::Failed : GridRead::Read;
}

bool TellGridRead(GridRead read) {
  if (read == GridRead::Empty) ErrorMsg(Ansi("Datei ist leer!"));
  if (read == GridRead::TooFewColumns)
    ErrorMsg(Ansi("Datei enthält zu wenig Spalten!\rÜberprüfen Sie, ob Sie das richtige\r"
                  "Trennzeichen angegeben haben"));
  return read == GridRead::Read;
}

} // namespace

bool ReadExportFile(ExportTable& grid, const std::string& fileName, char separator,
                    int dateFormat, int dateColumn, int timeColumn) {
  TExportRFile reader;
  reader.Open(fileName, kShareShared);
  const GridRead read = FillGrid(grid, reader, separator, dateFormat, dateColumn, timeColumn);
  reader.Close();
  return TellGridRead(read);
}

bool ReadExportGrid(ExportTable& grid, TExportRFile& reader, char separator, int dateFormat, int dateColumn,
                    int timeColumn) {
  return TellGridRead(FillGrid(grid, reader, separator, dateFormat, dateColumn, timeColumn));
}

} // namespace quintrel
