// The marks of the export grid against a real selection of the demo's two exports
// with their filters: every line and value marked as taken is exactly what the run
// hands over, in the same order, and a line the run refuses carries its message.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/export_grid_marks.h"
#include "app/main_commands.h"
#include "core/cp1252.h"
#include "export/export_table.h"
#include "export/row_selection.h"
#include "filter/filter_def.h"
#include "support/fake_messages.h"
#include "support/scratch_dir.h"

namespace quintrel {
namespace {

using test::FakeMessages;
using test::ReadRaw;
using test::ScratchDir;
using test::WriteRaw;

std::string AnsiCrLf(const std::string& utf8) {
  std::string out;
  std::istringstream in(utf8);
  for (std::string line; std::getline(in, line);) out += Ansi(line) + "\r\n";
  return out;
}

std::string Replaced(std::string text, const std::string& what, const std::string& by) {
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + by.size()))
    text.replace(p, what.size(), by);
  return text;
}

std::vector<std::string> Fields(const std::string& line, char sep) {
  std::vector<std::string> out(1);
  for (char c : line) {
    if (c == sep)
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

// The demo's filter in the editor and its export in the grid, as the main window
// holds them after opening both.
struct DemoRun {
  ScratchDir dir;
  EditorModel form;
  ExportTable grid;
  std::string exportFile;

  DemoRun(const std::string& filterSource, const std::string& exportSource, bool exportIsAnsi,
          const std::string& change = {}, const std::string& changed = {}) {
    const std::string src = std::string(QUINTREL_DEMO_DIR) + "/src/";
    const std::string filterFile = dir.File("demo.xfl");
    WriteRaw(filterFile, AnsiCrLf(Replaced(ReadRaw(src + filterSource), "@DEMO@", dir.Dir())));
    std::string text = ReadRaw(src + exportSource);
    if (!change.empty()) text = Replaced(text, change, changed);
    exportFile = dir.File("export.csv");
    WriteRaw(exportFile, exportIsAnsi ? AnsiCrLf(text) : text);
    FilterDef filter;
    EXPECT_TRUE(ReadFilterLines(filterFile, filter.Lines));
    FilterToForm(filter, form);
    EXPECT_TRUE(ReadExportFile(grid, exportFile, EditorSeparator(form), form.dateFormat, form.dateColumn,
                               form.timeField));
  }

  SelectionMarks Marks() const { return GridMarksFor(form, grid, EditorSeparator(form), nullptr); }

  // The run's selection: the hand-over lines, or none when it refused the file.
  std::vector<std::string> HandOver(bool& ok) {
    TransferTable table;
    EditorRunParams ep;
    EXPECT_TRUE(PrepareRun(form, table, ep));
    const RunParams rp = MakeRunParams(form, ep, EditorSeparator(form), exportFile, dir.File("run.tfl"));
    std::string source, written;
    ok = SelectRows(rp, table, source, nullptr, &written);
    std::vector<std::string> lines;
    std::istringstream in(written);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }
};

// Entry number and value of each value the marks take, line by line, as the
// hand-over file lists them ("date-time^entry^value^remark").
std::vector<std::string> MarkedValues(const SelectionMarks& marks, const ExportTable& grid) {
  std::vector<std::string> out;
  for (int line = 1; line <= grid.LineCount(); ++line) {
    const LineMarks& m = marks.Line(line);
    if (m.mark != LineMark::Taken) continue;
    for (const auto& [field, entry] : m.taken) {
      EXPECT_EQ(marks.MarkOf(field, line), CellMark::TakenValue);
      out.push_back(std::to_string(entry) + "^" + grid.Cell(field + 1, line));
    }
  }
  return out;
}

std::vector<std::string> EntriesAndValues(const std::vector<std::string>& handOver) {
  std::vector<std::string> out;
  for (const std::string& line : handOver) {
    const std::vector<std::string> f = Fields(line, '^');
    EXPECT_GE(f.size(), 3u) << line;
    if (f.size() >= 3) out.push_back(f[1] + "^" + f[2]);
  }
  return out;
}

TEST(ExportGridMarks, DemoExportsMarkExactlyWhatTheRunHandsOver) {
  struct Case {
    const char* filter;
    const char* exportFile;
    bool ansi;
  };
  const Case cases[] = {
      {"wasser.xfl.txt", "labor_2024-03.csv.txt", true},
      {"geraet.xfl.txt", "geraet_2024-03-11.csv.txt", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exportFile);
    FakeMessages messages;
    DemoRun demo(c.filter, c.exportFile, c.ansi);
    bool ok = false;
    const std::vector<std::string> handOver = demo.HandOver(ok);
    ASSERT_TRUE(ok) << messages.LastText();
    const SelectionMarks marks = demo.Marks();
    ASSERT_FALSE(marks.Empty());
    EXPECT_TRUE(marks.RefusedLines().empty());
    EXPECT_GT(handOver.size(), 3u);
    EXPECT_EQ(MarkedValues(marks, demo.grid), EntriesAndValues(handOver));

    // Every line is judged: a line the term passes over is marked so.
    int passedOver = 0;
    for (int line = 1; line <= demo.grid.LineCount(); ++line) {
      const LineMark m = marks.Line(line).mark;
      EXPECT_NE(m, LineMark::None) << "line " << line;
      if (m == LineMark::PassedOver) ++passedOver;
    }
    EXPECT_GT(passedOver, 0);
    EXPECT_TRUE(messages.dialogs.empty()) << messages.LastText();
  }
}

TEST(ExportGridMarks, RefusedDemoLineCarriesTheRunsMessage) {
  struct Case {
    const char* filter;
    const char* exportFile;
    bool ansi;
    const char* change;
    const char* changed;
    int line;
  };
  const Case cases[] = {
      // A value that is no number, a date that cannot be read, a time out of order.
      {"wasser.xfl.txt", "labor_2024-03.csv.txt", true, "8;QS-KS;05.03.2024;08:05;24,5", "8;QS-KS;05.03.2024;08:05;2x,5",
       15},
      {"wasser.xfl.txt", "labor_2024-03.csv.txt", true, "15;QS-KS;06.03.2024", "15;QS-KS;36.03.2024", 22},
      {"geraet.xfl.txt", "geraet_2024-03-11.csv.txt", false, "2024-03-11T13:30:00Z", "2024-03-11T08:00:00Z", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.changed);
    FakeMessages messages;
    DemoRun demo(c.filter, c.exportFile, c.ansi, c.change, c.changed);
    bool ok = true;
    demo.HandOver(ok);
    ASSERT_FALSE(ok);
    ASSERT_EQ(messages.dialogs.size(), 1u);
    const std::string runMessage = messages.dialogs[0].text;

    const SelectionMarks marks = demo.Marks();
    ASSERT_FALSE(marks.RefusedLines().empty());
    EXPECT_EQ(marks.RefusedLines().front(), c.line);
    EXPECT_EQ(marks.Line(c.line).mark, LineMark::Refused);
    EXPECT_EQ(marks.Line(c.line).message, runMessage);
    ASSERT_FALSE(marks.Line(c.line).refusedFields.empty());
    EXPECT_EQ(marks.MarkOf(marks.Line(c.line).refusedFields[0], c.line), CellMark::RefusedCell);
    EXPECT_EQ(messages.dialogs.size(), 1u) << "the marks show no message of their own";
  }
}

TEST(ExportGridMarks, NoMarksWhenTheGridWasReadWithAnotherSeparator) {
  FakeMessages messages;
  DemoRun demo("wasser.xfl.txt", "labor_2024-03.csv.txt", true);
  EXPECT_FALSE(demo.Marks().Empty());
  EXPECT_TRUE(GridMarksFor(demo.form, demo.grid, ',', nullptr).Empty());
  EXPECT_TRUE(GridMarksFor(demo.form, ExportTable(), EditorSeparator(demo.form), nullptr).Empty());
}

TEST(ExportGridMarks, ColumnTipsNameTheEntriesAndTheirCharts) {
  FakeMessages messages;
  DemoRun demo("geraet.xfl.txt", "geraet_2024-03-11.csv.txt", false);
  const SelectionMarks marks =
      GridMarksFor(demo.form, demo.grid, EditorSeparator(demo.form), [](const std::string& file) {
        return file.find("nitrat") != std::string::npos ? std::string("Nitrat KS") : std::string();
      });
  // Term in B, date and time together in C, values in D (nitrate) and E (sulfate).
  EXPECT_EQ(marks.Roles(1), crTerm | crCondition);
  EXPECT_EQ(marks.Roles(2), crDate | crTime);
  EXPECT_EQ(marks.Roles(3), crValue);
  EXPECT_EQ(marks.Roles(0), 0u);
  EXPECT_EQ(Utf8(marks.ColumnTip(2)), "Datum und Uhrzeit");
  const std::string nitrate = Utf8(marks.ColumnTip(3));
  EXPECT_EQ(nitrate.rfind("Wert von Eintrag 1: Nitrat KS (", 0), 0u) << nitrate;
  EXPECT_NE(nitrate.find("nitrat.mwk)"), std::string::npos) << nitrate;
  // A chart without a title is named by its file.
  EXPECT_NE(Utf8(marks.ColumnTip(4)).find("Wert von Eintrag 2: "), std::string::npos);
}

} // namespace
} // namespace quintrel
