// The QC report's figures against a hand-computed chart, its period and its CSV.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/qc_report.h"
#include "core/cp1252.h"

using namespace quintrel;

namespace {

// Limits line from entry 1: mean 12, s 1; warning limits 10/14, control limits 9/15.
ChartLimits Limits() {
  // One limits line from entry 1 covers every point; warning, control and outer limits lie at 2, 3
  // and 4 s around the mean of 12.
  ChartLimits l;
  l.startEntry = 1;
  l.mean = 12;
  l.s = 1;
  l.upperOuter = 16;
  l.upperControl = 15;
  l.upperWarning = 14;
  l.lowerWarning = 10;
  l.lowerControl = 9;
  l.lowerOuter = 8;
  l.meanText = "12";
  l.sText = "1";
  l.texts = {"12", "1", "16", "15", "14", "10", "9", "8", "20"};
  l.valid = true;
  return l;
}

// (value, canonical date) per entry.
ChartViewData Chart(const std::vector<std::pair<std::string, std::string>>& values) {
  // Entries are numbered from 1; "x" marks a non-numeric value with value 0, which stays out of
  // the statistics while still counting as an entry in the period.
  ChartViewData c;
  c.fileName = "/karten/test.mwk";
  c.head.title = "Test";
  c.head.kind = "Mittelwertkarte";
  c.head.laboratory = "Labor A";
  c.limits = {Limits()};
  for (std::size_t i = 0; i < values.size(); ++i) {
    ChartPoint p;
    p.entry = static_cast<int>(i) + 1;
    p.valueText = values[i].first;
    p.numeric = values[i].first != "x";
    p.value = p.numeric ? std::stod(values[i].first) : 0.0;
    p.dateTime = values[i].second;
    c.points.push_back(p);
  }
  return c;
}

// Both ends are inclusive, and 2024 has 29 February days.
ReportPeriod February2024() { return {{2024, 2, 1}, {2024, 2, 29}}; }

} // namespace

TEST(QcReport, FiguresOfThePeriodByHand) {
  // January and March stay out; 29.02. (a leap day) and its late hour are in.
  const ChartViewData chart = Chart({{"12.0", "31.01.24  23:59"},
                                     {"11.0", "01.02.24  00:00"},
                                     {"13.0", "10.02.24  08:00"},
                                     {"x", "12.02.24  08:00"},
                                     {"15.5", "20.02.24  08:00"},
                                     {"12.5", "29.02.24  23:59"},
                                     {"12.0", "01.03.24  00:00"}});
  // Entries 2 to 6 fall in February; entry 4 is the "x", within the range but outside n.
  const QcReportChart c = ChartFigures(chart, QcOptions{}, February2024());
  EXPECT_EQ(c.firstEntry, 2);
  EXPECT_EQ(c.lastEntry, 6);
  // 11, 13, 15.5, 12.5: mean 13, squares 4 + 0 + 6.25 + 0.25 = 10.5, s = sqrt(3.5).
  EXPECT_EQ(c.stats.n, 4);
  EXPECT_NEAR(c.stats.mean, 13.0, 1e-12);
  EXPECT_NEAR(c.stats.s, std::sqrt(3.5), 1e-12);
  EXPECT_NEAR(c.stats.cvPercent, 100 * std::sqrt(3.5) / 13, 1e-10);
  // 15.5 lies beyond the upper control limit: one finding, out of control.
  ASSERT_EQ(c.findings.size(), 1u);
  EXPECT_EQ(c.findings[0].entry, 5);
  EXPECT_EQ(c.counts.outOfControl, 1);
  EXPECT_EQ(c.counts.Total(), 1);

  // Summary figures use decimal commas: s = 1.8708 gives "1,87" and the coefficient 100 × 1.8708 /
  // 13 = 14.39 gives "14,4".
  const QcSummaryRow r = SummaryRow(c);
  EXPECT_EQ(r.n, "4");
  EXPECT_EQ(r.mean, "13,00");  // one decimal more than the values
  EXPECT_EQ(r.s, "1,87");
  EXPECT_EQ(r.cv, "14,4");
  EXPECT_EQ(r.recovery, "");
  EXPECT_EQ(r.outOfControl, "1");
  EXPECT_EQ(r.warnings, "0");
}

TEST(QcReport, RunsThatBeganBeforeThePeriodAreFollowedButNotReported) {
  // Two of three beyond the same warning limit: the first in January (a warning
  // there, not in the report), the second in February completes the rule.
  const ChartViewData chart = Chart({{"14.5", "30.01.24  08:00"}, {"14.6", "02.02.24  08:00"}});
  // 14.5 and 14.6 both lie above the upper warning limit of 14, so the rule completes at entry 2,
  // and only that entry is reported and counted out of control.
  const QcReportChart c = ChartFigures(chart, QcOptions{}, February2024());
  ASSERT_FALSE(c.findings.empty());
  for (const QcFinding& f : c.findings) EXPECT_EQ(f.entry, 2);
  EXPECT_EQ(c.counts.outOfControl, 1);
}

