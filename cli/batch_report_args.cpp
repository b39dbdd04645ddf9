/*
 * Reads the call of "report" into ReportArgs, writes it back as an argument list, and resolves it
 * into a QcReportRequest. ParseReportArgs checks only the shape of the call. ReportArgList emits
 * the non-empty fields in a fixed order with the charts last, so parsing that list again gives the
 * same fields. ReportRequestOf then reads the clock and the file system for the period, the home
 * directory and the chart files.
 */
#include "batch_report_args.h"

#include <utility>

#include "chart/qc_settings.h"
#include "core/cp1252.h"
#include "core/date_time.h"
#include "core/paths.h"
#include "platform/platform.h"

namespace quintrel::batch {

namespace {
// The base name of the files beside the program, whatever the tool is called.
constexpr const char* kBaseName = "quintrel";
}

bool ParseReportArgs(const std::vector<std::string>& args, ReportArgs& r, std::string& problem) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A known option names the field that takes the next word; a repeated option overwrites the
    // earlier value.
    std::string* target = a == "--from"     ? &r.from
                          : a == "--to"     ? &r.to
                          : a == "--filter" ? &r.filterFile
                          : a == "--folder" ? &r.folder
                          : a == "--pdf"    ? &r.pdfFile
                          : a == "--csv"    ? &r.csvFile
                          : a == "--home"   ? &r.homeDir
                          : a == "--user"   ? &r.userName
                          : a == "--labor"  ? &r.laboratory
                                            : nullptr;
    if (target != nullptr) {
      // A missing or empty value, or one starting with "--", is refused, so "--pdf --csv x" does
      // not take "--csv" as the file name.
      if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1].starts_with("--")) {
        problem = a + " braucht einen Wert";
        return false;
      }
      *target = args[++i];
    } else if (a.starts_with("--")) {
      problem = "unbekannte Angabe \"" + a + "\"";
      return false;
    } else {
      r.charts.push_back(a);
    }
  }
  // Each non-empty source counts as 1: "--filter f" plus two charts gives 2 and is refused.
  const int sources = !r.filterFile.empty() + !r.folder.empty() + !r.charts.empty();
  if (sources != 1) {
    problem = sources == 0 ? "report erwartet --filter, --folder oder Kontrollkarten"
                           : "nur eines von --filter, --folder oder Kontrollkarten angeben";
    return false;
  }
  // Either --pdf or --csv is enough.
  if (r.pdfFile.empty() && r.csvFile.empty()) {
    problem = "--pdf fehlt";
    return false;
  }
  return true;
}

std::vector<std::string> ReportArgList(const ReportArgs& r) {
  std::vector<std::string> list;
  auto add = [&](const char* option, const std::string& value) {
    if (!value.empty()) list.insert(list.end(), {option, value});
  };
  add("--from", r.from);
  add("--to", r.to);
  add("--filter", r.filterFile);
  add("--folder", r.folder);
  add("--pdf", r.pdfFile);
  add("--csv", r.csvFile);
  add("--home", r.homeDir);
  add("--user", r.userName);
  add("--labor", r.laboratory);
  list.insert(list.end(), r.charts.begin(), r.charts.end());
  return list;
}

bool ReportRequestOf(const ReportArgs& args, QcReportRequest& request, std::string& error, bool& usage) {
  usage = false;
  request = QcReportRequest{};
  request.madeAt = platform::Now();
  // The month before today is the default for any end that is not given.
  request.period = MonthBefore(ReportDate{request.madeAt.year, request.madeAt.month, request.madeAt.day});
  for (auto [text, date] : {std::pair{&args.from, &request.period.from}, std::pair{&args.to, &request.period.to}}) {
    if (text->empty()) continue;
    if (!ParseReportDate(*text, *date)) {
      // The target pointer tells which option failed.
      error = (date == &request.period.from ? "--from" : "--to") + std::string(" erwartet ein Datum TT.MM.JJJJ oder JJJJ-MM-TT, nicht \"") + *text + "\"";
      usage = true;
      return false;
    }
  }
  // A period given by one end alone is that day's calendar month from or up to it.
  if (!args.from.empty() && args.to.empty()) {
    // For example, --from 10.03.2024 alone gives 10.03.2024 to 31.03.2024.
    request.period.to = request.period.from;
    request.period.to.day = MonthLength(request.period.from.month, request.period.from.year);
  } else if (args.from.empty() && !args.to.empty()) {
    // For example, --to 20.03.2024 alone gives 01.03.2024 to 20.03.2024.
    request.period.from = request.period.to;
    request.period.from.day = 1;
  }
  // A reversed period is refused with usage left false.
  if (request.period.to.Key() < request.period.from.Key()) {
    error = Ansi("Der Zeitraum endet vor seinem Beginn: ") + PeriodText(request.period);
    return false;
  }

  std::string home = ExtractDir(platform::ProgramPath());
  if (!args.homeDir.empty()) {
    // --home is resolved against the current directory, not the program directory.
    home = JoinPath(platform::CurrentDir(), Ansi(args.homeDir));
    if (!DirExists(home)) {
      error = Ansi("Programmverzeichnis ") + home + Ansi(" ist nicht vorhanden!");
      return false;
    }
  }
  request.settingsFile = QcSettingsFileName(home, kBaseName);
  request.baseDataFile = ConnectedBaseData(home, kBaseName);
  // Filter wins over folder, and folder over named charts; after ParseReportArgs only one of them
  // is set.
  if (!args.filterFile.empty()) {
    if (!ChartsOfFilter(Ansi(args.filterFile), request.chartFiles, error)) return false;
  } else if (!args.folder.empty()) {
    if (!ChartsOfFolder(Ansi(args.folder), request.chartFiles, error)) return false;
  } else {
    for (const std::string& c : args.charts) request.chartFiles.push_back(Ansi(c));
  }
  request.laboratory = Ansi(args.laboratory);
  // Without --user, the login name is recorded as the maker.
  request.madeBy = args.userName.empty() ? platform::LoginName() : Ansi(args.userName);
  return true;
}

} // namespace quintrel::batch
