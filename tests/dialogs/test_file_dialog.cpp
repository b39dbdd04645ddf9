#include <gtest/gtest.h>

#include <filesystem>

#include "core/cp1252.h"
#include "core/messages.h"
#include "dialogs/file_chooser.h"
#include "support/fake_choosers.h"
#include "support/fake_messages.h"
#include "support/platform_paths.h"
#include "support/scratch_dir.h"

using namespace quintrel;
using test::DialogCase;
using test::Exists;
using test::Native;

namespace {

const std::string kFilterFilter = "Filterdateien (*.xfl)|*.xfl";
const std::string kExportFilter =
    "CSV/PRN/TCF-Dateien (*.csv;*.prn;*.tcf)|*.csv;*.prn;*.tcf|TXT-Dateien (*.txt)|*.txt|Alle Dateien (*.*)|*.*";

struct FileDlg : ::testing::Test {
  test::FakeMessages messages;
  test::FakeFileChooser chooser;
  test::ScratchDir dir;
  std::string chosen = "old";

  bool Run(const std::string& options, const std::string& filter = kFilterFilter,
           const std::string& fileName = "*.xfl") {
    return FileDialog("Titel", dir.Dir(), fileName, filter, options, 0, chosen);
  }
};

} // namespace

TEST(FilePatterns, AllowedPatternsLeaveOutTheWildcardAndUpperCase) {
  EXPECT_EQ(AllowedPatterns(kFilterFilter), "*.XFL");
  EXPECT_EQ(AllowedPatterns(kExportFilter), "*.CSV;*.PRN;*.TCF;*.TXT");
  EXPECT_EQ(AllowedPatterns("Alle Dateien (*.*)|*.*"), "");
  EXPECT_EQ(AllowedPatterns(""), "");
}

TEST(FilePatterns, MatchTable) {
  struct Case {
    const char* name;
    const char* patterns;
    bool match;
  } cases[] = {
      {"/d/wasser.xfl", "*.XFL", true},
      {"/d/WASSER.Xfl", "*.XFL", true},
      {"/d/wasser.txt", "*.XFL", false},
      {"/d/wasser.xflx", "*.XFL", false},     // a part without "*" must match whole
      {"/d/wasser", "*.XFL", false},
      {"/d/a.prn", "*.CSV;*.PRN;*.TCF", true},
      {"/d/a.tcf", "*.CSV;*.PRN;*.TCF;*.TXT", true},
      {"/d/k1.mwk", "K*.MWK", true},
      {"/d/b1.mwk", "K*.MWK", false},
      {"/d/k1.mwk", "K1.M*", true},
      {"/x.xfl/name", "*.XFL", false},         // the directory's point is no extension
      {"/d/anything.at.all", "", true},        // only "*.*" offered: every name passes
  };
  for (const Case& c : cases) EXPECT_EQ(MatchesPatterns(c.name, c.patterns), c.match) << c.name << " ~ " << c.patterns;
}

TEST(FilePatterns, FilterItemsForTheChooser) {
  auto items = ParseFileFilter(kExportFilter);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].description, "CSV/PRN/TCF-Dateien (*.csv;*.prn;*.tcf)");
  EXPECT_EQ(items[0].patterns, (std::vector<std::string>{"*.csv", "*.prn", "*.tcf"}));
  EXPECT_EQ(items[2].patterns, (std::vector<std::string>{"*.*"}));
}

