// The audit trail: events written once each, read back oldest first, instances
// writing at the same time never lose one, and a file that is not exactly as written
// is listed as damaged instead of read.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "app/audit_trail.h"
#include "app/transfer_journal.h"
#include "core/cp1252.h"
#include "core/file_bytes.h"
#include "core/paths.h"
#include "support/scratch_dir.h"

using namespace quintrel;
using namespace quintrel::test;
namespace fs = std::filesystem;

namespace {

// A run event with every field filled: a user name with an umlaut turned into Windows-1252 by
// Ansi, a full journal path, and two charts, the first with taken and left-out values and the
// second with one held value.
AuditEvent SampleRun() {
  AuditEvent e;
  e.kind = AuditKindRun();
  e.time = "05.03.2024 08:15:00";
  e.user = Ansi("Dr. Anna Bürger");
  e.filter = "/labor/filter/wasser.xfl";
  e.exportFile = "/labor/export/lauf.csv";
  e.exportSha256 = std::string(64, 'a');
  e.journal = "/labor/journal/20240305-081500-000-abcdefgh.jnl";
  e.charts = {{"/k/a.mwk", {"Wert 2500 vom 05.03.24 08:05", "Wert 2510 vom 05.03.24 09:05"},
               {"Wert 9999 vom 05.03.24 10:05"}, {}},
              {"/k/b.mwk", {}, {}, {"Wert 7 vom 05.03.24 11:00"}}};
  return e;
}

// Collects the files with the ".akte" extension in the journal directory, so a test can count what
// is on disk.
std::vector<fs::path> AuditFiles(const std::string& progDir) {
  std::vector<fs::path> files;
  for (const auto& f : fs::directory_iterator(JournalDir(progDir)))
    if (f.path().extension() == ".akte") files.push_back(f.path());
  return files;
}

} // namespace

TEST(AuditTrail, AnEventReadsBackAsWrittenWithTheJournalByItsNameOnly) {
  ScratchDir dir;
  AuditEvent undo = SampleRun();
  undo.kind = AuditKindUndo();
  // The reason holds CR LF; the read-back expects each of the two bytes as a space, so a value
  // never runs onto a second line of the file.
  undo.reason = "falsche Charge\r\nzweite Zeile";
  undo.charts = {{"/k/a.mwk", {}, {}, {}}};
  ASSERT_TRUE(AppendAuditEvent(dir.Dir(), SampleRun()));
  ASSERT_TRUE(AppendAuditEvent(dir.Dir(), undo));

  const AuditTrail trail = ReadAuditTrail(dir.Dir());
  ASSERT_EQ(trail.events.size(), 2u);
  EXPECT_TRUE(trail.damaged.empty());
  const AuditEvent& run = trail.events[0];
  EXPECT_EQ(run.kind, AuditKindRun()) << "oldest first";
  EXPECT_EQ(run.user, Ansi("Dr. Anna Bürger"));
  // Written with a full path, the journal reads back as its file name alone.
  EXPECT_EQ(run.journal, "20240305-081500-000-abcdefgh.jnl");
  ASSERT_EQ(run.charts.size(), 2u);
  EXPECT_EQ(run.charts[0].taken, SampleRun().charts[0].taken);
  EXPECT_EQ(run.charts[0].leftOut, SampleRun().charts[0].leftOut);
  EXPECT_EQ(run.charts[1].held, SampleRun().charts[1].held);
  EXPECT_EQ(trail.events[1].reason, "falsche Charge  zweite Zeile") << "a value stays on its line";

  // The journal reader of the runs passes the trail by.
  JournalRun last;
  // The trail files lie in the journal directory, yet LastJournalRun finds no run, so they are not
  // taken for journals.
  EXPECT_EQ(LastJournalRun(dir.Dir(), last), JournalFind::None);
}

TEST(AuditTrail, InstancesWritingAtOnceKeepEveryEvent) {
  ScratchDir dir;
  // Four threads append 25 events each to the same directory; exactly 100 events and no damaged
  // file must come back.
  constexpr int kThreads = 4, kEach = 25;
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t)
    writers.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        AuditEvent e = SampleRun();
        // The reason ("thread/index") makes every event differ from the others.
        e.reason = std::to_string(t) + "/" + std::to_string(i);
        EXPECT_TRUE(AppendAuditEvent(dir.Dir(), e));
      }
    });
  for (auto& w : writers) w.join();
  const AuditTrail trail = ReadAuditTrail(dir.Dir());
  EXPECT_EQ(trail.events.size(), static_cast<std::size_t>(kThreads * kEach));
  EXPECT_TRUE(trail.damaged.empty());
}

TEST(AuditTrail, ADamagedOrCutOffFileIsListedAsDamagedAndTheOthersRead) {
  ScratchDir dir;
  ASSERT_TRUE(AppendAuditEvent(dir.Dir(), SampleRun()));
  // AuditEventText gives the exact text a trail file holds, so the damaged files below are built
  // from it.
  const std::string text = AuditEventText(SampleRun());
  const std::string dirName = JournalDir(dir.Dir());
  struct Case {
    const char* name;
    std::string content;
  };
  std::string changed = text;
  // Changing one digit keeps the layout intact, so only the checksum can reveal the change.
  changed[changed.find("2510")] = '3';
  // The four files hold half the text, the text up to the checksum line, the text with one changed
  // digit, and nothing; their time stamps lie before the good event's, and damaged is expected in
  // this order.
  const std::vector<Case> cases = {
      {"20240101-000000-000-cut.akte", text.substr(0, text.size() / 2)},
      {"20240101-000000-001-nosum.akte", text.substr(0, text.find("Pruefsumme="))},
      {"20240101-000000-002-changed.akte", changed},
      {"20240101-000000-003-empty.akte", ""},
  };
  for (const Case& c : cases) ASSERT_TRUE(WriteFileSafely(JoinPath(dirName, c.name), c.content));

  const AuditTrail trail = ReadAuditTrail(dir.Dir());
  EXPECT_EQ(trail.events.size(), 1u);
  ASSERT_EQ(trail.damaged.size(), cases.size());
  // damaged holds paths; only the names are compared.
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(ExtractName(trail.damaged[i]), cases[i].name);
  // Reading moves and deletes nothing: the four damaged files and the good one remain.
  EXPECT_EQ(AuditFiles(dir.Dir()).size(), cases.size() + 1) << "nothing removed";
}

TEST(AuditTrail, AChartLineGivesTheValueAsTheLogNamesIt) {
  // A chart line is split at "^": the value and the date with its time become the log's wording,
  // and the double space between date and time becomes one.
  EXPECT_EQ(AuditValueOfLine("2500^05.03.24  08:05^1^Charge 7"), "Wert 2500 vom 05.03.24 08:05");
  // Spaces around the value are dropped; a line without a time gives the date alone.
  EXPECT_EQ(AuditValueOfLine(" 12,5 ^05.03.24^^"), "Wert 12,5 vom 05.03.24");
  // An empty value gives an empty text, not a value.
  EXPECT_EQ(AuditValueOfLine("^05.03.24  08:05"), "");
}
