// A transfer run into charts the lab has set up around: one reached through a
// symbolic link, one with its own permission bits, one protected read-only.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "batch_workspace.h"
#include "core/file_backup.h"
#include "core/locks.h"
#include "support/scratch_dir.h"

namespace quintrel::test {
namespace {

namespace fs = std::filesystem;

unsigned Mode(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

TEST(BatchChartFiles, LinkPermissionsAndReadOnly) {
  ScratchDir dir;
  BatchWorkspace w(dir.Dir());
  const std::string linked = w.ChartPath("nitrat.mwk"), own = w.ChartPath("nitrat_blind.bwk"),
                    closed = w.ChartPath("sulfat.mwk");
  // The nitrate chart lives in an archive folder; the chart folder holds a link.
  fs::create_directories(dir.File("archiv"));
  const std::string target = dir.File("archiv/nitrat.mwk");
  fs::rename(linked, target);
  fs::create_symlink(target, linked);
  fs::permissions(own, static_cast<fs::perms>(0640));
  fs::permissions(closed, static_cast<fs::perms>(0444));
  const auto before = w.ChartContents();

  w.Run({0, 2}, "lauf");
  const auto outcomes = ChartOutcomes(w.LogLines("lauf"));
  const auto after = w.ChartContents();

  EXPECT_TRUE(fs::is_symlink(linked));
  EXPECT_EQ(outcomes.at("nitrat.mwk"), "taken");
  EXPECT_NE(after.at("nitrat.mwk"), before.at("nitrat.mwk"));
  EXPECT_FALSE(fs::is_symlink(BackupName(linked)));
  EXPECT_EQ(ReadEncodedLines(BackupName(linked)), before.at("nitrat.mwk"));

  EXPECT_EQ(outcomes.at("nitrat_blind.bwk"), "taken");
  EXPECT_NE(after.at("nitrat_blind.bwk"), before.at("nitrat_blind.bwk"));
  EXPECT_EQ(Mode(own), 0640u);

  EXPECT_EQ(outcomes.at("sulfat.mwk"), "no access");
  const std::string log = ReadRaw(w.LogPath("lauf", "out"));
  EXPECT_NE(log.find("sulfat.mwk\n                                Kein Zugriff auf Kontrollkarte. Datenübernahme nicht möglich!"),
            std::string::npos)
      << log;
  EXPECT_EQ(after.at("sulfat.mwk"), before.at("sulfat.mwk"));
  EXPECT_EQ(Mode(closed), 0444u);
  EXPECT_FALSE(fs::exists(BackupName(closed)));
  EXPECT_FALSE(fs::exists(Utf8(LockFileName(Ansi(closed)))));
}

} // namespace
} // namespace quintrel::test
