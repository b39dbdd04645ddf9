// The audit trail through quintrel-batch on a fresh copy of the demo workspace: a
// run and its undo with a reason leave one event each, naming exactly the values
// that went into and out of each chart; "journal" lists them, as CSV too, within
// a date range; runs of versions without a trail are listed from their journal.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <set>

#include "app/audit_trail.h"
#include "core/cp1252.h"
#include "core/date_time.h"
#include "platform/platform.h"

#include "support/batch_tool.h"
#include "support/chart_fixture.h"
#include "support/demo_batch_test.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;
using quintrel::test::Args;
using quintrel::test::Count;
using quintrel::test::ReadRaw;
using quintrel::test::operator+;
using Result = quintrel::test::ToolResult;

namespace {

// The five charts that a run with wasser.xfl and labor_2024-03.csv writes to; the event checks
// below expect exactly this many.
const char* const kCharts[] = {"nitrat.mwk", "sulfat.mwk", "nitrat_blind.bwk", "nitrat_wfr.wfk", "sulfat_sw.spk"};

// mktime normalises an out-of-range day, so 31.01 plus 1 gives 01.02. Noon leaves room for a
// one-hour shift without changing the date. The result is "DD.MM.YYYY" in 10 characters, which
// fits the buffer.
std::string Today(int addDays = 0) {
  const quintrel::platform::LocalTime t = quintrel::platform::Now();
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day + addDays;
  tm.tm_hour = 12;
  std::mktime(&tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%d.%m.%Y", &tm);
  return buf;
}

class BatchJournal : public quintrel::test::DemoBatchTest {
protected:
  Result Transfer() { return TransferDemo("wasser.xfl", "labor_2024-03.csv"); }
  Result Journal(const Args& more = {}) { return Run(Args{"journal", "--home", home} + more); }
  std::string Chart(const std::string& name) const { return home + "/karten/" + name; }
  // The chart's data lines in the trail's form.
  std::multiset<std::string> Values(const std::string& name) const {
    std::multiset<std::string> v;
    for (const std::string& l :
         quintrel::test::SectionLines(quintrel::test::ReadEncodedLines(Chart(name)), "[DATA]"))
      v.insert(quintrel::AuditValueOfLine(l));
    return v;
  }
};

// Removes one occurrence of a for each element of b; elements of b that are missing from a are
// ignored. For example, {x, x, y} minus {x, z} gives {x, y}.
std::multiset<std::string> Difference(const std::multiset<std::string>& a, const std::multiset<std::string>& b) {
  std::multiset<std::string> d = a;
  for (const std::string& x : b) {
    auto it = d.find(x);
    if (it != d.end()) d.erase(it);
  }
  return d;
}

} // namespace

TEST_F(BatchJournal, ARunAndItsUndoWithAReasonLeaveOneEventEachWithTheirValues) {
  std::map<std::string, std::multiset<std::string>> before, after;
  for (const char* c : kCharts) before[c] = Values(c);
  ASSERT_EQ(Transfer().rc, 0);
  for (const char* c : kCharts) after[c] = Values(c);

  const Result undo = Run({"undo", "--home", home, "--yes", "--reason", "falsche Charge, Säule neu"});
  ASSERT_EQ(undo.rc, 0) << undo.err;
  EXPECT_EQ(Count(undo.out, " Grund: falsche Charge, Säule neu\n"), 1) << undo.out;
  // Two charts lose 7 values and three lose 5, which gives the total of 29.
  EXPECT_EQ(Count(undo.out, "7 Werte entfernt"), 2) << undo.out;
  EXPECT_EQ(Count(undo.out, "5 Werte entfernt"), 3);
  EXPECT_EQ(Count(undo.out, "5 von 5 Kontrollkarten zurückgesetzt, 29 Werte entfernt"), 1);

  // The events come in order of occurrence: the run first, then its undo.
  const std::vector<quintrel::AuditEvent> events = quintrel::ReadAuditEvents(home);
  ASSERT_EQ(events.size(), 2u);
  const quintrel::AuditEvent& run = events[0];
  const quintrel::AuditEvent& undone = events[1];
  EXPECT_EQ(run.kind, quintrel::AuditKindRun());
  EXPECT_EQ(run.user, "Dr. Anna Berger");
  // A SHA-256 digest written in hex has 64 characters.
  EXPECT_EQ(run.exportSha256.size(), 64u);
  EXPECT_EQ(undone.kind, quintrel::AuditKindUndo());
  // The reason is stored in its CP1252 form, not in the UTF-8 it was typed in.
  EXPECT_EQ(undone.reason, quintrel::Ansi("falsche Charge, Säule neu"));
  EXPECT_EQ(undone.journal, run.journal);
  ASSERT_EQ(run.charts.size(), 5u);
  ASSERT_EQ(undone.charts.size(), 5u);
  // Both events list the charts in the same order; each is matched to the snapshots by the file
  // name of its recorded path.
  for (std::size_t i = 0; i < 5; ++i) {
    const std::string name = fs::path(run.charts[i].chart).filename().string();
    const std::multiset<std::string> added = Difference(after[name], before[name]);
    EXPECT_EQ(std::multiset<std::string>(run.charts[i].taken.begin(), run.charts[i].taken.end()), added) << name;
    EXPECT_EQ(undone.charts[i].chart, run.charts[i].chart);
    EXPECT_EQ(std::multiset<std::string>(undone.charts[i].taken.begin(), undone.charts[i].taken.end()), added)
        << name << ": the undo took out what the run put in";
  }

  const Result listed = Journal();
  EXPECT_EQ(listed.rc, 0) << listed.err;
  EXPECT_EQ(Count(listed.out, "  Übernahme\n"), 1) << listed.out;
  EXPECT_EQ(Count(listed.out, "  Rückgängig der Übernahme vom " + quintrel::Utf8(run.time)), 1);
  EXPECT_EQ(Count(listed.out, "Rückgängig gemacht am " + quintrel::Utf8(undone.time)), 1);
  EXPECT_EQ(Count(listed.out, "Grund: falsche Charge, Säule neu"), 2);
  EXPECT_EQ(Count(listed.out, "nitrat.mwk: 7 übernommen"), 1);
  EXPECT_EQ(Count(listed.out, "nitrat.mwk: 7 Werte entfernt"), 1);
  // 29 values taken plus 29 removed, each printed on its own "Wert" line.
  EXPECT_EQ(Count(Journal({"--werte"}).out, "        Wert "), 58) << "each value taken and removed";
}

TEST_F(BatchJournal, CsvHasARowPerChartAndEventWithinTheDateRange) {
  ASSERT_EQ(Transfer().rc, 0);
  const std::string csv = scratch.File("buch.csv");
  struct Case {
    Args range;
    int rows;  // without the header
  };
  // The run produces one row per chart, so 5 rows. A range ending yesterday or starting tomorrow
  // leaves out the run made today.
  const Case cases[] = {
      {{}, 5},
      {{"--from", Today()}, 5},
      {{"--from", Today(), "--to", Today()}, 5},
      {{"--to", Today(-1)}, 0},
      {{"--from", Today(1)}, 0},
  };
  for (const Case& c : cases) {
    const Result r = Journal(Args{"--csv", csv} + c.range);
    ASSERT_EQ(r.rc, 0) << r.err;
    const std::string text = ReadRaw(csv);
    // The file starts with a UTF-8 byte order mark and ends each line with CRLF.
    ASSERT_EQ(text.rfind("\xEF\xBB\xBF" "Art;Datum;Uhrzeit;Benutzer;Filter;Export-Datei;SHA-256;Journal;Grund;"
                         "Rückgängig gemacht;Karte;Werte übernommen;Werte entfernt;Werte ausgelassen;"
                         "Werte zurückgehalten;Ausgelassene Werte;Zurückgehaltene Werte\r\n",
                         0),
              0u)
        << text;
    // Each data row and the header end in CRLF, so an empty range still leaves one.
    EXPECT_EQ(Count(text, "\r\n"), c.rows + 1) << (c.range.empty() ? "" : c.range.back());
  }
  // The last export, without a range, leaves all five rows in the file for the checks below.
  Journal(Args{"--csv", csv});
  const std::string text = ReadRaw(csv);
  // The CSV writes dates as YYYY-MM-DD, so "05.03.2024" becomes "2024-03-05".
  const std::string iso = Today().substr(6, 4) + "-" + Today().substr(3, 2) + "-" + Today().substr(0, 2);
  EXPECT_EQ(Count(text, "Übernahme;" + iso + ";"), 5) << text;
  // Nitrate took 7 values; the removed-count and both value lists stay empty, and the skipped and
  // held counts are 0.
  EXPECT_EQ(Count(text, "nitrat.mwk;7;;0;0;;\r\n"), 1) << text;
}

TEST_F(BatchJournal, ARunWithoutAnAuditFileIsListedFromItsJournal) {
  ASSERT_EQ(Transfer().rc, 0);
  // Only the .akte audit files are deleted; the run's journal stays.
  for (const auto& e : fs::directory_iterator(home + "/journal"))
    if (e.path().extension() == ".akte") fs::remove(e.path());
  const Result listed = Journal();
  EXPECT_EQ(listed.rc, 0);
  EXPECT_EQ(Count(listed.out, "  Übernahme\n"), 1) << listed.out;
  EXPECT_EQ(Count(listed.out, "nitrat.mwk: 0 übernommen"), 1) << "the journal knows no values";
}

TEST_F(BatchJournal, AWrongCallIsAUsageError) {
  // An impossible date, a range that ends before it starts, --to without a value and an unknown
  // option each end with exit code 2.
  const Args calls[] = {{"--from", "31.02.2024"}, {"--from", "02.03.2024", "--to", "01.03.2024"},
                        {"--to"}, {"--bis", "01.03.2024"}};
  for (const Args& a : calls) {
    const Result r = Journal(a);
    EXPECT_EQ(r.rc, 2) << a[0] << r.err;
  }
  // A CSV path in a missing directory cannot be written, which gives exit code 1, not a usage
  // error.
  EXPECT_EQ(Journal({"--csv", home + "/fehlt/buch.csv"}).rc, 1);
}
