// A full disk or any other failing file operation during a transfer, and a chart
// rewritten meanwhile by a program that ignores the lock files: no chart loses or
// doubles a value, the log reports values as taken only for charts that hold
// them, the user is told in German, and a repeated run completes the work.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "core/cp1252.h"
#include "core/date_time.h"
#include "core/file_objects.h"
#include "core/locks.h"
#include "core/paths.h"
#include "core/text_util.h"
#include "support/crash_fixture.h"
#include "support/fake_messages.h"

namespace quintrel::test {
namespace {

constexpr int kEntries = CrashFixture::kEntries;
constexpr int kValuesPerEntry = 10;
const std::size_t kChartOfEntry[kEntries + 1] = {0, 0, 1, 2, 0, 3, 4, 5, 6, 7, 8, 9, 10};

// The last line of entry r's block in the log (besides QC notes): its outcome.
std::string EntryOutcomeLine(const TransferLog& log, int r) {
  const auto& lines = log.Lines();
  int entry = 0;
  std::string outcome;
  for (std::size_t i = 4; i + 1 < lines.size(); ++i) {
    // QC notes stand further in and follow the outcome.
    if (lines[i].rfind(std::string(TransferLog::kNoteIndent, ' '), 0) == 0) continue;
    const bool indented = lines[i].rfind(std::string(TransferLog::kIndent, ' '), 0) == 0;
    if (!indented) ++entry;
    else if (entry == r) outcome = TrimText(lines[i], kTrimBoth);
  }
  return outcome;
}

// Data lines of a chart that carry one of entry r's hand-over values (matched by
// date-time and value, and the run's origin).
int ValuesOfEntryInChart(const CrashFixture& f, int r) {
  std::vector<std::string> handOver;
  {
    TTxtRFile reader;
    reader.Open(f.HandOver(), kShareShared);
    while (!reader.AtEof) {
      std::vector<std::string> fields = SplitText(reader.ReadLn(), '^', 4);
      if (ParseNumber(fields[1]).intValue == r) handOver.push_back(fields[2] + "^" + fields[0]);
    }
  }
  int found = 0;
  for (const std::string& line : SectionLines(ReadEncodedLines(f.Chart(kChartOfEntry[r])), "[DATA]")) {
    std::vector<std::string> fields = SplitText(line, '^', 4);
    if (fields[2] != "Berger / lauf.csv") continue;
    for (const std::string& h : handOver)
      if (h == fields[0] + "^" + fields[1]) ++found;
  }
  return found;
}

bool InTimeOrder(const std::vector<std::string>& data) {
  for (std::size_t i = 1; i < data.size(); ++i) {
    if (CompareDateTime(SplitText(data[i - 1], '^', 4)[1], SplitText(data[i], '^', 4)[1]) < 0) return false;
  }
  return true;
}

std::vector<std::vector<std::string>> UndisturbedCharts() {
  ScratchDir dir;
  CrashFixture f(dir.Dir());
  platform::ClearFault();
  RunTransfer(f.Input(), nullptr);
  return ChartStates(f);
}

int OperationsOfARun() {
  ScratchDir dir;
  CrashFixture f(dir.Dir());
  platform::ClearFault();
  RunTransfer(f.Input(), nullptr);
  return platform::MutatingOpCount();
}

TEST(WriteFailures, EverySingleFailingFileOperationLosesAndDoublesNothing) {
  UseMemoryTempDir();
  const auto reference = UndisturbedCharts();
  const int operations = OperationsOfARun();
  int failedRewrites = 0;
  for (int n = 1; n <= operations; ++n) {
    SCOPED_TRACE("file operation " + std::to_string(n) + " fails");
    ScratchDir dir;
    CrashFixture f(dir.Dir());
    const auto before = ChartStates(f);
    FakeMessages messages;
    platform::SetFault(n, platform::FaultMode::Fail);
    const TransferLog log = RunTransfer(f.Input(), nullptr);
    platform::ClearFault();

    for (int r = 1; r <= kEntries; ++r) {
      SCOPED_TRACE("entry " + std::to_string(r));
      const std::string outcome = EntryOutcomeLine(log, r);
      if (outcome == LogTaken(kValuesPerEntry, kValuesPerEntry)) {
        EXPECT_EQ(ValuesOfEntryInChart(f, r), kValuesPerEntry);
      } else {
        // Refused or not written: none of its values, and the user was told.
        EXPECT_TRUE(outcome == LogWriteFailed() || outcome == LogNoAccess()) << Utf8(outcome);
        EXPECT_EQ(ValuesOfEntryInChart(f, r), 0);
        EXPECT_FALSE(messages.dialogs.empty());
        if (outcome == LogWriteFailed()) ++failedRewrites;
      }
    }
    for (std::size_t i = 0; i < CrashChartNames().size(); ++i) {
      const auto now = ReadEncodedLines(f.Chart(i));
      const auto data = SectionLines(now, "[DATA]");
      EXPECT_TRUE(InTimeOrder(data)) << CrashChartNames()[i];
      // Every line the chart held before is still there.
      for (const std::string& old : SectionLines(before[i], "[DATA]"))
        EXPECT_EQ(std::count(data.begin(), data.end(), old), 1) << old;
    }
    for (const auto& d : messages.dialogs) EXPECT_EQ(d.kind, dkError);

    // A lock the failed deletion left behind blocks until it is stale; then the
    // repeated run completes the work.
    for (std::size_t i = 0; i < CrashChartNames().size(); ++i)
      if (FileExists(LockFileName(f.Chart(i)))) AgeFile(Utf8(LockFileName(f.Chart(i))), std::chrono::hours(7));
    RunTransfer(f.Input(), nullptr);
    EXPECT_EQ(ChartStates(f), reference);
    if (HasFailure()) break;
  }
  EXPECT_GT(failedRewrites, 0);
  std::cout << "[ figures  ] failing operations tried " << operations << ", rewrites refused " << failedRewrites
            << "\n";
}

TEST(WriteFailures, FullDiskKeepsTheOldChartAndTellsTheUser) {
  // The first failing write that hits a chart's rewrite: the disk is full.
  const int operations = OperationsOfARun();
  for (int n = 1; n <= operations; ++n) {
    ScratchDir dir;
    CrashFixture f(dir.Dir());
    const std::string oldBytes = ReadRaw(f.Chart(1));
    FakeMessages messages;
    platform::SetFault(n, platform::FaultMode::Fail);
    const TransferLog log = RunTransfer(f.Input(), nullptr);
    platform::ClearFault();
    if (EntryOutcomeLine(log, 2) != LogWriteFailed() || messages.dialogs.empty() ||
        messages.LastText().find("Schreibfehler!") == std::string::npos)
      continue;
    SCOPED_TRACE("file operation " + std::to_string(n));
    ASSERT_EQ(messages.dialogs.size(), 1u);
    EXPECT_EQ(messages.dialogs[0].position, 4);
    EXPECT_TRUE(messages.dialogs[0].beepBefore);
    EXPECT_EQ(ReadRaw(f.Chart(1)), oldBytes);
    EXPECT_FALSE(FileExists(LockFileName(f.Chart(1))));
    EXPECT_TRUE(FilesEndingIn(dir.Dir(), ".tmp").empty());
    const auto& lines = log.Lines();
    const auto at = std::find(lines.begin(), lines.end(), "  E   ---> " + f.Chart(1));
    ASSERT_NE(at, lines.end());
    EXPECT_EQ(Utf8(*(at + 1)), std::string(32, ' ') +
                                   "Kontrollkarte konnte nicht geschrieben werden. Keine Werte übernommen!");
    // The other charts got their values.
    EXPECT_EQ(EntryOutcomeLine(log, 1), LogTaken(kValuesPerEntry, kValuesPerEntry));
    EXPECT_EQ(EntryOutcomeLine(log, 3), LogTaken(kValuesPerEntry, kValuesPerEntry));
    return;
  }
  FAIL() << "no failing write hit the second chart's rewrite";
}

// Rewrites a chart "behind the program's back" while the transfer shows its
// warning about a chart with more than 3000 entries, between loading and writing.
class IntrudingMessages : public FakeMessages {
public:
  int ShowDialog(const DlgRequest& request) override {
    if (intrude) intrude();
    intrude = nullptr;
    return FakeMessages::ShowDialog(request);
  }
  std::function<void()> intrude;
};

TEST(ChangedOnDisk, ChartRewrittenByAnotherProgramIsKeptAndTheRunGoesOn) {
  struct Case {
    const char* what;
    std::function<void(const std::string& chart)> change;
  };
  const Case cases[] = {
      {"same bytes, newer time",
       [](const std::string& chart) { AgeFile(chart, std::chrono::minutes(-3)); }},
      {"one value appended by hand",
       [](const std::string& chart) {
         auto lines = ReadEncodedLines(chart);
         lines.push_back(DataLine("99.9", DayText(4000) + "  12:00", "Hand / Notiz"));
         WriteEncodedLines(chart, lines);
       }},
  };
  // Entry 1's chart is read in its turn; entry 2's is read ahead, while entry 1 is
  // written, and found unchanged before the warning.
  for (const int entry : {1, 2}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what + std::string(", entry ") + std::to_string(entry));
      ScratchDir dir;
      CrashFixture f(dir.Dir());
      const std::string chart = f.Chart(static_cast<std::size_t>(entry - 1));
      // The chart is full enough for the warning that opens the gap.
      ChartLayout big;
      big.data = DailyData(3001);
      WriteChart(chart, big);
      IntrudingMessages intruder;
      std::vector<std::string> theirs;
      intruder.intrude = [&] {
        c.change(chart);
        theirs = SectionLines(ReadEncodedLines(chart), "[DATA]");
      };

      const TransferLog log = RunTransfer(f.Input(), nullptr);
      EXPECT_EQ(EntryOutcomeLine(log, entry), LogChangedOnDisk());
      EXPECT_EQ(Utf8(LogChangedOnDisk()),
                "Kontrollkarte wurde inzwischen von anderer Seite geändert. Datenübernahme nicht möglich!");
      EXPECT_EQ(ValuesOfEntryInChart(f, entry), 0);
      // The other charts go on; entry 4 on the first chart finds the lock released
      // and merges its values into the other program's content, which stays whole.
      for (int other = 1; other <= 4; ++other) {
        if (other != entry) {
          EXPECT_EQ(EntryOutcomeLine(log, other), LogTaken(kValuesPerEntry, kValuesPerEntry)) << other;
        }
      }
      const auto data = SectionLines(ReadEncodedLines(chart), "[DATA]");
      ASSERT_EQ(data.size(), theirs.size() + (entry == 1 ? kValuesPerEntry : 0));
      for (const std::string& line : theirs) EXPECT_EQ(std::count(data.begin(), data.end(), line), 1) << line;
      EXPECT_FALSE(FileExists(LockFileName(chart)));
      EXPECT_TRUE(InTimeOrder(data));
    }
  }
}

} // namespace
} // namespace quintrel::test
