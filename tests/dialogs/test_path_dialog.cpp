/*
 * Checks the directory chooser: RestrictionNote builds the note for a restricted dialog, DirWithin
 * decides whether a directory lies under a start directory, and ChooseDir fills a DirDialogRequest
 * for a recording chooser and checks what comes back. PathDlgState, built from a request, keeps a
 * restricted dialog inside its start: DirChanged returns the directory to show, Accept decides
 * whether a choice is taken and Chosen returns it. Drive cases run only where names ignore case.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/cp1252.h"
#include "dialogs/dir_chooser.h"
#include "support/fake_choosers.h"
#include "support/platform_paths.h"
#include "support/scratch_dir.h"

using namespace quintrel;
using test::DialogCase;
using test::Native;

namespace {

// The root a dialog falls back to: "/", or on Windows the first hard disk's.
const std::string kRoot = platform::kPathSep == '/' ? "/" : "C:\\";

} // namespace

TEST(PathDialog, RestrictionNoteBytes) {
  // Two spaces come before the directory and three after it, compared byte for byte.
  EXPECT_EQ(RestrictionNote("/daten/wasser"),
            "Nur Startverzeichnis  /daten/wasser   und Unterverzeichnisse zul\xE4ssig!");
}

TEST(PathDialog, WithinTable) {
  const bool windows = platform::kCaseInsensitiveNames;
  struct Case {
    std::string dir;
    std::string start;
    bool within;
  } cases[] = {
      {"/daten", "/daten", true},
      {"/daten/", "/daten", true},
      {"/daten/wasser/2024", "/daten", true},
      {"/daten", "/daten/", true},
      {"/datenbank", "/daten", false}, // shares the start's text, not its directory
      {"/alt/daten", "/daten", false},
      {"/", "/daten", false},
      {"/Daten/wasser", "/daten", windows}, // case matters on Linux, not on Windows
      {"/irgendwo", "/", true},
      {"", "/daten", false},
  };
  // Whole path parts are compared, so a trailing separator on either side is ignored, "/datenbank"
  // is not under "/daten", and an empty directory is under nothing.
  for (const Case& c : cases)
    EXPECT_EQ(DirWithin(Native(c.dir), Native(c.start)), c.within) << c.dir << " in " << c.start;
  if (!windows) return;
  // Drive letters must agree, case aside, and a drive root contains every directory on that drive.
  const Case drives[] = {
      {"C:\\DATEN\\WASSER", "c:\\daten", true},
      {"D:\\daten", "C:\\daten", false},  // the same directory on another drive
      {"C:\\daten", "C:\\", true},
      {"C:\\", "C:\\", true},
      {"D:\\", "C:\\", false},
  };
  for (const Case& c : drives) EXPECT_EQ(DirWithin(c.dir, c.start), c.within) << c.dir << " in " << c.start;
}

TEST(PathDialog, RestrictedOnMissingDirectoryStartsAtTheRoot) {
  test::FakeDirChooser chooser;
  test::ScratchDir dir;
  chooser.Pick(dir.Dir());
  // A missing start directory makes the dialog start at the root with the restriction kept, so the
  // note names the root; the empty caption becomes "Pfad-Voreinstellung".
  EXPECT_EQ(ChooseDir("", dir / "fehlt", 0, 1), DialogCase(dir.Dir()));
  ASSERT_EQ(chooser.requests.size(), 1u);
  const DirDialogRequest& r = chooser.requests[0];
  EXPECT_EQ(r.startDir, kRoot);
  EXPECT_TRUE(r.restricted);
  EXPECT_EQ(r.restrictionNote, Ansi("Nur Startverzeichnis  ") + kRoot + Ansi("   und Unterverzeichnisse zulässig!"));
  EXPECT_EQ(r.caption, "Pfad-Voreinstellung");

  PathDlgState state(r);
  EXPECT_EQ(state.DirChanged(dir.Dir()), dir.Dir());
  // The trailing separator is dropped on Accept, and Chosen gives the name in dialog case.
  EXPECT_TRUE(state.Accept(dir.Dir() + kPathSep));
  EXPECT_EQ(state.Chosen(), DialogCase(dir.Dir()));
}

TEST(PathDialog, RestrictedDialogPutsTheListBack) {
  test::ScratchDir dir;
  std::filesystem::create_directories(dir / Native("start/unter"));
  std::filesystem::create_directories(dir / "startx");
  DirDialogRequest r;
  // StartDirFor drops the doubled and trailing separators, so "start//" becomes "start".
  r.startDir = StartDirFor(dir / Native("start//"));
  r.restricted = true;
  EXPECT_EQ(r.startDir, DialogCase(dir / "start"));
  PathDlgState state(r);

  // A directory within is taken as it is; anything else puts the start back.
  EXPECT_EQ(state.DirChanged(dir / Native("start/unter")), dir / Native("start/unter"));
  EXPECT_EQ(state.DirChanged(dir / "start"), dir / "start");
  EXPECT_EQ(state.DirChanged(dir.Dir()), r.startDir);
  // A sibling whose name merely begins with "start" puts the start back, just as the parent does.
  EXPECT_EQ(state.DirChanged(dir / "startx"), r.startDir);
  EXPECT_EQ(state.DirChanged(Native("/")), r.startDir);

  // Accept refuses a directory outside the start and a missing one inside it, leaving Chosen
  // empty.
  EXPECT_FALSE(state.Accept(dir / "startx"));
  EXPECT_FALSE(state.Accept(dir / Native("start/fehlt")));
  EXPECT_EQ(state.Chosen(), "");
  EXPECT_TRUE(state.Accept(dir / Native("start/unter/")));
  EXPECT_EQ(state.Chosen(), DialogCase(dir / Native("start/unter")));

  // Unrestricted, every directory is taken.
  r.restricted = false;
  PathDlgState free(r);
  EXPECT_EQ(free.DirChanged(Native("/")), Native("/"));
  EXPECT_TRUE(free.Accept(dir / "startx"));
}

TEST(PathDialog, ChooseDirResults) {
  test::FakeDirChooser chooser;
  test::ScratchDir dir;
  std::filesystem::create_directories(dir / Native("start/unter"));
  std::filesystem::create_directories(dir / "anders");

  chooser.Pick(dir / Native("start/unter/"));
  EXPECT_EQ(ChooseDir("Startverzeichnis", dir / "start", 4000, 1), DialogCase(dir / Native("start/unter")));
  EXPECT_EQ(chooser.requests.back().caption, "Startverzeichnis");
  EXPECT_EQ(chooser.requests.back().helpContext, 4000);

  // Whatever the window system hands back, a restricted dialog never yields a directory outside.
  chooser.Pick(dir / "anders");
  // Restricted with 1, a directory outside the start yields an empty result; with 0 it is taken
  // and the request carries no note.
  EXPECT_EQ(ChooseDir("", dir / "start", 0, 1), "");
  chooser.Pick(dir / "anders");
  EXPECT_EQ(ChooseDir("", dir / "start", 0, 0), DialogCase(dir / "anders"));
  EXPECT_TRUE(chooser.requests.back().restrictionNote.empty());

  chooser.Cancel();
  EXPECT_EQ(ChooseDir("", dir / "start", 0, 0), "");
}

TEST(PathDialog, DriveWithoutMediumSnapsBack) {
  DirDialogRequest r;
  r.startDir = "/";
  PathDlgState state(r);
  EXPECT_EQ(state.LastDrive(), 0);
  // A refused drive change leaves LastDrive as it was.
  EXPECT_FALSE(state.DriveChanged('Q')); // no drive roots on Linux; no medium in Q: on Windows
  EXPECT_EQ(state.LastDrive(), 0);
  if (platform::kCaseInsensitiveNames) {
    EXPECT_TRUE(state.DriveChanged('C'));
    EXPECT_EQ(state.LastDrive(), 'C');
    // After C was taken, a refused Q keeps C as the last drive.
    EXPECT_FALSE(state.DriveChanged('Q'));
    EXPECT_EQ(state.LastDrive(), 'C');
  }
}