TEST_F(FileDlg, RequestCarriesDefaultExtensionAndDropsThePattern) {
  chooser.Cancel();
  EXPECT_FALSE(Run("REC"));
  EXPECT_EQ(chosen, "");
  ASSERT_EQ(chooser.requests.size(), 1u);
  const FileDialogRequest& r = chooser.requests[0];
  EXPECT_TRUE(r.read);
  EXPECT_TRUE(r.mustExist);
  EXPECT_FALSE(r.resizable);
  EXPECT_FALSE(r.showHelp);
  EXPECT_EQ(r.defaultExt, "xfl");
  EXPECT_EQ(r.fileName, "");
  EXPECT_EQ(r.directory, dir.Dir());
  EXPECT_EQ(r.filterIndex, 1);
  EXPECT_EQ(r.caption, "Titel");

  // "*.*" gives no default extension; a missing start directory becomes empty; a
  // plain name keeps its place with the extension it names.
  EXPECT_FALSE(FileDialog("T", dir / "fehlt", "*.*", kExportFilter, "S", 5, chosen));
  EXPECT_EQ(chooser.requests[1].defaultExt, "");
  EXPECT_EQ(chooser.requests[1].directory, "");
  EXPECT_FALSE(chooser.requests[1].read);
  EXPECT_TRUE(chooser.requests[1].resizable);
  EXPECT_TRUE(chooser.requests[1].showHelp);
  EXPECT_FALSE(FileDialog("T", dir.Dir(), "wasser.xfl", kFilterFilter, "A", 0, chosen));
  EXPECT_EQ(chooser.requests[2].fileName, "wasser.xfl");
  EXPECT_EQ(chooser.requests[2].defaultExt, "xfl");
}

TEST_F(FileDlg, SaveAddsTheDefaultExtensionBeforeTheChecks) {
  chooser.Pick(dir / "Wasser");
  ASSERT_TRUE(Run("AC"));
  // Case is kept where the file system minds it; elsewhere the name comes in capitals.
  EXPECT_EQ(chosen, DialogCase(dir / "Wasser.xfl"));
  EXPECT_TRUE(messages.dialogs.empty());
  EXPECT_FALSE(Exists(dir / "Wasser.xfl")); // only tried, not left behind

  // A point in a directory name is not the file's extension; a trailing point is none either.
  std::filesystem::create_directory(dir / "v1.20");
  chooser.Pick(dir / Native("v1.20/filter"));
  ASSERT_TRUE(Run("AC"));
  EXPECT_EQ(chosen, DialogCase(dir / Native("v1.20/filter.xfl")));
  chooser.Pick(dir / "punkt.");
  ASSERT_TRUE(Run("AC"));
  EXPECT_EQ(chosen, DialogCase(dir / "punkt.xfl"));
}

TEST_F(FileDlg, NameOutsideThePatternsIsRefusedAndTheDialogStaysOpen) {
  chooser.Pick(dir / "liste.txt");
  chooser.Pick(dir / "liste.xfl");
  ASSERT_TRUE(Run("AC"));
  EXPECT_EQ(chosen, DialogCase(dir / "liste.xfl"));
  ASSERT_EQ(chooser.refused, std::vector<std::string>{dir / "liste.txt"});
  ASSERT_EQ(messages.dialogs.size(), 1u);
  EXPECT_EQ(messages.dialogs[0].kind, dkError);
  EXPECT_EQ(messages.LastText(), "liste.txt :\r\n\r\nUnzulässiger Dateiname!");

  // Without C every name passes.
  messages.Clear();
  chooser.Pick(dir / "liste.txt");
  ASSERT_TRUE(Run("A"));
  EXPECT_EQ(chosen, DialogCase(dir / "liste.txt"));
  EXPECT_TRUE(messages.dialogs.empty());
}

TEST_F(FileDlg, OpenMissingFile) {
  // With E the platform dialog itself refuses: no question, no file.
  chooser.Pick(dir / "neu.xfl");
  EXPECT_FALSE(Run("REC"));
  EXPECT_EQ(chosen, "");
  EXPECT_EQ(chooser.platformRefused.size(), 1u);
  EXPECT_TRUE(messages.dialogs.empty());

  // With A the program asks; Nein and the close box keep the dialog open, Ja creates it empty.
  chooser.Pick(dir / "neu.xfl");
  chooser.Pick(dir / "neu.xfl");
  chooser.Pick(dir / "neu.xfl");
  messages.Answer(mrNo);
  messages.Answer(mrCancel);
  messages.Answer(mrYes);
  ASSERT_TRUE(Run("RAC"));
  EXPECT_EQ(chooser.refused.size(), 2u);
  ASSERT_EQ(messages.dialogs.size(), 3u);
  EXPECT_EQ(messages.dialogs[0].kind, dkConfirm);
  EXPECT_EQ(messages.LastText(), dir / "neu.xfl" + " : \rDatei existiert nicht!\r\n\r\nNeu anlegen?");
  EXPECT_EQ(chosen, DialogCase(dir / "neu.xfl"));
  ASSERT_TRUE(Exists(dir / "neu.xfl"));
  EXPECT_EQ(std::filesystem::file_size(dir / "neu.xfl"), 0u);

  // Without A a missing name is the caller's business.
  messages.Clear();
  chooser.Pick(dir / "fehlt.xfl");
  ASSERT_TRUE(Run("R"));
  EXPECT_TRUE(messages.dialogs.empty());
  EXPECT_FALSE(Exists(dir / "fehlt.xfl"));
}

