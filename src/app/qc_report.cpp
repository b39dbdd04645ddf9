/*
 * Builds a QC report over a date period for a set of control charts and renders it as CSV. The
 * chart list comes from a filter's transfer list or from the chart files of a directory.
 * BuildQcReport reads each chart and picks its QC options from the settings file. ChartFigures
 * then narrows the chart to the entries dated inside the period and computes their mean, s and CV,
 * the limits in force and the QC findings. The laboratory name is taken from the request, else
 * from the connected base data, else from the chart heads. SummaryRow formats one chart's figures
 * in German style, and QcReportCsv writes a header row and one row per chart.
 */
#include "app/qc_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/csv_text.h"
#include "app/program_values.h"
#include "chart/german_numbers.h"
#include "chart/qc_settings.h"
#include "core/cp1252.h"
#include "core/date_time.h"
#include "core/file_bytes.h"
#include "core/file_objects.h"
#include "core/line_codec.h"
#include "core/paths.h"
#include "core/text_lines.h"
#include "core/text_util.h"
#include "filter/filter_def.h"

namespace quintrel {

namespace {

// Accepts only an all-digit string whose length lies in minLen..maxLen. For example, "07" with
// 2..2 gives 7, while "7" with 2..2 is refused; signs and spaces fail.
bool Digits(std::string_view t, std::size_t minLen, std::size_t maxLen, int& value) {
  if (t.size() < minLen || t.size() > maxLen || t.find_first_not_of("0123456789") != std::string_view::npos)
    return false;
  value = 0;
  for (char c : t) value = value * 10 + (c - '0');
  return true;
}

std::string TwoDigits(int v) {
  char buf[8];
  // Pads to at least two digits: 5 gives "05" and 12 stays "12".
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

bool HasChartExtension(const std::string& name) {
  const std::string lower = LowerText(name);
  for (const char* ext : {".mwk", ".bwk", ".wfk", ".spk"})
    if (lower.size() > 4 && lower.ends_with(ext)) return true;
  return false;
}

// n, mean, s and CV % over the numeric values of the entries first..last.
PeriodStats Overall(const ChartViewData& chart, int first, int last) {
  PeriodStats st;
  st.firstEntry = first;
  st.lastEntry = last;
  st.recovery = chart.recoveryChart;
  // About the first value, which keeps the variance exact for values far from zero.
  double shift = 0, sum = 0, squares = 0;
  for (const ChartPoint& p : chart.points) {
    // Entries outside first..last and non-numeric points do not count.
    if (p.entry < first || p.entry > last || !p.numeric) continue;
    if (st.n == 0) shift = p.value;
    const double d = p.value - shift;
    sum += d;
    squares += d * d;
    ++st.n;
  }
  if (st.n < 1) return st;
  // The sums are of differences from the first value. For 100, 102 and 104: shift 100, sum 6,
  // squares 20, n 3, so the mean is 102.
  st.mean = shift + sum / st.n;
  if (st.n >= 2) {
    // With the same values, (20 − 36/3) / 2 = 4, so s = 2 and CV ≈ 1.96 %. The max with 0 keeps
    // rounding from producing a negative variance.
    st.s = std::sqrt(std::max(0.0, squares - sum * sum / st.n) / (st.n - 1));
    st.hasS = true;
    // With a mean of zero, the CV is left out.
    if (st.mean != 0) {
      st.cvPercent = 100.0 * st.s / std::fabs(st.mean);
      st.hasCv = true;
    }
  }
  return st;
}

} // namespace

// Accepts two forms: ISO yyyy-mm-dd with exactly 4, 2 and 2 digits, or German d.m.yyyy with one or
// two digits for day and month. Anything after the last field, such as a time, makes it fail.
bool ParseReportDate(std::string_view text, ReportDate& date) {
  text = TrimmedView(text);
  ReportDate d;
  const std::size_t dash1 = text.find('-');
  if (dash1 != std::string_view::npos) {
    const std::size_t dash2 = text.find('-', dash1 + 1);
    if (dash2 == std::string_view::npos) return false;
    if (!Digits(text.substr(0, dash1), 4, 4, d.year) || !Digits(text.substr(dash1 + 1, dash2 - dash1 - 1), 2, 2, d.month) ||
        !Digits(text.substr(dash2 + 1), 2, 2, d.day))
      return false;
  } else {
    const std::size_t dot1 = text.find('.');
    // Without a first dot, dot2 is npos too, so text with neither a dash nor two dots fails.
    const std::size_t dot2 = dot1 == std::string_view::npos ? dot1 : text.find('.', dot1 + 1);
    if (dot2 == std::string_view::npos) return false;
    if (!Digits(text.substr(0, dot1), 1, 2, d.day) || !Digits(text.substr(dot1 + 1, dot2 - dot1 - 1), 1, 2, d.month) ||
        !Digits(text.substr(dot2 + 1), 4, 4, d.year))
      return false;
  }
  // date is written only after the check passes, so it stays unchanged on any failure.
  if (!IsValidDate(d.day, d.month, d.year)) return false;
  date = d;
  return true;
}

std::string GermanDate(const ReportDate& d) {
  return TwoDigits(d.day) + "." + TwoDigits(d.month) + "." + std::to_string(d.year);
}

std::string IsoDate(const ReportDate& d) {
  return std::to_string(d.year) + "-" + TwoDigits(d.month) + "-" + TwoDigits(d.day);
}

ReportPeriod MonthBefore(const ReportDate& today) {
  ReportPeriod p;
  // January steps back to December of the previous year. The period runs from day 1 to the last
  // day of that month as MonthLength gives it.
  p.from.year = today.month == 1 ? today.year - 1 : today.year;
  p.from.month = today.month == 1 ? 12 : today.month - 1;
  p.from.day = 1;
  p.to = p.from;
  p.to.day = MonthLength(p.from.month, p.from.year);
  return p;
}

std::string PeriodText(const ReportPeriod& period) {
  return GermanDate(period.from) + " bis " + GermanDate(period.to);
}

bool DateOfEntry(std::string_view dateTime, ReportDate& date) {
  const std::string_view t = TrimmedView(dateTime);
  int day = 0, month = 0, year = 0;
  // Only the first eight characters are read, as dd.mm.yy; any time after them is ignored.
  if (t.size() < 8 || t[2] != '.' || t[5] != '.' || !Digits(t.substr(0, 2), 2, 2, day) ||
      !Digits(t.substr(3, 2), 2, 2, month) || !Digits(t.substr(6, 2), 2, 2, year))
    return false;
  // Two-digit years as the charts keep them: 80..99 are 19xx, 00..79 are 20xx.
  date.year = year >= 80 ? 1900 + year : 2000 + year;
  date.month = month;
  date.day = day;
  return true;
}

bool ChartsOfFilter(const std::string& filterFile, std::vector<std::string>& charts, std::string& error) {
  charts.clear();
  if (!FileExists(filterFile)) {
    error = Ansi("Filterdatei ist nicht vorhanden:\r") + filterFile;
    return false;
  }
  std::vector<std::string> lines;
  if (!ReadFilterLines(filterFile, lines)) {
    error = Ansi("Filterdatei kann nicht gelesen werden:\r") + filterFile;
    return false;
  }
  if (ChartsOfFilterLines(lines, charts, error)) return true;
  // The file name is appended to the line-level message.
  error += Ansi(":\r") + filterFile;
  return false;
}

bool ChartsOfFilterLines(const std::vector<std::string>& lines, std::vector<std::string>& charts, std::string& error) {
  charts.clear();
  // The first three lines are skipped. Each further line is decoded as an entry, and its chart
  // file is taken.
  for (std::size_t i = 3; i < lines.size(); ++i) {
    const std::string chart = TrimText(DecodeEntryLine(lines[i]).chartFile, 0);
    if (chart.empty()) continue;
    // Duplicates by SamePath are dropped, keeping the first spelling and the order of first
    // appearance.
    if (std::none_of(charts.begin(), charts.end(), [&](const std::string& c) { return SamePath(c, chart); }))
      charts.push_back(chart);
  }
  if (charts.empty()) {
    error = Ansi("Die Übertragungsliste des Filters nennt keine Kontrollkarte");
    return false;
  }
  return true;
}

bool ChartsOfFolder(const std::string& folder, std::vector<std::string>& charts, std::string& error) {
  charts.clear();
  std::vector<platform::DirEntry> entries;
  if (!DirExists(folder) || !platform::ListDir(folder, entries)) {
    error = Ansi("Verzeichnis ist nicht vorhanden oder nicht lesbar:\r") + folder;
    return false;
  }
  std::vector<std::string> names;
  for (const platform::DirEntry& e : entries)
    if (!e.isDir && HasChartExtension(e.name)) names.push_back(e.name);
  // Sorting ignores case, so "b.mwk" comes before "C.mwk".
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return LowerText(a) < LowerText(b);
  });
  for (const std::string& n : names) charts.push_back(JoinPath(folder, n));
  if (charts.empty()) {
    error = Ansi("Im Verzeichnis liegt keine Kontrollkarte:\r") + folder;
    return false;
  }
  return true;
}

