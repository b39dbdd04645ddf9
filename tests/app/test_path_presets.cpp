#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "app/path_presets.h"
#include "core/cp1252.h"
#include "support/fake_choosers.h"
#include "support/fake_messages.h"
#include "support/scratch_dir.h"

using namespace quintrel;
namespace fs = std::filesystem;
using test::ScratchDir;

namespace {

ProgramValues StartIn(const ScratchDir& dir) {
  ProgramValues pv;
  StartOptions options;
  options.programFile = dir.File("quintrel");
  options.setCurrentDir = false;
  EXPECT_TRUE(StartMainValues(pv, "", options));
  SetUpFirstPaintValues(pv);
  return pv;
}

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
    fs::create_directories(dir.File("Labor/Neu"));
    test::FakeMessages messages;
    test::FakeDirChooser chooser;
    ProgramValues pv = StartIn(dir);
    pv.*c.current = dir.File("Labor");  // the current directory moved on since the start
    chooser.Pick(dir.File("Labor/Neu") + "//");
    EXPECT_TRUE(c.run(pv));

    ASSERT_EQ(chooser.requests.size(), 1u);
    EXPECT_EQ(Utf8(chooser.requests[0].caption), c.caption);
    EXPECT_EQ(chooser.requests[0].startDir, dir.Dir()) << "the dialog starts in the preset";
    EXPECT_EQ(chooser.requests[0].helpContext, 4000);
    EXPECT_FALSE(chooser.requests[0].restricted);
    EXPECT_EQ(pv.*c.preset, dir.File("Labor/Neu"));
    EXPECT_EQ(pv.*c.current, dir.File("Labor/Neu"));
    EXPECT_EQ(test::ReadRaw(dir.File(c.file)), dir.File("Labor/Neu") + "\r\n");
    EXPECT_TRUE(messages.dialogs.empty());
    StopProgram(pv);

    ProgramValues next = StartIn(dir);
    EXPECT_EQ(next.*c.preset, dir.File("Labor/Neu")) << "the next start reads it back";
    StopProgram(next);
  }
}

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
  ScratchDir dir;
  test::FakeDirChooser chooser;
  ProgramValues pv = StartIn(dir);
  chooser.Pick("/");
  EXPECT_TRUE(SetChartDirCommand(pv));
  EXPECT_EQ(pv.ChartDirPreset, "/");
  EXPECT_EQ(test::ReadRaw(dir.File("quintrel.pch")), "/\r\n");
  StopProgram(pv);
}
