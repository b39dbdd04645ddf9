/*
 * Checks TSList, which reads a chart file into a title and up to thirty named sections of lines,
 * and writes it back in plain or coded form. Tests first load known bytes, then look sections up
 * by header, read lines and numbers, and edit the list. Later tests save and reload it, hold one
 * section's lines apart and give them back, and check the backup, the lock and the temporary file.
 * The last test kills a child writer after each of its mutating file operations in turn and
 * requires the chart to hold exactly the old or exactly the new bytes each time.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/file_backup.h"
#include "core/locks.h"
#include "core/line_codec.h"
#include "core/section_list.h"
#include "support/child_process.h"
#include "support/scratch_dir.h"
#include "support/fake_messages.h"

using namespace quintrel;
using quintrel::test::FakeMessages;
using quintrel::test::ReadRaw;
using quintrel::test::ScratchDir;
using quintrel::test::WriteRaw;

namespace {

using Lines = std::vector<std::string>;

// Each line, the last included, ends in CR LF. This is the exact plain form SaveToFile writes.
std::string Join(const Lines& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

// Each line is coded with its zero-based position in the whole file as the second argument. The
// first line written is position 0, as the header-first test checks.
std::string JoinCoded(const Lines& lines) {
  std::string s;
  for (std::size_t i = 0; i < lines.size(); ++i) s += CodeLine(lines[i], static_cast<int16_t>(i)) + "\r\n";
  return s;
}

// The section number found is used directly. When the header is unknown, n stays 0 and the copy
// yields no lines.
Lines Section(const TSList& list, const std::string& header) {
  int n = 0, count = 0;
  list.FindSection(header, n, count);
  Lines lines;
  list.CopySection(n, lines);
  return lines;
}

} // namespace

// Acceptance is not by the character pattern alone: "[INFO]" is rejected while "[DATA]" passes. A
// blank, a lower-case letter, a missing bracket, empty brackets or a non-ASCII letter each reject.
TEST(SectionList, HeaderRecognition) {
  struct {
    std::string line;
    bool header;
  } cases[] = {
      {"[HEAD]", true},      {"[DATA]", true},       {"[PARAMS]", true},  {"[LIMITS]", true},
      {"[PERSONEN]", true},  {"[X_Y-ZZ]", true},     {"[INFO]", false},   {"[Params]", false},
      {"[DATA] ", false},    {" [DATA]", false},     {"[head]", false},   {"[PARAMS", false},
      {"", false},           {"[]", false},          {"[ABC DEF]", false}, {"[ÄBCDEFG]", false},
  };
  for (auto& c : cases) EXPECT_EQ(TSList::IsSectionHeader(c.line), c.header) << c.line;
}

// "Titel der Karte" becomes the title, trimmed, although another line comes before it. "[INFO]"
// stays an ordinary line of [HEAD]. Indented and empty lines keep their blanks, and a last line
// without a line end is read. Headers are looked up case-insensitively ("[data]", "[params]"), and
// sections are numbered from 1.
TEST(SectionList, LoadsTitleSectionsAndOrdinaryLines) {
  ScratchDir dir;
  std::string f = dir.File("k.mwk");
  WriteRaw(f, Join({"erste Zeile", "  Titel der Karte  ", "[HEAD]", "[INFO]", "", "  eingerückt ",
                    "[PARAMS]", "1,5", "abc", "[DATA]"}) +
                  "ohne Zeilenende");
  TSList list;
  ASSERT_TRUE(list.LoadFromFile(f, 0, 0));
  EXPECT_EQ(list.Title, "Titel der Karte");
  EXPECT_EQ(list.SectCount, 3);
  EXPECT_EQ(list.Names, (Lines{"[HEAD]", "[PARAMS]", "[DATA]"}));
  EXPECT_EQ(Section(list, "[HEAD]"), (Lines{"[INFO]", "", "  eingerückt "}));
  EXPECT_EQ(Section(list, "[data]"), (Lines{"ohne Zeilenende"}));

  int n = 0, count = 0;
  list.FindSection("[params]", n, count);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(count, 2);
  list.FindSection("[FEHLT]", n, count);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(count, 0);

  // Any out-of-range section or line number gives an empty text, not an error.
  EXPECT_EQ(list.GetLine(2, 0), "1,5");
  EXPECT_EQ(list.GetLine(2, -1), "");
  EXPECT_EQ(list.GetLine(2, 2), "");
  EXPECT_EQ(list.GetLine(0, 0), "");
  EXPECT_EQ(list.GetLine(4, 0), "");
  double v = 0;
  int16_t status = 0;
  // GetNumber's status is the count of decimals written ("1,5" gives 1). It is -2 for a line that
  // is not a number and -1 for a line that does not exist.
  list.GetNumber(2, 0, v, status);
  EXPECT_DOUBLE_EQ(v, 1.5);
  EXPECT_EQ(status, 1);
  list.GetNumber(2, 1, v, status);
  EXPECT_EQ(status, -2);
  list.GetNumber(2, 9, v, status);
  EXPECT_EQ(status, -1);
}

// Thirty-two headers are written and only the first thirty become sections. Once thirty are held,
// AddSection returns 0 and adds nothing.
TEST(SectionList, ThirtySectionsAtMost) {
  ScratchDir dir;
  std::string f = dir.File("viele.mwk");
  Lines lines;
  for (int i = 1; i <= 32; ++i) {
    // The two letters come from i/26 and i%26, so i=1 gives "[SECTAB]" and i=26 gives "[SECTBA]".
    // All 32 names differ.
    lines.push_back(std::string("[SECT") + static_cast<char>('A' + i / 26) + static_cast<char>('A' + i % 26) + "]");
    lines.push_back("Zeile " + std::to_string(i));
  }
  WriteRaw(f, Join(lines));
  TSList list;
  ASSERT_TRUE(list.LoadFromFile(f, 0, 0));
  EXPECT_EQ(list.SectCount, 30);
  EXPECT_EQ(list.GetLine(30, 0), "Zeile 30");
  EXPECT_EQ(list.LineCount(30), 1);  // lines of the dropped sections are gone too
  int n = 0, count = 0;
  list.AddSection("[NOCHEINS]", n, count);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(list.SectCount, 30);
}

// Holding a section apart during a load must leave the same names as a whole load, an empty
// section in the list, and held lines equal to the section's lines. Given the held lines,
// FileImage must write what the whole list writes. HoldSection and ReturnSection must do the same
// for a list loaded whole.
TEST(SectionList, SectionHeldApartReadsAndWritesAsInTheList) {
  Lines thirtyOne;
  // Names repeat every 26 steps: i=1 and i=27 both give "[SECTBXY]".
  for (int i = 1; i <= 30; ++i) thirtyOne.push_back("[SECT" + std::string(1, static_cast<char>('A' + i % 26)) + "XY]");
  thirtyOne.push_back("[DATA]");
  thirtyOne.push_back("verloren");
  struct {
    const char* what;
    Lines lines;
  } cases[] = {
      {"data between others", {"Titel", "[HEAD]", "k", "[DATA]", "1^a", "  2^b  ", "", "[abc", "[LIMITS]", "x"}},
      {"two data sections: the first", {"[DATA]", "1", "[HEAD]", "h", "[DATA]", "2"}},
      {"no data section", {"[HEAD]", "h", "[PARAMS]", "1"}},
      {"empty data section", {"[HEAD]", "h", "[DATA]", "[LIMITS]", "x"}},
      {"long line", {"[DATA]", std::string(300, 'x'), "1^2"}},
      {"data section beyond thirty", thirtyOne},
  };
  for (const auto& c : cases) {
    for (int coded : {0, 1}) {
      const std::string bytes = coded ? JoinCoded(c.lines) : Join(c.lines);
      TSList whole, apart;
      whole.LoadFromBytes(bytes, coded);
      HeldLines held;
      // The lower-case header shows that the section to hold is matched without regard to case.
      apart.LoadFromBytes(bytes, coded, "[data]", held);
      int n = 0, count = 0;
      whole.FindSection("[DATA]", n, count);
      EXPECT_EQ(Lines(held.lines.begin(), held.lines.end()), Section(whole, "[DATA]")) << c.what;
      EXPECT_EQ(apart.Names, whole.Names) << c.what;
      EXPECT_EQ(apart.LineCount(n), 0) << c.what;
      // n is 0 when the list has no [DATA] section, and then there is no section number to pass to
      // FileImage.
      if (n > 0) {
        EXPECT_EQ(apart.FileImage(coded, n, held), whole.FileImage(coded)) << c.what;
      }

      // Held apart from a list read whole, and given back, the same again.
      HeldLines taken;
      // Taking the lines out empties the section but keeps it, so n still names it for
      // ReturnSection.
      whole.HoldSection(n, taken);
      EXPECT_EQ(taken.lines, held.lines) << c.what;
      EXPECT_EQ(whole.LineCount(n), 0) << c.what;
      // Lines kept since (more than one block of them) go out with the rest.
      for (int i = 0; n > 0 && i < 600; ++i)
        taken.lines.push_back(taken.Keep("neu^" + std::to_string(i) + std::string(40, 'n')));
      // After the return the section holds exactly the taken lines, the 600 added ones included.
      whole.ReturnSection(n, taken);
      EXPECT_EQ(Section(whole, "[DATA]"), Lines(taken.lines.begin(), taken.lines.end())) << c.what;
      if (n > 0) {
        EXPECT_EQ(whole.FileImage(coded), apart.FileImage(coded, n, taken)) << c.what;
      }
    }
  }
}

// AddLine to section 0 or to a section that does not exist is dropped, so [DATA] still holds 3
// lines. DeleteFrom(1, k) keeps the first k lines: 5 and -1 change nothing, 1 leaves "a", and 0
// empties the section. CopySection of an unknown number clears its target, and ClearSection
// empties a section without removing it.
TEST(SectionList, EditingOperations) {
  TSList list;
  int n = 0, count = 0;
  list.AddSection("[DATA]", n, count);
  EXPECT_EQ(n, 1);
  list.AddLine(1, "a");
  list.AddLine(1, "b");
  list.AddLine(1, "c");
  list.AddLine(0, "nie");
  list.AddLine(2, "nie");
  list.AddSection("[data]", n, count);  // found, not added again
  EXPECT_EQ(n, 1);
  EXPECT_EQ(count, 3);
  list.DeleteFrom(1, 5);
  EXPECT_EQ(list.LineCount(1), 3);
  list.DeleteFrom(1, 1);
  EXPECT_EQ(Section(list, "[DATA]"), (Lines{"a"}));
  list.DeleteFrom(1, -1);
  EXPECT_EQ(list.LineCount(1), 1);
  list.DeleteFrom(1, 0);
  EXPECT_EQ(list.LineCount(1), 0);
  Lines copy{"alt"};
  list.CopySection(7, copy);
  EXPECT_TRUE(copy.empty());
  list.AddLine(1, "x");
  list.ClearSection(1);
  EXPECT_EQ(list.SectCount, 1);
  EXPECT_EQ(list.LineCount(1), 0);
  list.Clear();
  EXPECT_EQ(list.SectCount, 0);
  EXPECT_TRUE(list.Names.empty());
}

// Saving trims the title and puts a blank before "[abc" in the written file. Tab and '|' become
// '.', the empty section is not written, and an empty line is kept. The coded file holds the same
// lines passed through CodeLine.
TEST(SectionList, SaveWritesWhatTheNextLoadReads) {
  ScratchDir dir;
  FakeMessages fake;
  std::string f = dir.File("karte.mwk");
  TSList list;
  list.Title = "  Nitrat Ablauf  ";
  int head = 0, leer = 0, data = 0, count = 0;
  list.AddSection("[HEAD]", head, count);
  list.AddSection("[LEERSEKTION]", leer, count);
  list.AddSection("[DATA]", data, count);
  list.AddLine(head, "[abc");
  list.AddLine(head, "mit\tTab und |Strich");
  list.AddLine(data, "01.02.24  10:00^1.5^^");
  list.AddLine(data, "");
  ASSERT_TRUE(list.SaveToFile(f, 0, 0));
  EXPECT_EQ(ReadRaw(f), Join({"Nitrat Ablauf", "[HEAD]", " [abc", "mit.Tab und .Strich", "[DATA]",
                             "01.02.24  10:00^1.5^^", ""}));
  ASSERT_TRUE(list.SaveToFile(f, 1, 0));
  EXPECT_EQ(ReadRaw(f), JoinCoded({"Nitrat Ablauf", "[HEAD]", " [abc", "mit.Tab und .Strich", "[DATA]",
                                  "01.02.24  10:00^1.5^^", ""}));
  TSList back;
  ASSERT_TRUE(back.LoadFromFile(f, 1, 0));
  EXPECT_EQ(back.Title, "Nitrat Ablauf");
  EXPECT_EQ(back.Names, (Lines{"[HEAD]", "[DATA]"}));  // the empty section is gone
  EXPECT_EQ(Section(back, "[HEAD]"), (Lines{" [abc", "mit.Tab und .Strich"}));
  // Saved again, the file does not change: the blank stays, no second one is added.
  std::string once = ReadRaw(f);
  ASSERT_TRUE(back.SaveToFile(f, 1, 0));
  EXPECT_EQ(ReadRaw(f), once);
  EXPECT_TRUE(fake.dialogs.empty());
}

// With no title no title line is written, so the header is the first line of the file and is coded
// at position 0.
TEST(SectionList, FileStartingWithAHeaderHasNoTitle) {
  ScratchDir dir;
  std::string f = dir.File("k.mwk");
  WriteRaw(f, JoinCoded({"[HEAD]", "x", "[DATA]", "1"}));
  TSList list;
  ASSERT_TRUE(list.LoadFromFile(f, 1, 0));
  EXPECT_EQ(list.Title, "");
  EXPECT_EQ(list.SectCount, 2);
  ASSERT_TRUE(list.SaveToFile(f, 1, 0));
  std::string raw = ReadRaw(f);
  EXPECT_EQ(raw.substr(0, raw.find("\r\n")), CodeLine("[HEAD]", 0));
}

// The lock mode 2 is used for both load and save. The backup "karte._mw" must hold the file as it
// was before this save.
TEST(SectionList, SaveMakesTheBackupAndLeavesNoTemporaryFile) {
  ScratchDir dir;
  std::string f = dir.File("karte.mwk");
  WriteRaw(f, "alt\r\n[DATA]\r\n1\r\n");
  TSList list;
  ASSERT_TRUE(list.LoadFromFile(f, 0, 2));
  list.AddLine(1, "2");
  MakeBackup(f);  // what a caller may do first changes nothing
  ASSERT_TRUE(list.SaveToFile(f, 0, 2));
  EXPECT_EQ(ReadRaw(f), "alt\r\n[DATA]\r\n1\r\n2\r\n");
  EXPECT_EQ(ReadRaw(dir.File("karte._mw")), "alt\r\n[DATA]\r\n1\r\n");
  EXPECT_EQ(dir.Count(), 2);  // file and backup; the lock is released
}

// An empty name returns false and still clears the title. A missing file also returns false,
// raises no dialog and leaves no file named "fehlt.§mw".
TEST(SectionList, MissingFileOrEmptyNameLoadsNothingSilently) {
  ScratchDir dir;
  FakeMessages fake;
  TSList list;
  list.Title = "vorher";
  EXPECT_FALSE(list.LoadFromFile("", 1, 0));
  EXPECT_EQ(list.Title, "");
  EXPECT_FALSE(list.LoadFromFile(dir.File("fehlt.mwk"), 1, 2));  // after the one-second wait
  EXPECT_FALSE(std::filesystem::exists(dir.File("fehlt.§mw")));
  EXPECT_TRUE(fake.dialogs.empty());
}

// After the failed save the old bytes must be intact. The message names the file, the lock is
// released and no temporary file is left.
TEST(SectionList, FailedSaveKeepsTheOldFileAndReleasesTheLock) {
  ScratchDir dir;
  FakeMessages fake;
  std::string f = dir.File("karte.mwk");
  WriteRaw(f, Join({"T", "[DATA]", "1", "2"}));
  TSList list;
  ASSERT_TRUE(list.LoadFromFile(f, 0, 2));
  list.AddLine(1, "3");
  platform::SetFault(3, platform::FaultMode::Fail);  // the second line write: disk full
  EXPECT_FALSE(list.SaveToFile(f, 0, 2));
  platform::ClearFault();
  EXPECT_EQ(ReadRaw(f), Join({"T", "[DATA]", "1", "2"}));
  EXPECT_EQ(fake.LastText(), f + ": Schreibfehler!");
  EXPECT_FALSE(IsLocked(f));
  EXPECT_EQ(dir.Count(), 1);
}

// A writer that adds a day of values to the chart args[0] and is killed right
// after its mutating file operation number args[1].
QUINTREL_CHILD_ACTION(AddDayAndSave) {
  // The exit codes are 2 for a failed load, 1 for a failed save and 0 for success; the test treats
  // anything but 0 or the kill code as failure.
  TSList list;
  if (!list.LoadFromFile(args.at(0), 1, 2)) return 2;
  int n = 0, count = 0;
  list.FindSection("[DATA]", n, count);
  for (int i = 30; i < 60; ++i) list.AddLine(n, "02.01.24  10:00^" + std::to_string(i) + "^^");
  platform::SetFault(std::stoi(args.at(1)), platform::FaultMode::Kill);
  return list.SaveToFile(args.at(0), 1, 1) ? 0 : 1;
}

// Step k kills the writer after its k-th mutating operation. The first step beyond the save's last
// operation lets the writer finish with the new bytes, and that ends the loop. ASSERT_LT caps the
// loop at 1000 rounds.
TEST(SectionList, AWriterKilledAtAnyStepLeavesTheOldOrTheNewFile) {
  ScratchDir dir;
  std::string f = dir.File("karte.mwk");
  Lines oldLines{"Karte", "[HEAD]", "h", "[DATA]"}, newLines = oldLines;
  for (int i = 0; i < 30; ++i) oldLines.push_back("01.01.24  10:00^" + std::to_string(i) + "^^");
  newLines = oldLines;
  for (int i = 30; i < 60; ++i) newLines.push_back("02.01.24  10:00^" + std::to_string(i) + "^^");
  const std::string oldText = JoinCoded(oldLines), newText = JoinCoded(newLines);
  bool finished = false;
  for (int step = 1; !finished; ++step) {
    SCOPED_TRACE(step);
    ASSERT_LT(step, 1000);
    // Each round starts from the old chart, so every step is judged from the same state.
    WriteRaw(f, oldText);
    const int rc = quintrel::test::RunChildAction("AddDayAndSave", {f, std::to_string(step)});
    std::string now = ReadRaw(f);
    if (rc != quintrel::test::kKilledExitCode) {
      ASSERT_EQ(rc, 0);
      EXPECT_EQ(now, newText);
      finished = true;
    } else {
      ASSERT_TRUE(now == oldText || now == newText);
    }
    // Clean up the dead writer's lock and temporary file for the next round.
    for (auto& e : std::filesystem::directory_iterator(dir.Dir())) {
      // Everything but the chart itself is removed, so no leftover lock or temporary file from
      // this round affects the next.
      if (e.path().filename() != "karte.mwk") std::filesystem::remove(e.path());
    }
  }
}