QcReportChart ChartFigures(const ChartViewData& chart, const QcOptions& qc, const ReportPeriod& period) {
  QcReportChart c;
  c.chart = chart;
  c.qc = qc;
  c.ruleCaption = QcRuleSetCaption(chart, qc);
  for (const ChartPoint& p : chart.points) {
    ReportDate d;
    // Entries without a readable date, or dated outside the period, are skipped. A firstEntry of 0
    // is read as not yet set.
    if (!DateOfEntry(p.dateTime, d) || d.Key() < period.from.Key() || d.Key() > period.to.Key()) continue;
    if (c.firstEntry == 0) c.firstEntry = p.entry;
    c.lastEntry = p.entry;
  }
  // Without values in the period, the statistics, limits and findings keep their defaults.
  if (!c.HasValues()) return c;
  c.stats = Overall(chart, c.firstEntry, c.lastEntry);
  c.byLimits = PeriodStatistics(chart, c.firstEntry, c.lastEntry);
  c.limits = LimitsInForce(chart, c.firstEntry, c.lastEntry);
  // Runs are followed from the chart's first entry, so a run that began before
  // the period is judged as the daily work judged it.
  for (QcFinding& f : CheckQcRules(chart, qc, c.firstEntry))
    if (f.entry <= c.lastEntry) c.findings.push_back(std::move(f));
  // Counts come only from the findings kept, those up to the period's last entry.
  c.counts = CountFindings(c.findings);
  return c;
}

