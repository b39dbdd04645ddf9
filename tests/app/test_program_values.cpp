/*
 * Tests start-up and shutdown of ProgramValues: the file names derived from the program file, the
 * start directories read from files beside it, the base data link, the move into the program
 * directory, and the quit and print-buffer questions. Start runs StartMainValues without moving
 * the process's current directory; every test pairs it with StopProgram, which releases SysParams
 * and PrnManager. Where filter and chart directories matter, SetUpFirstPaintValues runs after
 * start, filling them from their files or from DataDir.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/program_values.h"
#include "core/cp1252.h"
#include "core/messages.h"
#include "core/paths.h"
#include "platform/platform.h"
#include "support/fake_messages.h"
#include "support/platform_paths.h"
#include "support/scratch_dir.h"

using namespace quintrel;
namespace fs = std::filesystem;
using test::Named;
using test::ScratchDir;

namespace {

// Ends the line with CRLF, the same ending the saved .pth file is checked to have.
void WriteLine(const std::string& path, const std::string& text) { test::WriteRaw(path, text + "\r\n"); }

// Start-up from a program file in dir, without moving the process's current directory.
ProgramValues Start(const std::string& programFile, const std::string& name = "") {
  ProgramValues pv;
  StartOptions options;
  options.programFile = programFile;
  options.setCurrentDir = false;
  EXPECT_TRUE(StartMainValues(pv, name, options));
  return pv;
}

} // namespace

// The base name is the program file's stem; the .pth, .fil, .flt and .pch names stay relative,
// while the help and copy files are full paths in the program directory, and HelpContext stays 0
// until first paint sets it to 1000.
TEST(ProgramValues, NamesOfTheFilesBesideTheProgram) {
  ScratchDir dir;
  ProgramValues pv = Start(dir.File("quintrel.exe"));
  EXPECT_EQ(pv.ProgDir, Named(dir.Dir()));
  EXPECT_EQ(pv.BaseName, "quintrel");
  EXPECT_EQ(pv.HelpFile, Named(dir.File("quintrel.chm")));
  EXPECT_EQ(pv.PathFile, "quintrel.pth");
  EXPECT_EQ(pv.LinkFile, "quintrel.fil");
  EXPECT_EQ(pv.FilterDirFile, "quintrel.flt");
  EXPECT_EQ(pv.ChartDirFile, "quintrel.pch");
  EXPECT_EQ(pv.CopyFile, Named(dir.File("quincopy")));
  EXPECT_EQ(pv.ProgName, "Quintrel");
  EXPECT_EQ(pv.HelpContext, 0);
  ASSERT_TRUE(pv.SysParams);
  ASSERT_TRUE(pv.PrnManager);
  EXPECT_EQ(pv.PrnManager->Settings().baseName, "quintrel");
  StopProgram(pv);
}

// A "copy" subdirectory beside the program takes the copy file.
TEST(ProgramValues, CopyDirectoryIsUsedWhenPresent) {
  ScratchDir dir;
  fs::create_directory(dir.File("copy"));
  ProgramValues pv = Start(dir.File("quintrel"));
  EXPECT_EQ(pv.CopyFile, Named(dir.File("copy/quincopy")));
  StopProgram(pv);
}

TEST(ProgramValues, ProgramInTheRootDirectory) {
  // On Windows a drive root of three characters, which keeps its backslash.
  const std::string root = kPathSep == '/' ? "/" : "c:\\";
  // On Windows the expected directory is lower case although the program path is upper case.
  ProgramValues pv = Start(kPathSep == '/' ? "/quintrel" : "C:\\QUINTREL.EXE");
  EXPECT_EQ(pv.ProgDir, root);
  EXPECT_EQ(pv.HelpFile, root + "quintrel.chm");
  EXPECT_EQ(JoinPath(pv.ProgDir, pv.PathFile), root + "quintrel.pth");
  // Whether a copy directory exists at the real root is outside the test's control, so both
  // results are accepted.
  EXPECT_EQ(pv.CopyFile, DirExists(root + "copy") ? root + "copy" + kPathSep + "quincopy" : root + "quincopy");
  StopProgram(pv);
}

// Relative names are cut to 20 characters; the .flt name is not, so an 18-character base keeps
// ".flt" but gets ".p" and ".f" (18 + ".pth" = 22, cut to 20). A 26-character name argument is cut
// to a 20-character base with no extension left, blanks around the stem are trimmed, and a given
// name replaces the program file's stem.
TEST(ProgramValues, LongBaseNamesAreCut) {
  ScratchDir dir;
  struct Case {
    std::string programFile, name, base, pth, fil, flt;
  } cases[] = {
      {"abcdefghijklmnopqr.exe", "", "abcdefghijklmnopqr", "abcdefghijklmnopqr.p", "abcdefghijklmnopqr.f",
       "abcdefghijklmnopqr.flt"},
      {"quintrel", "abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrst", "abcdefghijklmnopqrst",
       "abcdefghijklmnopqrst", "abcdefghijklmnopqrst.flt"},
      {"  kurz  .exe", "", "kurz", "kurz.pth", "kurz.fil", "kurz.flt"},
      {"quintrel-batch", "quintrel", "quintrel", "quintrel.pth", "quintrel.fil", "quintrel.flt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.programFile + " / " + c.name);
    ProgramValues pv = Start(dir.File(c.programFile), c.name);
    EXPECT_EQ(pv.BaseName, c.base);
    EXPECT_EQ(pv.PathFile, c.pth);
    EXPECT_EQ(pv.LinkFile, c.fil);
    EXPECT_EQ(pv.FilterDirFile, c.flt);
    StopProgram(pv);
  }
}

// Each block restarts under a changed set of files to walk the fallbacks for DataDir.
TEST(ProgramValues, ExportStartDirectory) {
  ScratchDir dir;
  const std::string prog = dir.File("quintrel");
  {
    ProgramValues pv = Start(prog);  // no .pth, no data directory
    EXPECT_EQ(pv.DataDir, Named(dir.Dir()));
    // First paint copies DataDir into every filter, chart and export directory and preset and sets
    // HelpContext to 1000.
    SetUpFirstPaintValues(pv);
    EXPECT_EQ(pv.FilterDir, pv.DataDir);
    EXPECT_EQ(pv.FilterDirPreset, pv.DataDir);
    EXPECT_EQ(pv.ChartDir, pv.DataDir);
    EXPECT_EQ(pv.ChartDirPreset, pv.DataDir);
    EXPECT_EQ(pv.ExportDir, pv.DataDir);
    EXPECT_EQ(pv.HelpContext, 1000);
    StopProgram(pv);
  }
  fs::create_directory(dir.File("data"));
  {
    ProgramValues pv = Start(prog);
    EXPECT_EQ(pv.DataDir, Named(dir.File("data")));
    StopProgram(pv);
  }
  // With a .pth naming a vanished directory, the program directory is taken even though the "data"
  // subdirectory still exists.
  WriteLine(dir.File("quintrel.pth"), dir.File("gibtsnicht"));
  {
    ProgramValues pv = Start(prog);
    EXPECT_EQ(pv.DataDir, Named(dir.Dir())) << "a vanished preset falls back to the program directory";
    StopProgram(pv);
  }
  fs::create_directory(dir.File("Export Labor"));
  WriteLine(dir.File("quintrel.pth"), dir.File("Export Labor"));
  {
    ProgramValues pv = Start(prog);
    EXPECT_EQ(pv.DataDir, Named(dir.File("Export Labor"))) << "blanks are kept, and case where names have it";
    StopProgram(pv);
  }
}

// Unlike the .pth directory, these presets are taken as written: neither directory exists in the
// scratch directory.
TEST(ProgramValues, FilterAndChartPresetsFromTheirFiles) {
  ScratchDir dir;
  WriteLine(dir.File("quintrel.flt"), "/labor/filter");
  WriteLine(dir.File("quintrel.pch"), "/labor/karten");
  ProgramValues pv = Start(dir.File("quintrel"));
  SetUpFirstPaintValues(pv);
  EXPECT_EQ(pv.FilterDirPreset, "/labor/filter");
  EXPECT_EQ(pv.FilterDir, "/labor/filter");
  EXPECT_EQ(pv.ChartDirPreset, "/labor/karten");
  EXPECT_EQ(pv.ChartDir, "/labor/karten");
  StopProgram(pv);
}

// The link counts only when it names an existing file called orvbasis.dat in either case; the
// result is passed through PathCase, and any other name, a missing file or an empty line gives an
// empty BaseDataFile.
TEST(ProgramValues, BaseDataLink) {
  ScratchDir dir;
  fs::create_directories(dir.File("orv"));
  test::WriteRaw(dir.File("orv/orvbasis.dat"), "x\r\n");
  test::WriteRaw(dir.File("orv/ORVBASIS.DAT"), "x\r\n");
  test::WriteRaw(dir.File("orv/andere.dat"), "x\r\n");
  struct Case {
    std::string link, expected;
  } cases[] = {
      {dir.File("orv/orvbasis.dat"), PathCase(dir.File("orv/orvbasis.dat"))},
      {dir.File("orv/ORVBASIS.DAT"), PathCase(dir.File("orv/ORVBASIS.DAT"))},
      {dir.File("orv/andere.dat"), ""},       // an existing file of another name
      {dir.File("weg/orvbasis.dat"), ""},     // no such file
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    WriteLine(dir.File("quintrel.fil"), c.link);
    ProgramValues pv = Start(dir.File("quintrel"));
    EXPECT_EQ(pv.BaseDataFile, c.expected);
    StopProgram(pv);
  }
}

// SaveDataDir writes DataDir to the .pth with CRLF, and SaveBaseDataLink writes the .fil; a fresh
// start reads both back.
TEST(ProgramValues, SaveDataDirAndBaseDataLinkAreReadBack) {
  ScratchDir dir;
  fs::create_directories(dir.File("exporte"));
  test::WriteRaw(dir.File("orvbasis.dat"), "x\r\n");
  ProgramValues pv = Start(dir.File("quintrel"));
  pv.DataDir = dir.File("exporte");
  SaveDataDir(pv);
  SaveBaseDataLink(pv, dir.File("orvbasis.dat"));
  EXPECT_EQ(test::ReadRaw(dir.File("quintrel.pth")), dir.File("exporte") + "\r\n");
  StopProgram(pv);

  ProgramValues again = Start(dir.File("quintrel"));
  EXPECT_EQ(again.DataDir, Named(dir.File("exporte")));
  EXPECT_EQ(again.BaseDataFile, Named(dir.File("orvbasis.dat")));
  StopProgram(again);
}

// StartProgram, unlike the Start helper, moves the process's current directory; the old one is
// restored before StopProgram so later tests are unaffected.
TEST(ProgramValues, StartMovesIntoTheProgramDirectory) {
  ScratchDir dir;
  const std::string before = platform::CurrentDir();
  ProgramValues pv;
  StartOptions options;
  options.programFile = dir.File("quintrel");
  ASSERT_TRUE(StartProgram(pv, "", options));
  EXPECT_TRUE(fs::equivalent(platform::CurrentDir(), dir.Dir()));
  platform::SetCurrentDir(before);
  StopProgram(pv);
}

// A missing program directory gives one error dialog and false, and the printer manager is never
// created.
TEST(ProgramValues, StartFailsWhenTheProgramDirectoryIsGone) {
  test::FakeMessages messages;
  ProgramValues pv;
  StartOptions options;
  options.programFile = "/gibt/es/nicht/quintrel";
  EXPECT_FALSE(StartProgram(pv, "", options));
  ASSERT_EQ(messages.dialogs.size(), 1u);
  EXPECT_EQ(messages.dialogs[0].kind, dkError);
  EXPECT_FALSE(pv.PrnManager);
}

// The question appears at position 0 whatever DlgPos holds; only a yes answer quits.
TEST(ProgramValues, ConfirmQuit) {
  test::FakeMessages messages;
  DlgPos = 3;
  messages.Answer(mrNo);
  EXPECT_FALSE(ConfirmQuit());
  ASSERT_EQ(messages.dialogs.size(), 1u);
  EXPECT_EQ(messages.LastText(), "Beenden?");
  EXPECT_EQ(messages.dialogs[0].position, 0);
  messages.Answer(mrYes);
  EXPECT_TRUE(ConfirmQuit());
  // With no answer queued, closing the question counts as not quitting.
  EXPECT_FALSE(ConfirmQuit()) << "closing the question keeps the program running";
}

// StopProgram clears both pointers, asks nothing for an empty print buffer, and a second call on
// cleared values shows no dialog.
TEST(ProgramValues, StopProgramAsksOnlyForAFilledPrintBuffer) {
  test::FakeMessages messages;
  ScratchDir dir;
  {
    ProgramValues pv = Start(dir.File("quintrel"));
    StopProgram(pv);
    EXPECT_TRUE(messages.dialogs.empty());
    EXPECT_FALSE(pv.PrnManager);
    EXPECT_FALSE(pv.SysParams);
    StopProgram(pv);  // a second call does nothing
  }
  {
    ProgramValues pv = Start(dir.File("quintrel"));
    PrnDoc doc;
    doc.HeadCount = 1;
    doc.HeadLeft[0] = "Protokoll";
    pv.PrnManager->AddDoc(doc, {"Zeile"});
    ASSERT_FALSE(pv.PrnManager->IsEmpty());
    // Answering no to printing still releases the printer manager.
    messages.Answer(mrNo);
    StopProgram(pv);
    ASSERT_EQ(messages.dialogs.size(), 1u);
    EXPECT_EQ(messages.LastText(), "Druckerpuffer ist nicht leer!\r\n\r\n   Ausdrucken?");
    EXPECT_EQ(messages.dialogs[0].kind, dkConfirm);
    EXPECT_FALSE(pv.PrnManager);
  }
}

// An empty file name gives the program name alone; otherwise two blanks and a dash separate it
// from the path.
TEST(ProgramValues, WindowCaption) {
  ProgramValues pv;
  EXPECT_EQ(SetWindowCaption(pv, ""), "Quintrel");
  EXPECT_EQ(SetWindowCaption(pv, "/labor/wasser.xfl"), "Quintrel  - /labor/wasser.xfl");
}
