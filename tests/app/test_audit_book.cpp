// The protocol book: the date range with both days included, runs and undos of
// earlier versions read from their journal files, and CSV fields that hold the
// separator or quotes.
#include <gtest/gtest.h>

#include "app/audit_book.h"
#include "app/transfer_journal.h"
#include "core/cp1252.h"
#include "core/paths.h"
#include "support/scratch_dir.h"

using namespace quintrel;
using namespace quintrel::test;

namespace {

// Builds an event of the given kind at the given time, always by the same user, so each test sets
// only the fields it checks.
AuditEvent At(const std::string& time, const std::string& kind = AuditKindRun()) {
  AuditEvent e;
  e.kind = kind;
  e.time = time;
  e.user = "Berger";
  return e;
}

} // namespace

TEST(AuditBook, TheRangeIncludesBothDaysAndAnOpenEndTakesEverything) {
  // The four events sit on either side of the March boundaries: the last second of 29 February,
  // the first second of March, the last second of March and the first second of April.
  const std::vector<AuditEvent> events = {At("29.02.2024 23:59:59"), At("01.03.2024 00:00:00"),
                                          At("31.03.2024 23:59:59"), At("01.04.2024 00:00:00")};
  struct Case {
    ReportDate from, to;
    std::size_t count;
  };
  // Each case is a day range with both ends included and the number of the four events inside it;
  // a default ReportDate leaves that end open. For example, 1 to 31 March takes the second and
  // third event (2), and a range from 2 April takes none, because the last event is on 1 April.
  const Case cases[] = {
      {{2024, 3, 1}, {2024, 3, 31}, 2},
      {{2024, 2, 29}, {2024, 2, 29}, 1},
      {{}, {2024, 3, 1}, 2},
      {{2024, 3, 2}, {}, 2},
      {{}, {}, 4},
      {{2024, 4, 2}, {}, 0},
  };
  // The message gives both range keys, so a failing case can be told apart.
  for (const Case& c : cases)
    EXPECT_EQ(EventsBetween(events, c.from, c.to).size(), c.count) << c.from.Key() << "-" << c.to.Key();
}

TEST(AuditBook, RunsOfEarlierVersionsAndTheirUndoComeFromTheJournal) {
  ScratchDir dir;
  JournalRun old;
  // The journal sits in JournalDir of the program directory, which is where ReadAuditBook looks
  // for runs of earlier versions.
  old.file = JoinPath(JournalDir(dir.Dir()), "20240305-081500-000-ALT00000.jnl");
  old.time = "05.03.2024 08:15:00";
  old.user = "Berger";
  old.filter = "/f/wasser.xfl";
  old.exportFile = "/e/lauf.csv";
  old.charts = {{"/k/nitrat.mwk", "/gen/1", "1:0", {"2:0"}}};
  old.finished = true;
  // The undone text holds the undo time with the user in parentheses; the book turns it into a
  // separate undo event with that time and user.
  old.undone = "06.03.2024 09:00:00 (Huber)";
  ASSERT_TRUE(SaveJournalRun(old));
  // A run that changed no chart is not in the book.
  JournalRun idle = old;
  idle.file = JoinPath(JournalDir(dir.Dir()), "20240304-081500-000-LEER0000.jnl");
  // With no charts this run is left out of the book; clearing undone keeps it from adding an undo
  // event as well.
  idle.charts.clear();
  idle.undone.clear();
  ASSERT_TRUE(SaveJournalRun(idle));
  // A run of this version: its event, not the journal, speaks for it.
  AuditEvent recorded = At("07.03.2024 10:00:00");
  // The event names its journal by file name only; a journal of that name is saved below, so this
  // run exists both as an event and as a journal and must appear once.
  recorded.journal = "20240307-100000-000-NEU00000.jnl";
  recorded.charts = {{"/k/sulfat.mwk", {"Wert 1 vom 07.03.24 09:00"}, {}, {}}};
  ASSERT_TRUE(AppendAuditEvent(dir.Dir(), recorded));
  JournalRun recordedRun = old;
  recordedRun.file = JoinPath(JournalDir(dir.Dir()), recorded.journal);
  recordedRun.time = recorded.time;
  recordedRun.undone.clear();
  ASSERT_TRUE(SaveJournalRun(recordedRun));

  // Expected in time order: the old run (5 March), its undo (6 March) and the recorded event (7
  // March); the idle run adds nothing.
  const AuditBook book = ReadAuditBook(dir.Dir());
  EXPECT_TRUE(book.damaged.empty());
  ASSERT_EQ(book.events.size(), 3u);
  EXPECT_EQ(book.events[0].kind, AuditKindRun());
  EXPECT_EQ(book.events[0].charts.size(), 1u);
  EXPECT_EQ(book.events[1].kind, AuditKindUndo());
  EXPECT_EQ(book.events[1].time, "06.03.2024 09:00:00");
  EXPECT_EQ(book.events[1].user, "Huber");
  EXPECT_EQ(EventTitle(book.events[1], book.events), Ansi("06.03.2024 09:00:00  Rückgängig der Übernahme vom 05.03.2024 08:15:00"));
  // The taken value is the event's; the journal saved for the same run is not read in its place.
  EXPECT_EQ(book.events[2].charts[0].taken.size(), 1u) << "the event, with its values";
  // The row of the run carries a note of its undo, which is found among all the events passed in.
  EXPECT_EQ(BookRow(book.events[0], book.events).note, Ansi("rückgängig gemacht am 06.03.2024 09:00:00 von Huber"));
}

TEST(AuditBook, CsvQuotesFieldsWithTheSeparatorOrQuotes) {
  AuditEvent undo = At("06.03.2024 09:00:00", AuditKindUndo());
  // The reason holds both quotes and the separator ";", so its CSV field must be quoted, with the
  // inner quotes doubled.
  undo.reason = Ansi("Charge \"7\"; Säule neu");
  const std::string csv = AuditBookCsv({undo});
  // The CSV text is UTF-8 (the byte pairs are ü and ä), the date is written year first with the
  // time in its own field, and the row ends in CRLF.
  EXPECT_NE(csv.find("R\xC3\xBC" "ckg\xC3\xA4ngig;2024-03-06;09:00:00;Berger;;;;;\"Charge \"\"7\"\"; S\xC3\xA4ule neu\";;;;;;;;\r\n"),
            std::string::npos)
      << csv;
}