std::string LaboratoryOfBaseData(const std::string& baseDataFile) {
  if (baseDataFile.empty() || !FileExists(baseDataFile)) return std::string();
  // "[FIRMA]" is too short to be a section header of a section file: its lines
  // belong to the file's head, so the decoded lines are read here one by one.
  std::string bytes;
  if (!ReadFileBytes(baseDataFile, bytes, kShareShared)) return std::string();
  int lineNo = 0;
  bool inFirm = false;
  std::string firm;
  // Each line is decoded with its zero-based number. The counter keeps advancing after the firm is
  // found, but later lines are ignored.
  ForEachReadLine(bytes, kShortMax, [&](std::string_view raw) {
    const std::string line = TrimText(CodeLine(std::string(raw), static_cast<int16_t>(lineNo++)), 0);
    if (!firm.empty()) return;
    if (!line.empty() && line.front() == '[') {
      // Any section header switches state: "[FIRMA]", in any case, turns reading on and any other
      // header turns it off. The first non-empty line inside that section is the result.
      inFirm = UpperText(line) == "[FIRMA]";
    } else if (inFirm && !line.empty()) {
      firm = line;
    }
  });
  return firm;
}

std::string ConnectedBaseData(const std::string& progDir, const std::string& baseName) {
  const std::string link = ReadFirstLine(JoinPath(progDir, baseName + ".fil"));
  // The link counts only if it names orvbasis.dat and that file exists.
  return !link.empty() && IsBaseDataName(link) && FileExists(link) ? link : std::string();
}

std::string LaboratoryOfCharts(const std::vector<QcReportChart>& charts) {
  std::vector<std::string> names;
  for (const QcReportChart& c : charts) {
    const std::string lab = TrimText(c.chart.head.laboratory, 0);
    // Distinct names keep their order of first appearance and are joined with ", ".
    if (!lab.empty() && std::find(names.begin(), names.end(), lab) == names.end()) names.push_back(lab);
  }
  std::string all;
  for (const std::string& n : names) all += (all.empty() ? "" : ", ") + n;
  return all;
}

