#pragma once
// Builds real encoded control chart files for tests from plain lines, and reads
// them back. Every line of the file n (0-based, title and headers included) is
// encoded with key n, lines end in CR LF, as the chart product writes them.
#include <string>
#include <utility>
#include <vector>

#include "support/scratch_dir.h"  // ReadRaw: raw bytes of a file, "" when unreadable

namespace quintrel::test {

struct ChartLayout {
  std::string title = "Testkarte";  // empty: the file starts with a header
  // [HEAD] lines 0..4 are filler; line 5 holds the chart type digit.
  std::string chartType = "1";
  bool withParams = true;
  // [PARAMS] lines 0..4: preliminary period done, automatic limits, period
  // length, percentage, subgroup size.
  std::vector<std::string> params = {"1", "1", "15", "10", "2"};
  std::vector<std::string> limits;  // [LIMITS] lines as they stand in the file
  std::vector<std::string> data;    // [DATA] lines
  // Further sections carried through the transfer unchanged.
  std::vector<std::pair<std::string, std::vector<std::string>>> extra = {
      {"[NOTIZEN]", {"Messstelle 4", "[kein Kopf"}}};
};

// The plain (decoded) lines of the chart file in file order. Sections without
// lines are left out, as a section file writes them.
std::vector<std::string> ChartPlainLines(const ChartLayout& layout);

// Writes plain lines encoded; throws std::runtime_error when the file cannot be written.
void WriteEncodedLines(const std::string& path, const std::vector<std::string>& plainLines);
void WriteChart(const std::string& path, const ChartLayout& layout);
// Decoded lines of an encoded file (LF or CR LF ends).
std::vector<std::string> ReadEncodedLines(const std::string& path);
// Lines of one section of decoded file lines (header compared exactly); empty when absent.
std::vector<std::string> SectionLines(const std::vector<std::string>& plainLines,
                                      const std::string& header);

// A data line as the transfer writes it: value^date^origin^remark.
std::string DataLine(const std::string& value, const std::string& dateTime,
                     const std::string& origin = "Meier / alt.csv",
                     const std::string& remark = "");
// n data lines, one a day from 01.01.24 at 08:00 on, values "1.0", "2.0", ...
// (value = index + 1 unless a value list is given, which is cycled).
std::vector<std::string> DailyData(int n, const std::vector<std::string>& values = {});
// The canonical date "DD.MM.YY" of day index i counted from 01.01.24.
std::string DayText(int index);

} // namespace quintrel::test
