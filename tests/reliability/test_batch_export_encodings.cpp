// quintrel-batch on the demo export as other programs write it: UTF-8 with and
// without mark, UTF-16 of both byte orders, every kind of line end, year-first
// and ISO dates. Each run must leave the charts exactly as the Windows-1252
// file with CR LF does.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/utf16_text.h"
#include "support/scratch_dir.h"
#include "batch_workspace.h"

namespace quintrel::test {
namespace {

constexpr int kAllEntries = 0;  // filter with all five charts
constexpr int kAllDays = 2;     // export of every day

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A demo data line "Nr;Art;DD.MM.YYYY;HH:MM;..." with its date and time rewritten
// (time and timeField may be the same string).
using DateRewrite = std::string (*)(const std::string& date, const std::string& time, std::string& timeField);

std::string IsoDate(const std::string& d, const std::string&, std::string&) {
  return d.substr(6, 4) + "-" + d.substr(3, 2) + "-" + d.substr(0, 2);
}
std::string IsoDateTime(const std::string& d, const std::string& t, std::string& timeField) {
  std::string unused;
  const std::string both = IsoDate(d, t, unused) + "T" + t + ":00+01:00";
  timeField = "ignoriert";  // the time column is not read
  return both;
}

std::vector<std::string> Rewritten(const std::vector<std::string>& lines, DateRewrite rewrite) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    std::vector<std::string> f;
    for (std::size_t p = 0;;) {
      const std::size_t q = line.find(';', p);
      f.push_back(line.substr(p, q == std::string::npos ? q : q - p));
      if (q == std::string::npos) break;
      p = q + 1;
    }
    const bool dataRow = f.size() > 3 && f[2].size() == 10 && f[2][2] == '.';
    if (!rewrite || !dataRow) {
      out.push_back(line);
      continue;
    }
    f[2] = rewrite(f[2], f[3], f[3]);
    std::string joined = f[0];
    for (std::size_t i = 1; i < f.size(); ++i) joined += ";" + f[i];
    out.push_back(joined);
  }
  return out;
}

// The filter's parameter line with another date format and time column.
void SetDateFormat(const BatchWorkspace& w, char format, bool timeInDateColumn) {
  std::ifstream in(w.FilterPath(kAllEntries), std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string params = "0;  1  2  4  90 0 0  2 3";
  const std::size_t at = text.find(params);
  ASSERT_NE(at, std::string::npos);
  std::string changed = params;
  changed[14] = format;
  if (timeInDateColumn) changed[10] = '3';  // column C, the date's
  text.replace(at, params.size(), changed);
  WriteFile(w.FilterPath(kAllEntries), text);
}

std::map<std::string, std::vector<std::string>> DataAndLimits(const BatchWorkspace& w) {
  std::map<std::string, std::vector<std::string>> out;
  for (const auto& [chart, lines] : w.ChartContents()) {
    out[chart + " [DATA]"] = SectionLines(lines, "[DATA]");
    out[chart + " [LIMITS]"] = SectionLines(lines, "[LIMITS]");
  }
  return out;
}

TEST(BatchExportEncodings, EveryEncodingLineEndAndDateFormGivesTheSameCharts) {
  ScratchDir scratch;
  BatchWorkspace reference(scratch.File("reference"));
  const int status = reference.Run({kAllEntries, kAllDays}, "ansi");
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << ::testing::PrintToString(reference.LogLines("ansi"));
  const auto expected = DataAndLimits(reference);
  // The reference itself holds the remark in Windows-1252 and the right date.
  const std::vector<std::string>& nitrat = expected.at("nitrat.mwk [DATA]");
  EXPECT_NE(std::find(nitrat.begin(), nitrat.end(),
                      "24,5^05.03.24  13:30^Dr. Anna Berger / LAUF0304.DAT^S\xE4ule gesp\xFClt"),
            nitrat.end());

  // The demo export in UTF-8, as the test source holds it.
  const std::vector<std::string> demo = DemoLines("labor_2024-03.csv.txt");
  auto join = [](const std::vector<std::string>& lines, const std::vector<std::string>& ends) {
    std::string s;
    for (std::size_t i = 0; i < lines.size(); ++i) s += lines[i] + ends[i % ends.size()];
    return s;
  };
  struct Variant {
    const char* name;
    DateRewrite rewrite;
    char format;
    bool timeInDateColumn;
    std::vector<std::string> ends;
    std::string (*encode)(const std::string&);
  };
  const std::vector<Variant> variants = {
      {"UTF-8 without mark, lone CR", nullptr, '0', false, {"\r"}, [](const std::string& s) { return s; }},
      {"UTF-8 with mark, LF", nullptr, '0', false, {"\n"},
       [](const std::string& s) { return "\xEF\xBB\xBF" + s; }},
      {"UTF-16 LE, CR LF, ISO dates", IsoDate, '4', false, {"\r\n"},
       [](const std::string& s) { return Utf16(s, false); }},
      {"UTF-16 BE, mixed line ends, ISO date and time in one field, Ctrl-Z", IsoDateTime, '4', true,
       {"\r\n", "\n", "\r"}, [](const std::string& s) { return Utf16(s + "\x1A", true); }},
  };
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    ScratchDir dir;
    BatchWorkspace w(dir.File("ws"));
    WriteFile(w.ExportPath(kAllDays), v.encode(join(Rewritten(demo, v.rewrite), v.ends)));
    if (v.format != '0') SetDateFormat(w, v.format, v.timeInDateColumn);
    const int st = w.Run({kAllEntries, kAllDays}, "run");
    std::ifstream err(w.LogPath("run", "err"));
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << err.rdbuf();
    EXPECT_EQ(DataAndLimits(w), expected);
  }
}

} // namespace
} // namespace quintrel::test