TEST_F(FileDlg, OpenCreateFailsInMissingDirectory) {
  chooser.Pick(dir / Native("fehlt/neu.xfl"));
  messages.Answer(mrYes);
  EXPECT_FALSE(Run("RA"));
  ASSERT_EQ(messages.dialogs.size(), 2u);
  EXPECT_EQ(messages.LastText(), dir / Native("fehlt/neu.xfl") + " :\r\n\r\nDatei kann nicht angelegt werden!");
}

TEST_F(FileDlg, SaveOverExistingFile) {
  dir.Touch("alt.xfl", "INHALT");
  // "Überschreiben?": Nein and the close box keep the dialog open; only Ja accepts.
  for (int i = 0; i < 3; ++i) chooser.Pick(dir / "alt.xfl");
  messages.Answer(mrNo);
  messages.Answer(mrCancel);
  messages.Answer(mrYes);
  ASSERT_TRUE(Run("AC"));
  EXPECT_EQ(chooser.refused.size(), 2u);
  ASSERT_EQ(messages.dialogs.size(), 3u);
  EXPECT_EQ(messages.LastText(), dir / "alt.xfl" + " : \rDatei existiert schon!\r\n\r\nÜberschreiben?");
  EXPECT_EQ(chosen, DialogCase(dir / "alt.xfl"));
  EXPECT_EQ(std::filesystem::file_size(dir / "alt.xfl"), 6u); // the dialog itself writes nothing

  // Without A or X an existing name is taken without a question.
  messages.Clear();
  chooser.Pick(dir / "alt.xfl");
  ASSERT_TRUE(Run("C"));
  EXPECT_TRUE(messages.dialogs.empty());

  // X refuses every existing name.
  chooser.Pick(dir / "alt.xfl");
  EXPECT_FALSE(Run("XA"));
  EXPECT_EQ(messages.LastText(), dir / "alt.xfl" + " :\r\n\r\nDatei existiert schon!\rÜberschreiben nicht zulässig!");
  EXPECT_EQ(chosen, "");
}

TEST_F(FileDlg, SaveWhereNothingCanBeCreated) {
  chooser.Pick(dir / Native("fehlt/neu.xfl"));
  EXPECT_FALSE(Run("AC"));
  EXPECT_EQ(messages.LastText(), dir / Native("fehlt/neu.xfl") + " :\r\n\r\nDatei kann nicht angelegt werden!");
  EXPECT_FALSE(Exists(dir / "fehlt"));
}

TEST_F(FileDlg, OverlongNameIsRefusedNotCut) {
  std::string longName = dir / (std::string(260, 'a') + ".xfl");
  chooser.Pick(longName);
  EXPECT_FALSE(Run("AC"));
  EXPECT_EQ(chooser.refused.size(), 1u);
  EXPECT_NE(messages.LastText().find("Unzulässiger Dateiname!"), std::string::npos);
}

TEST(FileDialogWithoutChooser, CancelsQuietly) {
  test::FakeMessages messages;
  std::string chosen = "x";
  EXPECT_FALSE(FileDialog("T", "", "*.xfl", kFilterFilter, "AC", 0, chosen));
  EXPECT_EQ(chosen, "");
}
