/*
 * Builds the encoded chart files that the tests read and write, and reads them back.
 * ChartPlainLines turns a ChartLayout into plain lines in file order. WriteEncodedLines encodes
 * each line with CodeLine under its 0-based line number, and ReadEncodedLines undoes this with the
 * same numbering. SectionLines then picks one section out of the decoded lines. DayText, DailyData
 * and DataLine make the dated data lines that a layout's [DATA] section holds.
 */
#include "support/chart_fixture.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "core/line_codec.h"

namespace quintrel::test {

std::vector<std::string> ChartPlainLines(const ChartLayout& layout) {
  std::vector<std::string> out;
  if (!layout.title.empty()) out.push_back(layout.title);
  // An empty section writes neither its header nor its lines, so a layout with no limits has no
  // [LIMITS] header at all.
  auto section = [&out](const std::string& header, const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    out.push_back(header);
    out.insert(out.end(), lines.begin(), lines.end());
  };
  section("[HEAD]", {"ORV", "Testlabor", "Blei", "mg/l", "ICP", layout.chartType, "Ende Kopf"});
  if (layout.withParams) section("[PARAMS]", layout.params);
  section("[LIMITS]", layout.limits);
  section("[DATA]", layout.data);
  for (const auto& [header, lines] : layout.extra) section(header, lines);
  return out;
}

void WriteEncodedLines(const std::string& path, const std::vector<std::string>& plainLines) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) throw std::runtime_error("cannot write " + path);
  // The number counts every line written, the title and headers included, so the key of a line is
  // its position in the file.
  int16_t n = 0;
  for (const auto& line : plainLines) {
    f << CodeLine(line, n++) << "\r\n";
  }
  // A second check catches failures during the writes, not just at opening.
  if (!f) throw std::runtime_error("cannot write " + path);
}

void WriteChart(const std::string& path, const ChartLayout& layout) {
  WriteEncodedLines(path, ChartPlainLines(layout));
}

std::vector<std::string> ReadEncodedLines(const std::string& path) {
  std::string raw = ReadRaw(path);
  std::vector<std::string> out;
  std::size_t pos = 0;
  int16_t n = 0;
  // Each decoded line gets the next number, as on writing; a file ending in a line break adds no
  // empty last line, since the loop stops when pos reaches the end.
  while (pos < raw.size()) {
    std::size_t lf = raw.find('\n', pos);
    std::string line = raw.substr(pos, lf == std::string::npos ? std::string::npos : lf - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(CodeLine(line, n++));
    if (lf == std::string::npos) break;
    pos = lf + 1;
  }
  return out;
}

std::vector<std::string> SectionLines(const std::vector<std::string>& plainLines,
                                      const std::string& header) {
  std::vector<std::string> out;
  bool inside = false;
  for (const auto& line : plainLines) {
    // A header is a bracketed line without spaces: "[kein Kopf" from the default [NOTIZEN] lines
    // has no closing bracket and counts as text.
    bool isHeader = line.size() >= 2 && line.front() == '[' && line.back() == ']' &&
                    line.find(' ') == std::string::npos;
    if (isHeader) {
      // Collection stops at the next header after the wanted one, so only the first section with
      // that header is returned.
      if (inside) break;
      inside = line == header;
      continue;
    }
    if (inside) out.push_back(line);
  }
  return out;
}

std::string DataLine(const std::string& value, const std::string& dateTime,
                     const std::string& origin, const std::string& remark) {
  return value + "^" + dateTime + "^" + origin + "^" + remark;
}

std::string DayText(int index) {
  // Walks the calendar from 01.01.2024 on; enough for a few thousand days.
  static const int kLen[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int d = 1, m = 1, y = 2024;
  // Steps one day at a time; every year divisible by four is a leap year. Index 31 gives 01.02.24,
  // and index 59 gives 29.02.24.
  for (int i = 0; i < index; ++i) {
    int len = kLen[m - 1] + ((m == 2 && y % 4 == 0) ? 1 : 0);
    if (++d > len) {
      d = 1;
      if (++m > 12) {
        m = 1;
        ++y;
      }
    }
  }
  auto two = [](int v) { return std::string(1, char('0' + v / 10 % 10)) + char('0' + v % 10); };
  return two(d) + "." + two(m) + "." + two(y % 100);
}

std::vector<std::string> DailyData(int n, const std::vector<std::string>& values) {
  std::vector<std::string> out;
  out.reserve(n);
  for (int i = 0; i < n; ++i) {
    // Values given are cycled: with {"a","b"} and n = 3 the values are a, b, a; with none they are
    // "1.0", "2.0", "3.0".
    std::string v = values.empty() ? std::to_string(i + 1) + ".0" : values[i % values.size()];
    out.push_back(DataLine(v, DayText(i) + "  08:00"));
  }
  return out;
}

} // namespace quintrel::test
