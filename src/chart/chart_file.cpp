/*
 * Reads the parts of a chart that the transfer needs: the decoded title from a file's first line,
 * the settings from the parameter and head sections, and the trimmed caret-separated fields of a
 * line. ReadChartSettings relies on LeadingInteger for the period length. SplitCaretFields is the
 * splitter for the data and limits lines read elsewhere.
 */
#include "chart/chart_file.h"

#include <limits>

#include "core/line_codec.h"
#include "core/paths.h"
#include "core/section_list.h"
#include "core/text_util.h"

namespace quintrel {

std::string ReadChartTitle(const std::string& fileName) {
  if (fileName.empty() || !FileExists(fileName)) return "";
  std::string line = ReadFirstLine(fileName);
  for (char c : line) {
    // Any byte below 32, tabs included, means the first line is not the encoded text a chart
    // starts with, so no title is given.
    if (static_cast<unsigned char>(c) < 32) return "";  // not an encoded text file
  }
  std::string decoded = CodeLine(line, 0);
  // A decoded line that starts with "[" is a section header, so the file has no title line.
  if (!decoded.empty() && decoded[0] == '[') return "";
  return decoded;
}

int32_t LeadingInteger(const std::string& text) {
  std::string t = TrimText(text, kTrimBoth);
  int64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') break;
    v = v * 10 + (c - '0');
    // The check runs after each digit, so a long run of digits stops at INT32_MAX instead of
    // overflowing: "99999999999" gives 2147483647. A sign stops the loop at once, so "-5" gives 0.
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  }
  return static_cast<int32_t>(v);
}

ChartSettings ReadChartSettings(const TSList& chart) {
  ChartSettings s;
  int params = 0, count = 0;
  chart.FindSection(kParamsSection, params, count);
  auto param = [&](int i) { return TrimText(chart.GetLine(params, i), kTrimBoth); };
  s.preliminaryDone = param(0) != "0";
  s.AutoLimits = param(1) == "0" ? 0 : 1;
  // A missing or non-numeric line gives 0, which is raised to 15; "90 min" gives 90, which is
  // clamped to 60.
  s.PeriodLen = static_cast<int16_t>(ClampInt(LeadingInteger(param(2)), 15, 60));
  s.Percent = ParseNumber(chart.GetLine(params, 3)).value;
  s.SubgroupSize = RoundSmall(ParseNumber(chart.GetLine(params, 4)).value);

  int head = 0;
  chart.FindSection(kHeadSection, head, count);
  std::string type = TrimText(chart.GetLine(head, 5), kTrimBoth);
  // Without a type digit the chart is taken as a single-value chart.
  s.ChartType = type.empty() ? 0 : static_cast<int16_t>(static_cast<unsigned char>(type[0]) - '0');
  return s;
}

void SplitCaretFields(std::string_view line, std::string_view* f, std::size_t count) {
  const std::size_t n = line.size();
  // Only lines of 16 to 64 characters take the mask path, since their carets fit one 64-bit word;
  // all other lengths use the find loop below.
  if (n >= 16 && n <= 64) {
    // The carets of a short line (a data line) as one mask: each field's end is its
    // next bit; after the last field, the fields are empty.
    const std::uint64_t mask = CharMask(line, '^');
    std::size_t p = 0;
    for (std::size_t i = 0; i < count; ++i) {
      // Once p has passed the line's end, no text is left, so each remaining field is empty.
      if (p > n) {
        f[i] = {};
        continue;
      }
      const std::size_t q = NextMarked(mask, p, n);
      f[i] = TrimmedView(line.substr(p, q - p));
      p = q + 1;
    }
    return;
  }
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t caret = line.find('^');
    f[i] = TrimmedView(line.substr(0, caret));
    // With no caret left, the rest of the line became this field and every later field is empty:
    // "a^b" with count 3 gives "a", "b", "".
    line = caret == std::string_view::npos ? std::string_view() : line.substr(caret + 1);
  }
}

} // namespace quintrel