bool BuildQcReport(const QcReportRequest& request, QcReport& report, std::string& error) {
  report = QcReport{};
  report.period = request.period;
  // A period whose start equals its end is valid and covers one day.
  if (request.period.to.Key() < request.period.from.Key()) {
    error = Ansi("Der Zeitraum endet vor seinem Beginn: ") + PeriodText(request.period);
    return false;
  }
  if (request.chartFiles.empty()) {
    error = Ansi("Keine Kontrollkarte für den QC-Bericht gewählt.");
    return false;
  }
  QcSettings settings(request.settingsFile);
  // Without a settings file, the empty settings are used as they are.
  if (!request.settingsFile.empty()) settings.Load();
  for (const std::string& file : request.chartFiles) {
    ChartViewData chart;
    // The first unreadable chart ends the build with false. The charts read so far stay in report.
    if (!ReadChartForView(file, chart, error)) return false;
    const QcOptions qc = settings.OptionsFor(PathCase(JoinPath(platform::CurrentDir(), file)));
    report.charts.push_back(ChartFigures(chart, qc, request.period));
    // Set after ChartFigures, which does not fill it.
    report.charts.back().file = file;
  }
  report.laboratory = request.laboratory;
  if (report.laboratory.empty()) report.laboratory = LaboratoryOfBaseData(request.baseDataFile);
  if (report.laboratory.empty()) report.laboratory = LaboratoryOfCharts(report.charts);
  report.madeBy = request.madeBy;
  const platform::LocalTime& t = request.madeAt;
  // Gives dd.mm.yyyy hh:mm, with hour and minute padded to two digits.
  report.madeAt = GermanDate(ReportDate{t.year, t.month, t.day}) + " " + TwoDigits(t.hour) + ":" + TwoDigits(t.minute);
  return true;
}

QcSummaryRow SummaryRow(const QcReportChart& c) {
  QcSummaryRow r;
  // The chart's own file name is preferred, and only its last path part is shown.
  r.chart = ExtractName(c.chart.fileName.empty() ? c.file : c.chart.fileName);
  r.kind = c.chart.head.kind;
  r.n = std::to_string(c.stats.n);
  const int decimals = StatisticDecimals(c.chart);
  if (c.stats.n >= 1) r.mean = GermanNumber(c.stats.mean, decimals);
  if (c.stats.hasS) r.s = GermanNumber(c.stats.s, decimals);
  if (c.stats.hasCv) r.cv = GermanNumber(c.stats.cvPercent, 1);
  // On a recovery chart, the mean is shown again with one decimal as the mean recovery.
  if (c.chart.recoveryChart && c.stats.n >= 1) r.recovery = GermanNumber(c.stats.mean, 1);
  r.warnings = std::to_string(c.counts.warning);
  r.statistical = std::to_string(c.counts.statistical);
  r.outOfControl = std::to_string(c.counts.outOfControl);
  return r;
}

std::string QcReportCsv(const QcReport& report) {
  std::string out = kUtf8Bom;
  auto row = [&](const std::vector<std::string>& ansiFields) { out += CsvRow(ansiFields); };
  row({"Labor", "Von", "Bis", "Karte", "Titel", "Art", "Parameter", "Einheit", "QC-Regeln", "Erster Wert",
       "Letzter Wert", "n", "Mittelwert", "s", Ansi("VK %"), Ansi("mittlere Wiederfindung %"), "Warnungen",
       Ansi("außer statistischer Kontrolle"), Ansi("außer Kontrolle")});
  for (const QcReportChart& c : report.charts) {
    const QcSummaryRow r = SummaryRow(c);
    std::string firstDate, lastDate;
    ReportDate d;
    // A point's position is its entry minus chart.first, so these are the period's first and last
    // dated entries, written in ISO form.
    if (c.HasValues() && DateOfEntry(c.chart.points[c.firstEntry - c.chart.first].dateTime, d)) firstDate = IsoDate(d);
    if (c.HasValues() && DateOfEntry(c.chart.points[c.lastEntry - c.chart.first].dateTime, d)) lastDate = IsoDate(d);
    row({report.laboratory, IsoDate(report.period.from), IsoDate(report.period.to), c.file, c.chart.head.title, r.kind,
         c.chart.head.parameter, c.chart.head.unit, c.ruleCaption, firstDate, lastDate, r.n, r.mean, r.s, r.cv,
         r.recovery, r.warnings, r.statistical, r.outOfControl});
  }
  return out;
}

} // namespace quintrel
