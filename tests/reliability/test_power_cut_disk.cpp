// The recording of file changes and the disk model the power-cut sweeps stand on:
// a file replaced by rename, with and without the syncs that make it durable,
// under each variant of a cut after the rename.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/platform.h"
#include "support/power_cut_disk.h"
#include "support/scratch_dir.h"

namespace quintrel::test {
namespace {

struct Case {
  bool syncData, syncDir;
  CutVariant variant;
  std::string file;    // what a.txt holds after the cut ("-": missing)
  std::string backup;  // what its second name b.bak holds
};

TEST(PowerCutDisk, ReplacementByRenameKeepsWhatWasSyncedUnderEveryVariant) {
  using V = CutVariant;
  const Case cases[] = {
      {false, false, V::NamesUndoneDataLost, "old", "-"},
      {false, false, V::NamesKeptDataLost, "", "old"},
      {false, false, V::NamesKeptDataTorn, "ne", "old"},
      {false, false, V::NamesKeptDataZeroed, std::string(4, '\0'), "old"},
      {false, false, V::NothingLost, "new!", "old"},
      {true, false, V::NamesUndoneDataLost, "old", "-"},
      {true, false, V::NamesKeptDataLost, "new!", "old"},
      {true, false, V::NamesKeptDataTorn, "new!", "old"},
      {true, true, V::NamesUndoneDataLost, "new!", "old"},
      {false, true, V::NamesUndoneDataLost, "", "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(VariantName(c.variant, 0) + (c.syncData ? ", data synced" : "") + (c.syncDir ? ", directory synced" : ""));
    ScratchDir scratch;
    const std::string root = scratch.File("w"), record = scratch.File("changes.bin");
    std::filesystem::create_directories(root);
    WriteRaw(root + "/a.txt", "old");
    const DiskImage before = TakeDiskImage(root);

    ASSERT_TRUE(platform::StartChangeRecording(record));
    platform::FileHandle h = platform::kNoFile;
    ASSERT_EQ(platform::FileCreate(root + "/t.tmp", h), 0);
    std::size_t done = 0;
    ASSERT_EQ(platform::FileWrite(h, "new!", 4, done), 0);
    if (c.syncData) {
      ASSERT_EQ(platform::FileSync(h), 0);
    }
    ASSERT_EQ(platform::FileClose(h), 0);
    ASSERT_TRUE(platform::FileLink(root + "/a.txt", root + "/b.bak"));
    ASSERT_TRUE(platform::FileRename(root + "/t.tmp", root + "/a.txt"));
    if (c.syncDir) platform::DirSync(root);
    platform::StopChangeRecording();

    PowerCutReplay replay(before, root);
    for (const FileChange& change : ReadFileChanges(record)) replay.Apply(change);
    ASSERT_TRUE(replay.Unfollowed().empty());
    const DiskImage disk = replay.Cut(c.variant, 0);
    auto held = [&](const std::string& name) {
      return disk.Has(root + "/" + name) ? disk.Content(root + "/" + name) : std::string("-");
    };
    EXPECT_EQ(held("a.txt"), c.file);
    EXPECT_EQ(held("b.bak"), c.backup);
    EXPECT_FALSE(disk.Has(root + "/t.tmp"));

    // Laid out again, the disk reads back the same, its two names one file.
    LayDiskImage(disk, root);
    EXPECT_EQ(TakeDiskImage(root).Key(), disk.Key());
  }
}

} // namespace
} // namespace quintrel::test
