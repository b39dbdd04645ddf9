/*
 * Tests the three commands that set a start directory for the export, filter and chart dialogs.
 * The kCommands table pairs each command with its dialog caption, the file it writes beside the
 * program, and member pointers to its preset and current directory in ProgramValues, so each test
 * runs one loop over all three. StartIn prepares values as at start and first paint. A fake
 * directory chooser then answers the dialog, and the test checks the preset, the current
 * directory, the file and a restart, with StopProgram closing each case.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "app/path_presets.h"
#include "core/cp1252.h"
#include "support/fake_choosers.h"
#include "support/fake_messages.h"
#include "support/platform_paths.h"
#include "support/scratch_dir.h"

using namespace quintrel;
namespace fs = std::filesystem;
using test::DialogCase;
using test::Native;
using test::ScratchDir;

namespace {

// Changes no process directory and applies the first-paint values, so every preset and current
// directory starts as the program directory; EXPECT_TRUE is used because gtest's ASSERT macros
// need a void function.
ProgramValues StartIn(const ScratchDir& dir) {
  ProgramValues pv;
  StartOptions options;
  options.programFile = dir.File("quintrel");
  options.setCurrentDir = false;
  EXPECT_TRUE(StartMainValues(pv, "", options));
  SetUpFirstPaintValues(pv);
  return pv;
}

// The member pointers let one loop read and write the matching fields through pv.*c.preset and
// pv.*c.current.
struct Command {
  const char* name;
  std::function<bool(ProgramValues&)> run;
  const char* caption;
  const char* file;
  std::string ProgramValues::*preset;
  std::string ProgramValues::*current;
};

const Command kCommands[] = {
    {"export", SetExportDirCommand, "Startverzeichnis Exportdateien auswählen", "quintrel.pth",
     &ProgramValues::DataDir, &ProgramValues::ExportDir},
    {"filter", SetFilterDirCommand, "Startverzeichnis für Filter auswählen", "quintrel.flt",
     &ProgramValues::FilterDirPreset, &ProgramValues::FilterDir},
    {"chart", SetChartDirCommand, "Startverzeichnis Kontrollkarten auswählen", "quintrel.pch",
     &ProgramValues::ChartDirPreset, &ProgramValues::ChartDir},
};

} // namespace

TEST(PathPresets, ChosenDirectoryIsStoredWithoutTrailingSeparator) {
  for (const Command& c : kCommands) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string neu = dir.File(Native("Labor/Neu"));
    fs::create_directories(neu);
    test::FakeMessages messages;
    test::FakeDirChooser chooser;
    ProgramValues pv = StartIn(dir);
    // Moving the current directory away from the preset lets the startDir check tell the two
    // apart: the dialog must open in the preset.
    pv.*c.current = dir.File("Labor");  // the current directory moved on since the start
    // Two trailing separators on the pick check that all of them are stripped before the preset,
    // the current directory and the file take the choice.
    chooser.Pick(neu + kPathSep + kPathSep);
    EXPECT_TRUE(c.run(pv));

    // Directories as the dialog starts in them and hands them back: in capitals on Windows.
    ASSERT_EQ(chooser.requests.size(), 1u);
    EXPECT_EQ(Utf8(chooser.requests[0].caption), c.caption);
    EXPECT_EQ(chooser.requests[0].startDir, DialogCase(dir.Dir())) << "the dialog starts in the preset";
    EXPECT_EQ(chooser.requests[0].helpContext, 4000);
    EXPECT_FALSE(chooser.requests[0].restricted);
    EXPECT_EQ(pv.*c.preset, DialogCase(neu));
    EXPECT_EQ(pv.*c.current, DialogCase(neu));
    EXPECT_EQ(test::ReadRaw(dir.File(c.file)), DialogCase(neu) + "\r\n");
    EXPECT_TRUE(messages.dialogs.empty());
    StopProgram(pv);

    // EXPECT_SAME_PATH compares the read-back preset as a path, since the stored text carries the
    // dialog's case.
    ProgramValues next = StartIn(dir);
    EXPECT_SAME_PATH(next.*c.preset, neu) << "the next start reads it back";
    StopProgram(next);
  }
}

// A cancelled dialog makes the command return false and leaves both the preset and the absence of
// its file as they were.
TEST(PathPresets, CancelChangesNeitherPresetNorFile) {
  for (const Command& c : kCommands) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    test::FakeDirChooser chooser;
    ProgramValues pv = StartIn(dir);
    const std::string before = pv.*c.preset;
    chooser.Cancel();
    EXPECT_FALSE(c.run(pv));
    EXPECT_EQ(pv.*c.preset, before);
    EXPECT_FALSE(test::Exists(dir.File(c.file)));
    StopProgram(pv);
  }
}

// With an entry in editing the command only beeps once; the picked directory is never requested
// and no file appears.
TEST(PathPresets, RefusedWhileAnEntryIsEdited) {
  for (const Command& c : kCommands) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    test::FakeMessages messages;
    test::FakeDirChooser chooser;
    chooser.Pick(dir.Dir());
    ProgramValues pv = StartIn(dir);
    pv.EntryEditing = true;
    EXPECT_FALSE(c.run(pv));
    EXPECT_EQ(messages.beeps, 1);
    EXPECT_TRUE(chooser.requests.empty());
    EXPECT_FALSE(test::Exists(dir.File(c.file)));
    StopProgram(pv);
  }
}

TEST(PathPresets, TheRootStaysTheRoot) {
  struct Case {
    std::string picked, kept, nextStart;
  };
  std::vector<Case> cases = {{Native("/"), Native("/"), Native("/")}};
  if (platform::kCaseInsensitiveNames) {
    // A drive's root is kept as the bare drive, as the separator is stripped from
    // every choice; the next dialog takes it for the root again.
    cases.push_back({"C:\\", "C:", "C:\\"});
    cases.push_back({"c:/", "C:", "C:\\"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picked);
    ScratchDir dir;
    test::FakeDirChooser chooser;
    ProgramValues pv = StartIn(dir);
    chooser.Pick(c.picked);
    EXPECT_TRUE(SetChartDirCommand(pv));
    EXPECT_EQ(pv.ChartDirPreset, c.kept);
    EXPECT_EQ(test::ReadRaw(dir.File("quintrel.pch")), c.kept + "\r\n");
    // The cancelled second run still records its request, which shows where the next dialog
    // starts: a stored bare "C:" is offered again as "C:\".
    chooser.Cancel();
    EXPECT_FALSE(SetChartDirCommand(pv));
    ASSERT_EQ(chooser.requests.size(), 2u);
    EXPECT_EQ(chooser.requests[1].startDir, c.nextStart);
    StopProgram(pv);
  }
}