TEST(QcReport, ChartWithoutValuesInThePeriodAndRecoveryChart) {
  // A chart whose only value is in January yields n "0" and an empty mean.
  const QcReportChart none = ChartFigures(Chart({{"12", "05.01.24  08:00"}}), QcOptions{}, February2024());
  EXPECT_FALSE(none.HasValues());
  EXPECT_EQ(SummaryRow(none).n, "0");
  EXPECT_EQ(SummaryRow(none).mean, "");

  // Dates without a time are accepted; for a recovery chart, 98 and 102 give a mean and recovery
  // of 100 with one decimal, "100,0".
  ChartViewData wfk = Chart({{"98", "01.02.24"}, {"102", "02.02.24"}});
  wfk.recoveryChart = true;
  const QcSummaryRow r = SummaryRow(ChartFigures(wfk, QcOptions{}, February2024()));
  EXPECT_EQ(r.recovery, "100,0");
  EXPECT_EQ(r.mean, "100,0");
}

TEST(QcReport, DatesAndThePeriodBefore) {
  struct Case {
    const char* text;
    bool ok;
    ReportDate date;
  };
  // Accepted are dd.mm.yyyy with one- or two-digit day and month, and ISO with two-digit parts,
  // with surrounding blanks trimmed; rejected are impossible days, two-digit years, single-digit
  // ISO parts, empty text and trailing characters.
  for (const Case& c : {Case{"01.02.2024", true, {2024, 2, 1}}, Case{"1.2.2024", true, {2024, 2, 1}},
                        Case{"2024-02-29", true, {2024, 2, 29}}, Case{" 29.02.2024 ", true, {2024, 2, 29}},
                        Case{"29.02.2023", false, {}}, Case{"2024-2-1", false, {}}, Case{"01.02.24", false, {}},
                        Case{"32.01.2024", false, {}}, Case{"", false, {}}, Case{"01.02.2024x", false, {}}}) {
    ReportDate d;
    EXPECT_EQ(ParseReportDate(c.text, d), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(d, c.date) << c.text;
    }
  }
  // MonthBefore gives the whole calendar month before the date's month, across a year end: 15
  // January 2025 gives December 2024, and 31 March 2024 gives 1 to 29 February.
  const ReportPeriod jan = MonthBefore({2025, 1, 15});
  EXPECT_EQ(PeriodText(jan), "01.12.2024 bis 31.12.2024");
  EXPECT_EQ(PeriodText(MonthBefore({2024, 3, 31})), "01.02.2024 bis 29.02.2024");
  EXPECT_EQ(IsoDate(jan.to), "2024-12-31");

  ReportDate d;
  // An entry's date needs two-digit day and month; the two-digit years 99 and 24 read as 1999 and
  // 2024.
  ASSERT_TRUE(DateOfEntry("05.03.99  08:05", d));
  EXPECT_EQ(d, (ReportDate{1999, 3, 5}));
  ASSERT_TRUE(DateOfEntry("05.03.24", d));
  EXPECT_EQ(d.year, 2024);
  EXPECT_FALSE(DateOfEntry("", d));
  EXPECT_FALSE(DateOfEntry("5.3.24", d));
}

TEST(QcReport, CsvForGermanSpreadsheets) {
  QcReport report;
  report.laboratory = Ansi("Labor Süd");
  report.period = February2024();
  ChartViewData chart = Chart({{"11.0", "01.02.24  08:00"}, {"13.0", "10.02.24  08:00"}});
  chart.head.title = "Nitrat; \"Standard\"";
  report.charts.push_back(ChartFigures(chart, QcOptions{}, report.period));
  report.charts.back().file = "/karten/test.mwk";
  // For 11 and 13 the row holds n 2, mean 12,00, s √2 = 1,41 and coefficient 11,8; the recovery
  // column stays empty for a chart that is not a recovery chart.
  const std::string csv = QcReportCsv(report);

  // The CSV opens with a UTF-8 byte order mark; the loop starts after it, and a line is taken only
  // when a CRLF ends it.
  ASSERT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
  std::vector<std::string> lines;
  for (std::size_t at = 3, end; (end = csv.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(csv.substr(at, end - at));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0],
            "Labor;Von;Bis;Karte;Titel;Art;Parameter;Einheit;QC-Regeln;Erster Wert;Letzter Wert;n;Mittelwert;s;"
            "VK %;mittlere Wiederfindung %;Warnungen;außer statistischer Kontrolle;außer Kontrolle");
  // UTF-8 text, a quoted title with its quotes doubled, ISO dates, decimal commas.
  EXPECT_EQ(lines[1],
            "Labor Süd;2024-02-01;2024-02-29;/karten/test.mwk;\"Nitrat; \"\"Standard\"\"\";Mittelwertkarte;;;"
            "Nordtest;2024-02-01;2024-02-10;2;12,00;1,41;11,8;;0;0;0");
}
