#pragma once
// The monthly QC report: for a period (by default the calendar month before) and a
// set of charts, per chart the values of the period with n, mean, s, CV %, the mean
// recovery of a recovery-rate chart, the findings by severity under the chart's
// rule set and the limits in force. The PDF draws it (QtGui); the CSV is written here.
#include <string>
#include <string_view>
#include <vector>

#include "chart/chart_view_data.h"
#include "chart/qc_rules.h"
#include "chart/qc_statistics.h"
#include "platform/platform.h"

namespace quintrel {

struct ReportDate {
  int year = 0, month = 0, day = 0;
  int Key() const { return (year * 100 + month) * 100 + day; }
  bool operator==(const ReportDate&) const = default;
};

struct ReportPeriod {
  ReportDate from, to;  // both days included
};

// "TT.MM.JJJJ" (also "T.M.JJJJ") or ISO "JJJJ-MM-TT"; false for anything else or a
// day that does not exist.
bool ParseReportDate(std::string_view text, ReportDate& date);
// "01.03.2024" and "2024-03-01".
std::string GermanDate(const ReportDate& date);
std::string IsoDate(const ReportDate& date);
// The calendar month before the day today.
ReportPeriod MonthBefore(const ReportDate& today);
// "01.02.2024 bis 29.02.2024".
std::string PeriodText(const ReportPeriod& period);

// The day of a chart's canonical date-time text ("05.03.24  08:05"); false when it
// has none.
bool DateOfEntry(std::string_view dateTime, ReportDate& date);

// Where the charts of a report come from. Each returns the chart files (Windows-1252
// paths) or false with a German message (Windows-1252).
// The charts of a filter's transfer list, each once, in list order.
bool ChartsOfFilter(const std::string& filterFile, std::vector<std::string>& charts, std::string& error);
// The same from a filter's lines (line 4 on are the transfer list), as the editor holds them.
bool ChartsOfFilterLines(const std::vector<std::string>& lines, std::vector<std::string>& charts, std::string& error);
// The chart files (.mwk, .bwk, .wfk, .spk) of a folder, by name.
bool ChartsOfFolder(const std::string& folder, std::vector<std::string>& charts, std::string& error);

struct QcReportChart {
  std::string file;          // as given
  ChartViewData chart;
  QcOptions qc;
  std::string ruleCaption;   // "Nordtest", "Westgard (Blindwertkarte: nur nach oben)"
  int firstEntry = 0;        // the chart's entries of the period; 0: none
  int lastEntry = 0;
  PeriodStats stats;         // over all entries of the period (limitsIndex unused)
  std::vector<PeriodStats> byLimits;  // per limits line in force
  std::vector<std::string> limits;    // LimitsInForce texts
  std::vector<QcFinding> findings;    // at entries of the period, judged with those before
  QcCounts counts;
  bool HasValues() const { return firstEntry > 0; }
};

struct QcReport {
  std::string laboratory;    // Windows-1252
  std::string madeBy;
  std::string madeAt;        // "14.12.2026 02:40"
  ReportPeriod period;
  std::vector<QcReportChart> charts;
};

// The laboratory the report names, where none is given: the firm of the ORV base
// data (the first line of its section "[FIRMA]"), else the laboratory line of the
// charts' heads, each name once, in chart order, joined by ", ".
std::string LaboratoryOfBaseData(const std::string& baseDataFile);
std::string LaboratoryOfCharts(const std::vector<QcReportChart>& charts);
// The base data the files beside the program connect ("" when none).
std::string ConnectedBaseData(const std::string& progDir, const std::string& baseName);

struct QcReportRequest {
  ReportPeriod period;
  std::vector<std::string> chartFiles;  // Windows-1252
  std::string laboratory;               // empty: the base data's firm, else the charts'
  std::string baseDataFile;             // the connected ORV base data, or empty
  std::string madeBy;
  platform::LocalTime madeAt;
  std::string settingsFile;             // the rule-set settings; empty: defaults
};

// Reads every chart and works out its figures. false with a German message when a
// chart cannot be read (the report is all or nothing: a lab signs what it names).
bool BuildQcReport(const QcReportRequest& request, QcReport& report, std::string& error);

// The figures of one chart for the period (the chart already read).
QcReportChart ChartFigures(const ChartViewData& chart, const QcOptions& qc, const ReportPeriod& period);

// The summary in CSV as German spreadsheets read it: UTF-8 with byte-order mark,
// ";" between fields, decimal comma, ISO dates, CR LF; one row per chart.
std::string QcReportCsv(const QcReport& report);

// The texts of a chart's row in the summary table (Windows-1252): kind, n, mean,
// s, CV %, mean recovery (recovery-rate charts, else ""), findings by severity.
struct QcSummaryRow {
  std::string chart, kind, n, mean, s, cv, recovery, warnings, statistical, outOfControl;
};
QcSummaryRow SummaryRow(const QcReportChart& c);

} // namespace quintrel
