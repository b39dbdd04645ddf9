#pragma once
// The call of "report", read the same way by quintrel-batch and by the program
// that draws the PDF beside it.
#include <string>
#include <vector>

#include "app/qc_report.h"

namespace quintrel::batch {

struct ReportArgs {
  std::string from, to;             // "TT.MM.JJJJ" or "JJJJ-MM-TT"; empty: the month before
  std::string filterFile;           // the charts of a filter's transfer list
  std::string folder;               // the charts of a folder
  std::vector<std::string> charts;  // named charts
  std::string pdfFile, csvFile;
  std::string homeDir;              // where the rule-set settings lie
  std::string userName;             // who made the report; empty: the login name
  std::string laboratory;           // empty: the laboratory line of the charts
};

// Reads the arguments after "report"; the problem (UTF-8) when the call is wrong.
bool ParseReportArgs(const std::vector<std::string>& args, ReportArgs& report, std::string& problem);
// The same arguments again, for the program that draws.
std::vector<std::string> ReportArgList(const ReportArgs& report);

// What the report is made of. usage: the call itself is wrong (a date that does not
// exist); otherwise the German message (Windows-1252) tells why it is refused.
bool ReportRequestOf(const ReportArgs& args, QcReportRequest& request, std::string& error, bool& usage);

} // namespace quintrel::batch
