// symbolic links and POSIX permission bits: Linux only (wine makes neither)
#ifndef _WIN32
// Rewriting a file whole keeps what the lab set up around it: a symbolic link stays
// a link (the file it points to is rewritten, the backup is a real copy), the
// permission bits stay, and a read-only file is refused instead of replaced.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "core/file_unit.h"
#include "support/scratch_dir.h"
#include "support/fake_messages.h"

using namespace quintrel;
using quintrel::test::FakeMessages;
using quintrel::test::ReadRaw;
using quintrel::test::ScratchDir;
using quintrel::test::WriteRaw;
namespace fs = std::filesystem;

namespace {

unsigned Mode(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

} // namespace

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

TEST(RewriteWhole, PermissionBitsStayAndReadOnlyIsRefused) {
  ScratchDir dir;
  FakeMessages messages;
  struct {
    unsigned mode;
    bool rewritten;
  } cases[] = {{0640, true}, {0600, true}, {0664, true}, {0444, false}, {0400, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    const std::string f = dir.File("k" + std::to_string(c.mode) + ".mwk");
    WriteRaw(f, "alt\r\n");
    fs::permissions(f, static_cast<fs::perms>(c.mode));
    messages.dialogs.clear();
    EXPECT_EQ(ReplaceFileWhole(f, {"neu"}), c.rewritten);
    EXPECT_EQ(Mode(f), c.mode);
    EXPECT_EQ(ReadRaw(f), c.rewritten ? "neu\r\n" : "alt\r\n");
    EXPECT_EQ(MayRewrite(f), c.rewritten);
    if (!c.rewritten) {
      ASSERT_EQ(messages.dialogs.size(), 1u);
      EXPECT_NE(messages.dialogs[0].text.find("Datei kann nicht ge"), std::string::npos);
    }
  }
  // No temporary file is left by a refusal.
  for (const auto& e : fs::directory_iterator(dir.Dir()))
    EXPECT_NE(e.path().filename().string()[0], '~') << e.path();
}
#endif
