/*
 * Checks how a transfer log becomes a print job: the heading that TransferLogPrnDoc builds, the
 * lines that TransferLogPrintLines passes through, and whole print runs through PrintTransferLog
 * and PrintAuditBook. Those runs draw onto a RecordingCanvas, whose texts are read back one job at
 * a time. Each print test follows the same order: a FakeMessages, a canvas given a page height, a
 * TPrnManager pointed at that canvas, then a TransferLog filled from SampleLog. Strings go in
 * through Ansi and are compared after Utf8, so letters such as Ü must survive the round trip.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/audit_book.h"
#include "app/transfer_journal.h"
#include "app/transfer_log_printout.h"
#include "core/cp1252.h"
#include "support/fake_messages.h"
#include "support/recording_canvas.h"
#include "support/scratch_dir.h"

using namespace quintrel;
using test::CanvasEvent;
using test::RecordingCanvas;

namespace {

// A short log shaped like a transfer's output: blank lines, a 60-character underscore rule closing
// each block, an export-file line holding a broken bar, an arrow line naming a chart, and a count
// line indented by 32 blanks. Later tests index into its seven entries: 1 is the export line, 4
// the chart line and 5 the count line.
std::vector<std::string> SampleLog() {
  return {
      "",
      Ansi(" Export-Datei: /labor/export/icp 2024|05.csv"),
      std::string(60, '_'),
      "",
      Ansi(" G   ---> /labor/karten/pb.mwk"),
      std::string(32, ' ') + Ansi("3 von 4 Werten übernommen"),
      std::string(60, '_'),
  };
}

} // namespace

// Called without arguments, the heading is one left-hand line and nothing more: no right-hand
// text, no note and no flags.
TEST(TransferLogPrintout, DocumentHasTheHeadingOnly) {
  const PrnDoc doc = TransferLogPrnDoc();
  EXPECT_EQ(doc.HeadCount, 1);
  EXPECT_EQ(Utf8(doc.HeadLeft[0]), "Übernahme-Protokoll");
  EXPECT_TRUE(doc.HeadRight[0].empty());
  EXPECT_TRUE(doc.HeadNote.empty());
  EXPECT_EQ(doc.DocFlags, 0);
}

// One print line comes back per log line, seven for seven. Index 1 keeps its broken bar through
// Utf8, and index 5 matches the input byte for byte, so nothing is added or reflowed.
TEST(TransferLogPrintout, LinesStayPlainText) {
  const auto lines = TransferLogPrintLines(SampleLog());
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(Utf8(lines[1]), " Export-Datei: /labor/export/icp 2024¦05.csv");
  EXPECT_EQ(lines[5], SampleLog()[5]);
}

// The log is printed twice, first from the TransferLog and then from its Lines(). Each call forms
// its own job and leaves the manager empty, so the second job does not carry the first job's
// lines.
TEST(TransferLogPrintout, EachPrintPrintsTheWholeLogAgain) {
  test::FakeMessages messages;
  RecordingCanvas canvas;
  canvas.pageHeight = 1484;
  TPrnManager manager;
  manager.SetCanvas(&canvas);
  TransferLog log;
  for (const std::string& l : SampleLog()) log.Add(l);

  PrintTransferLog(manager, log);
  PrintTransferLog(manager, log.Lines());
  EXPECT_TRUE(manager.IsEmpty());
  ASSERT_EQ(canvas.Jobs(), 2);
  for (int job = 1; job <= 2; ++job) {
    const auto texts = canvas.TextsOfJob(job);
    ASSERT_GE(texts.size(), 3u);
    // The second text of job 1 reads " - 1 - " and that of job 2 reads " - 2 - ". The bold title
    // follows at index 2, and the closing rule is the last text.
    EXPECT_EQ(texts[1].text, " - " + std::to_string(job) + " - ");
    EXPECT_EQ(Utf8(texts[2].text), "Übernahme-Protokoll");
    EXPECT_TRUE(texts[2].bold);
    EXPECT_EQ(Utf8(texts.back().text), std::string(60, '_'));
    int found = 0;
    for (const CanvasEvent& t : texts)
      if (Utf8(t.text) == std::string(32, ' ') + "3 von 4 Werten übernommen") ++found;
    EXPECT_EQ(found, 1);
  }
  EXPECT_TRUE(messages.dialogs.empty());
}

// Two empty texts give the same one-line heading as no arguments. A user and a filter each add a
// line, three in all.
TEST(TransferLogPrintout, HeadingNamesUserAndFilterAndTheNotesArePrinted) {
  const PrnDoc plain = TransferLogPrnDoc("", "");
  EXPECT_EQ(plain.HeadCount, 1);

  const PrnDoc doc = TransferLogPrnDoc("Dr. Anna Berger", "/labor/filter/wasser.xfl");
  EXPECT_EQ(doc.HeadCount, 3);
  EXPECT_EQ(Utf8(doc.HeadLeft[0]), "Übernahme-Protokoll");
  EXPECT_EQ(doc.HeadLeft[1], "Benutzer: Dr. Anna Berger");
  EXPECT_EQ(doc.HeadLeft[2], "Filter: /labor/filter/wasser.xfl");
  // A heading line holds 60 characters: a long path keeps its end.
  const std::string longPath = "/mnt/server/qualitaetssicherung/wasserlabor/filter/2024/ionenchromatographie.xfl";
  const PrnDoc cut = TransferLogPrnDoc("Tom Schulz", longPath);
  // Worked through: "Filter: ..." takes 11 characters, which leaves 49 of the 60 for the end of
  // the path, so the start of the long path is dropped.
  EXPECT_EQ(cut.HeadLeft[2].size(), 60u);
  EXPECT_EQ(cut.HeadLeft[2].substr(0, 11), "Filter: ...");
  EXPECT_EQ(cut.HeadLeft[2].substr(11), longPath.substr(longPath.size() - 49));

  test::FakeMessages messages;
  RecordingCanvas canvas;
  canvas.pageHeight = 1484;
  TPrnManager manager;
  manager.SetCanvas(&canvas);
  TransferLog log;
  for (const std::string& l : SampleLog()) log.Add(l);
  // A note added to the log prints once, indented by 36 blanks rather than the 32 of the count
  // line.
  log.AddNote(Ansi("Wert 2500 vom 05.03.24 08:05: außerhalb der Kontrollgrenzen (1-3s)"));
  // SetRunInfo feeds the same user and filter into the printed heading, where they land at text
  // indexes 3 and 4, directly after the title.
  log.SetRunInfo("Dr. Anna Berger", "/labor/filter/wasser.xfl");
  PrintTransferLog(manager, log);
  const auto texts = canvas.TextsOfJob(1);
  ASSERT_GE(texts.size(), 5u);
  EXPECT_EQ(texts[3].text, "Benutzer: Dr. Anna Berger");
  EXPECT_EQ(texts[4].text, "Filter: /labor/filter/wasser.xfl");
  int notes = 0;
  for (const CanvasEvent& t : texts)
    if (Utf8(t.text) == std::string(36, ' ') + "Wert 2500 vom 05.03.24 08:05: außerhalb der Kontrollgrenzen (1-3s)") ++notes;
  EXPECT_EQ(notes, 1);
}

// An undone run's log printed: the mark above the log, the reason under it; and the
// protocol book printed under its own heading with the period.
TEST(TransferLogPrintout, AnUndoneRunIsMarkedAndTheProtocolBookPrints) {
  // A finished journal run is saved into the scratch directory, and an undo event with a reason is
  // appended to the audit book there. The printout reaches both through the journal file name set
  // on the log.
  test::ScratchDir dir;
  JournalRun run;
  run.file = JournalDir(dir.Dir()) + "/20240314-081500-000-ABCDEFGH.jnl";
  run.time = "14.03.2024 08:15:00";
  run.user = "Berger";
  run.charts = {{"/labor/karten/pb.mwk", "", "1:0", {"2:0"}}};
  run.finished = true;
  run.undone = "14.03.2024 09:30:12 (Huber)";
  ASSERT_TRUE(SaveJournalRun(run));
  AuditEvent undo;
  undo.kind = AuditKindUndo();
  undo.time = "14.03.2024 09:30:12";
  undo.user = "Huber";
  undo.journal = run.file;
  undo.reason = Ansi("Säule getauscht");
  ASSERT_TRUE(AppendAuditEvent(dir.Dir(), undo));

  test::FakeMessages messages;
  RecordingCanvas canvas;
  canvas.pageHeight = 1484;
  TPrnManager manager;
  manager.SetCanvas(&canvas);
  TransferLog log;
  for (const std::string& l : SampleLog()) log.Add(l);
  log.SetJournalFile(run.file);
  PrintTransferLog(manager, log);
  std::vector<std::string> printed;
  for (const CanvasEvent& t : canvas.TextsOfJob(1)) printed.push_back(Utf8(t.text));
  // The mark gives the undo time without its seconds, followed by the user. The reason line must
  // come directly after the mark, and both must come before the log's chart line, SampleLog index
  // 4.
  const auto mark = std::find(printed.begin(), printed.end(), " Rückgängig gemacht am 14.03.2024 09:30 von Huber");
  ASSERT_NE(mark, printed.end()) << ::testing::PrintToString(printed);
  ASSERT_NE(mark + 1, printed.end());
  EXPECT_EQ(*(mark + 1), " Grund: Säule getauscht");
  EXPECT_LT(mark - printed.begin(), std::find(printed.begin(), printed.end(), Utf8(SampleLog()[4])) - printed.begin());

  // The audit book read back from the same directory prints as job 2 under its own heading. The
  // period follows "Zeitraum: ", and the reason is indented by four blanks.
  PrintAuditBook(manager, ReadAuditBook(dir.Dir()), "14.03.2024 bis 14.03.2024");
  printed.clear();
  for (const CanvasEvent& t : canvas.TextsOfJob(2)) printed.push_back(Utf8(t.text));
  EXPECT_NE(std::find(printed.begin(), printed.end(), "Protokollbuch"), printed.end()) << ::testing::PrintToString(printed);
  EXPECT_NE(std::find(printed.begin(), printed.end(), "Zeitraum: 14.03.2024 bis 14.03.2024"), printed.end());
  EXPECT_NE(std::find(printed.begin(), printed.end(), "    Grund: Säule getauscht"), printed.end());
  EXPECT_TRUE(messages.dialogs.empty());
}
