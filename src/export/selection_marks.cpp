/*
 * Works out what a transfer run would do with each line of the export grid by running the run's
 * own LineSelector over the grid lines, with an observer that records each line's mark.
 * MarkSelection first fills the per-field roles and entry lists from the run parameters and the
 * transfer table, then selects every line in order. A line whose selection ends in an error is
 * marked refused with the run's message; the error is cleared and selection goes on. The
 * SelectionMarks accessors answer afterwards only from this stored state: MarkOf and the tips read
 * a line's marks, ColumnTip the roles, and Summary counts over all lines.
 */
#include "export/selection_marks.h"

#include <algorithm>

#include "core/cp1252.h"
#include "export/export_table.h"
#include "export/line_selector.h"

namespace quintrel {

namespace {

// Shared empty marks that Line returns for a line out of range, so callers always get a reference.
const LineMarks kNoMarks;

// Records what the selector tells of each line.
class MarkObserver : public LineObserver {
public:
  // Writes straight into lines_ by line number; MarkSelection sizes lines_ to lineCount + 1 before
  // selecting, so every lineNo from 1 to lineCount has a slot.
  MarkObserver(std::vector<LineMarks>& lines, const TransferTable& table) : lines_(lines), table_(table) {}
  // A later Taken call for the same line overwrites this mark.
  void LineRead(int lineNo, bool relevant) override {
    lines_[static_cast<std::size_t>(lineNo)].mark = relevant ? LineMark::NoEntry : LineMark::PassedOver;
  }
  void Taken(int lineNo, int entry) override {
    LineMarks& m = lines_[static_cast<std::size_t>(lineNo)];
    m.mark = LineMark::Taken;
    // entry is the 0-based index into the table; it is stored as entry + 1 to match the 1-based
    // numbers the tips show.
    m.taken.emplace_back(table_.entries[static_cast<std::size_t>(entry)].valueColumn, entry + 1);
  }

private:
  std::vector<LineMarks>& lines_;
  const TransferTable& table_;
};

std::string EntryList(const std::vector<int>& entries) {
  std::string text;
  // For {3, 7} this gives "3, 7": the separator goes only before numbers after the first.
  for (int k : entries) text.append(text.empty() ? "" : ", ").append(std::to_string(k));
  return text;
}

void AddLine(std::string& text, const std::string& line) {
  // Empty lines are skipped, so a tip with nothing to say stays empty.
  if (line.empty()) return;
  if (!text.empty()) text += '\n';
  text += line;
}

} // namespace

const LineMarks& SelectionMarks::Line(int lineNo) const {
  if (lineNo < 1 || static_cast<std::size_t>(lineNo) >= lines_.size()) return kNoMarks;
  return lines_[static_cast<std::size_t>(lineNo)];
}

unsigned SelectionMarks::Roles(int field) const {
  if (field < 0 || static_cast<std::size_t>(field) >= roles_.size()) return 0;
  return roles_[static_cast<std::size_t>(field)];
}

CellMark SelectionMarks::MarkOf(int field, int lineNo) const {
  const LineMarks& m = Line(lineNo);
  switch (m.mark) {
    case LineMark::None:
      return CellMark::None;
    case LineMark::PassedOver:
      return CellMark::PassedOver;
    case LineMark::NoEntry:
      return CellMark::NoEntry;
    case LineMark::Taken:
      // A taken line shows TakenValue only in the fields whose values it hands over; its other
      // cells show Taken.
      for (const auto& [f, entry] : m.taken)
        if (f == field) return CellMark::TakenValue;
      return CellMark::Taken;
    case LineMark::Refused:
      return std::find(m.refusedFields.begin(), m.refusedFields.end(), field) != m.refusedFields.end()
                 ? CellMark::RefusedCell
                 : CellMark::Refused;
  }
  // Reached only for a mark value outside the enum.
  return CellMark::None;
}

std::string SelectionMarks::LineTip(int lineNo) const {
  const LineMarks& m = Line(lineNo);
  switch (m.mark) {
    case LineMark::None:
      return {};
    case LineMark::PassedOver:
      return Ansi("Auswahlbegriff trifft nicht zu: die Zeile wird übergangen");
    case LineMark::NoEntry:
      return Ansi("Auswahlbegriff trifft zu, aber keine Bedingung der Übernahmeliste: kein Wert wird übernommen");
    case LineMark::Taken: {
      std::vector<int> entries;
      for (const auto& taken : m.taken) entries.push_back(taken.second);
      return Ansi("Wird übernommen, Eintrag ") + EntryList(entries);
    }
    case LineMark::Refused: {
      std::string message = m.message;
      // The run's message has "\r" between its lines; tips need "\n".
      std::replace(message.begin(), message.end(), '\r', '\n');
      // Only the first refused line is where a run would stop; later ones get the "also stops
      // here" wording.
      const bool first = !refused_.empty() && refused_.front() == lineNo;
      return Ansi(first ? "Die Übernahme bricht hier ab:" : "Die Übernahme bricht auch hier ab:") + "\n" + message;
    }
  }
  return {};
}

std::string SelectionMarks::CellTip(int field, int lineNo) const {
  const LineMarks& m = Line(lineNo);
  std::string tip = LineTip(lineNo);
  if (m.mark == LineMark::Taken) {
    for (const auto& [f, entry] : m.taken) {
      if (f != field) continue;
      std::string line = Ansi("Wert für Eintrag ") + std::to_string(entry);
      // entryCharts_ may be shorter than the entry numbers; an entry without a chart text gets no
      // ": chart" part.
      const std::string& chart = entryCharts_.size() >= static_cast<std::size_t>(entry)
                                     ? entryCharts_[static_cast<std::size_t>(entry) - 1]
                                     : std::string();
      if (!chart.empty()) line += ": " + chart;
      AddLine(tip, line);
    }
  }
  // sourceLine_ stays 0 unless a source line was set, and grid lines start at 1, so this never
  // matches without one.
  if (lineNo == sourceLine_ && field == sourceField_) AddLine(tip, Ansi("Feld mit dem Namen der Ursprungsdatei"));
  return tip;
}

std::string SelectionMarks::ColumnTip(int field) const {
  const unsigned roles = Roles(field);
  std::string tip;
  if (roles & crTerm) AddLine(tip, Ansi("Spalte des Auswahlbegriffs"));
  // Date and time in one column gives a single combined line instead of two.
  if ((roles & crDate) && (roles & crTime)) {
    AddLine(tip, Ansi("Datum und Uhrzeit"));
  } else {
    if (roles & crDate) AddLine(tip, Ansi("Datum"));
    if (roles & crTime) AddLine(tip, Ansi("Uhrzeit"));
  }
  if (roles & crRemark) AddLine(tip, Ansi("Bemerkung"));
  if (roles & crSource)
    AddLine(tip, Ansi("Ursprungsdatei (Zeile ") + std::to_string(sourceLine_) + ")");
  if (roles & crCondition)
    AddLine(tip, Ansi("Bedingung von Eintrag ") + EntryList(conditionEntries_[static_cast<std::size_t>(field)]));
  if (roles & crValue) {
    for (int k : valueEntries_[static_cast<std::size_t>(field)]) {
      std::string line = Ansi("Wert von Eintrag ") + std::to_string(k);
      const std::string& chart = entryCharts_.size() >= static_cast<std::size_t>(k)
                                     ? entryCharts_[static_cast<std::size_t>(k) - 1]
                                     : std::string();
      if (!chart.empty()) line += ": " + chart;
      AddLine(tip, line);
    }
  }
  return tip;
}

std::string SelectionMarks::Summary() const {
  int taken = 0, values = 0;
  // E.g. two taken lines with 3 and 1 values give "2 Zeilen mit 4 Werten"; the singular is used
  // only for exactly 1.
  for (const LineMarks& m : lines_) {
    if (m.mark != LineMark::Taken) continue;
    ++taken;
    values += static_cast<int>(m.taken.size());
  }
  std::string text = std::to_string(taken) + (taken == 1 ? " Zeile" : " Zeilen") + Ansi(" mit ") +
                     std::to_string(values) + (values == 1 ? " Wert" : " Werten");
  if (!refused_.empty())
    text += Ansi(" - die Übernahme bricht in Zeile ") + std::to_string(refused_.front()) + " ab";
  return text;
}

SelectionMarks MarkSelection(const RunParams& params, const TransferTable& table, const ExportTable& grid,
                             const std::vector<std::string>& entryCharts) {
  SelectionMarks marks;
  // Clamped to 0..kMaxTransferEntries, as the run does.
  const int entryCount = std::max(std::min(table.Count(), kMaxTransferEntries), 0);
  const std::size_t fields = static_cast<std::size_t>(kMaxExportColumn);
  marks.roles_.assign(fields, 0);
  marks.valueEntries_.resize(fields);
  marks.conditionEntries_.resize(fields);
  marks.entryCharts_ = entryCharts;
  auto role = [&](int field, unsigned r) {
    // Fields of -1 ("none") or beyond kMaxExportColumn add no role.
    if (field >= 0 && static_cast<std::size_t>(field) < fields) marks.roles_[static_cast<std::size_t>(field)] |= r;
  };
  role(params.termColumn, crTerm);
  role(params.dateColumn, crDate);
  role(params.timeColumn, crTime);
  role(params.remarkColumn, crRemark);
  // The source role needs both a line and a column.
  if (params.sourceLine > 0 && params.sourceColumn >= 0) {
    role(params.sourceColumn, crSource);
    marks.sourceLine_ = params.sourceLine;
    marks.sourceField_ = params.sourceColumn;
  }
  for (int k = 0; k < entryCount; ++k) {
    const TransferRow& entry = table.entries[static_cast<std::size_t>(k)];
    if (entry.valueColumn >= 0 && static_cast<std::size_t>(entry.valueColumn) < fields) {
      role(entry.valueColumn, crValue);
      marks.valueEntries_[static_cast<std::size_t>(entry.valueColumn)].push_back(k + 1);
    }
    if (entry.conditionColumn >= 0 && static_cast<std::size_t>(entry.conditionColumn) < fields) {
      role(entry.conditionColumn, crCondition);
      marks.conditionEntries_[static_cast<std::size_t>(entry.conditionColumn)].push_back(k + 1);
    }
  }

  // Limited both by the grid's lines and by its rows less the header row; lines_ gets one slot
  // more because lines_[0] is unused.
  const int lineCount = std::min(grid.LineCount(), grid.RowCount() - 1);
  marks.lines_.resize(static_cast<std::size_t>(std::max(lineCount, 0)) + 1);
  const EntryConditions conditions(table, entryCount);
  LineSelector selector(params, table, conditions, entryCount);
  MarkObserver observer(marks.lines_, table);
  selector.observer = &observer;
  for (int lineNo = 1; lineNo <= lineCount; ++lineNo) {
    selector.Select(grid.Line(lineNo), lineNo);
    // The hand-over lines are not wanted here.
    selector.handOver.clear();
    // A line without an error keeps the mark the observer gave it.
    if (!selector.AnyError()) continue;
    LineMarks& m = marks.lines_[static_cast<std::size_t>(lineNo)];
    m.mark = LineMark::Refused;
    // The refusal replaces whatever the observer recorded for this line.
    m.taken.clear();
    m.message = SelectionErrorText(selector);
    // A number error points at the field holding the number; any other error is about date, time
    // or time order, so the date column and a separate time column are marked.
    if (selector.numberError) {
      m.refusedFields.push_back(selector.errorField);
    } else {
      m.refusedFields.push_back(params.dateColumn);
      if (params.timeColumn >= 0 && params.timeColumn != params.dateColumn) m.refusedFields.push_back(params.timeColumn);
    }
    marks.refused_.push_back(lineNo);
    // Clearing the error lets the next line be judged as if this one had been put right, unlike a
    // run, which stops here.
    selector.ClearError();
  }
  return marks;
}

} // namespace quintrel
