// Rewriting a file whole keeps what the lab set up around it: a symbolic link stays
// a link (the file it points to is rewritten, the backup is a real copy), the
// permissions stay, and a read-only file is refused instead of replaced.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "core/cp1252.h"
#include "core/file_backup.h"
#include "core/file_objects.h"
#include "platform/platform.h"
#include "support/fake_messages.h"
#include "support/scratch_dir.h"

using namespace quintrel;
using quintrel::test::FakeMessages;
using quintrel::test::ReadRaw;
using quintrel::test::ScratchDir;
using quintrel::test::WriteRaw;
namespace fs = std::filesystem;

namespace {

unsigned Mode(const std::string& path) {
  return static_cast<unsigned>(fs::status(path).permissions() & fs::perms::mask);
}

} // namespace

// Symbolic links: wine makes none, and Windows only with a privilege.
#ifndef _WIN32
TEST(RewriteWhole, ThroughASymbolicLink) {
  ScratchDir dir;
  fs::create_directories(dir.File("archiv"));
  const std::string target = dir.File("archiv/karte.mwk"), link = dir.File("karte.mwk");
  WriteRaw(target, "alt\r\n");
  fs::create_symlink("archiv/karte.mwk", link);  // relative, as links on a share often are

  for (const char* content : {"neu", "neuer"}) {
    SCOPED_TRACE(content);
    const std::string before = ReadRaw(target);
    ASSERT_TRUE(ReplaceFileWhole(link, {content}));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadRaw(target), std::string(content) + "\r\n");
    // The backup beside the link holds the old content and keeps it.
    const std::string backup = BackupName(link);
    EXPECT_FALSE(fs::is_symlink(backup));
    EXPECT_EQ(ReadRaw(backup), before);
  }
  EXPECT_FALSE(fs::exists(dir.File("archiv/karte._mw")));

  // MakeBackup on its own copies as well.
  MakeBackup(link);
  EXPECT_FALSE(fs::is_symlink(BackupName(link)));
  ASSERT_TRUE(ReplaceFileWhole(link, {"danach"}));
  EXPECT_EQ(ReadRaw(BackupName(link)), "neuer\r\n");
}
#endif

TEST(RewriteWhole, PermissionsStayAndReadOnlyIsRefused) {
  ScratchDir dir;
  FakeMessages messages;
  struct Case {
    unsigned mode;
    bool rewritten;
  };
  // Windows keeps only the read-only flag: a file is 0666 or 0444 there.
  const std::vector<Case> cases = platform::kCaseInsensitiveNames
                                      ? std::vector<Case>{{0666, true}, {0444, false}}
                                      : std::vector<Case>{{0640, true}, {0600, true}, {0664, true},
                                                          {0444, false}, {0400, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const std::string f = dir.File("k" + std::to_string(c.mode) + ".mwk");
    WriteRaw(f, "alt\r\n");
    fs::permissions(f, static_cast<fs::perms>(c.mode));
    ASSERT_EQ(Mode(f), c.mode);
    messages.dialogs.clear();
    EXPECT_EQ(ReplaceFileWhole(f, {"neu"}), c.rewritten);
    EXPECT_EQ(Mode(f), c.mode);
    EXPECT_EQ(ReadRaw(f), c.rewritten ? "neu\r\n" : "alt\r\n");
    EXPECT_EQ(MayRewrite(f), c.rewritten);
    if (!c.rewritten) {
      ASSERT_EQ(messages.dialogs.size(), 1u);
      EXPECT_EQ(messages.dialogs[0].text, f + Ansi(": Datei kann nicht geöffnet werden!"));
      EXPECT_FALSE(fs::exists(BackupName(f))) << "no backup of a file that stays";
      // Writable again, so the scratch folder can go (Windows deletes no read-only file).
      fs::permissions(f, fs::perms::owner_write, fs::perm_options::add);
    }
  }
  // No temporary file is left by a refusal.
  for (const auto& e : fs::directory_iterator(dir.Dir()))
    EXPECT_NE(e.path().filename().string()[0], '~') << e.path();
}
