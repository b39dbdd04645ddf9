#include <gtest/gtest.h>

#include <filesystem>

#include "core/cp1252.h"
#include "dialogs/dir_chooser.h"
#include "support/fake_choosers.h"
#include "support/scratch_dir.h"

using namespace quintrel;

TEST(PathDialog, RestrictionNoteBytes) {
  EXPECT_EQ(RestrictionNote("/daten/wasser"),
            "Nur Startverzeichnis  /daten/wasser   und Unterverzeichnisse zul\xE4ssig!");
}

TEST(PathDialog, WithinTable) {
  struct Case {
    const char* dir;
    const char* start;
    bool within;
  } cases[] = {
      {"/daten", "/daten", true},
      {"/daten/", "/daten", true},
      {"/daten/wasser/2024", "/daten", true},
      {"/daten", "/daten/", true},
      {"/datenbank", "/daten", false}, // shares the start's text, not its directory
      {"/alt/daten", "/daten", false},
      {"/", "/daten", false},
      {"/Daten/wasser", "/daten", false}, // case matters on this file system
      {"/irgendwo", "/", true},
      {"", "/daten", false},
  };
  for (const Case& c : cases) EXPECT_EQ(DirWithin(c.dir, c.start), c.within) << c.dir << " in " << c.start;
}

TEST(PathDialog, RestrictedOnMissingDirectoryStartsAtTheRoot) {
  test::FakeDirChooser chooser;
  test::ScratchDir dir;
  chooser.Pick(dir.Dir());
  EXPECT_EQ(ChooseDir("", dir / "fehlt", 0, 1), dir.Dir());
  ASSERT_EQ(chooser.requests.size(), 1u);
  const DirDialogRequest& r = chooser.requests[0];
  EXPECT_EQ(r.startDir, "/");
  EXPECT_TRUE(r.restricted);
  EXPECT_EQ(r.restrictionNote, Ansi("Nur Startverzeichnis  /   und Unterverzeichnisse zulässig!"));
  EXPECT_EQ(r.caption, "Pfad-Voreinstellung");

  PathDlgState state(r);
  EXPECT_EQ(state.DirChanged(dir.Dir()), dir.Dir());
  EXPECT_TRUE(state.Accept(dir.Dir() + "/"));
  EXPECT_EQ(state.Chosen(), dir.Dir());
}

TEST(PathDialog, RestrictedDialogPutsTheListBack) {
  test::ScratchDir dir;
  std::filesystem::create_directories(dir / "start/unter");
  std::filesystem::create_directories(dir / "startx");
  DirDialogRequest r;
  r.startDir = StartDirFor(dir / "start//");
  r.restricted = true;
  EXPECT_EQ(r.startDir, dir / "start");
  PathDlgState state(r);

  EXPECT_EQ(state.DirChanged(dir / "start/unter"), dir / "start/unter");
  EXPECT_EQ(state.DirChanged(dir / "start"), dir / "start");
  EXPECT_EQ(state.DirChanged(dir.Dir()), dir / "start");
  EXPECT_EQ(state.DirChanged(dir / "startx"), dir / "start");
  EXPECT_EQ(state.DirChanged("/"), dir / "start");

  EXPECT_FALSE(state.Accept(dir / "startx"));
  EXPECT_FALSE(state.Accept(dir / "start/fehlt"));
  EXPECT_EQ(state.Chosen(), "");
  EXPECT_TRUE(state.Accept(dir / "start/unter/"));
  EXPECT_EQ(state.Chosen(), dir / "start/unter");

  // Unrestricted, every directory is taken.
  r.restricted = false;
  PathDlgState free(r);
  EXPECT_EQ(free.DirChanged("/"), "/");
  EXPECT_TRUE(free.Accept(dir / "startx"));
}

TEST(PathDialog, ChooseDirResults) {
  test::FakeDirChooser chooser;
  test::ScratchDir dir;
  std::filesystem::create_directories(dir / "start/unter");
  std::filesystem::create_directories(dir / "anders");

  chooser.Pick(dir / "start/unter/");
  EXPECT_EQ(ChooseDir("Startverzeichnis", dir / "start", 4000, 1), dir / "start/unter");
  EXPECT_EQ(chooser.requests.back().caption, "Startverzeichnis");
  EXPECT_EQ(chooser.requests.back().helpContext, 4000);

  // Whatever the window system hands back, a restricted dialog never yields a directory outside.
  chooser.Pick(dir / "anders");
  EXPECT_EQ(ChooseDir("", dir / "start", 0, 1), "");
  chooser.Pick(dir / "anders");
  EXPECT_EQ(ChooseDir("", dir / "start", 0, 0), dir / "anders");
  EXPECT_TRUE(chooser.requests.back().restrictionNote.empty());

  chooser.Cancel();
  EXPECT_EQ(ChooseDir("", dir / "start", 0, 0), "");
}

TEST(PathDialog, DriveWithoutMediumSnapsBack) {
  DirDialogRequest r;
  r.startDir = "/";
  PathDlgState state(r);
  EXPECT_EQ(state.LastDrive(), 0);
  EXPECT_FALSE(state.DriveChanged('Q')); // this platform has no drive roots
  EXPECT_EQ(state.LastDrive(), 0);
}
