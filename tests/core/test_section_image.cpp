// The section-file image in memory must be byte for byte what SaveToFile writes, and
// reading it back must give what LoadFromFile gives: a preview carries charts from
// entry to entry this way, and the history compares old and new bytes with it.
#include <gtest/gtest.h>

#include "core/file_bytes.h"
#include "core/file_objects.h"
#include "core/section_image.h"
#include "core/section_list.h"
#include "support/scratch_dir.h"
#include "support/fake_messages.h"

namespace quintrel::test {
namespace {

// Sets the fields directly and counts one section per pair, so a case can hold what no load would
// produce: a title with blanks, an empty section, a line that looks like a header.
TSList Build(const std::string& title, const std::vector<std::pair<std::string, std::vector<std::string>>>& sections) {
  TSList l;
  l.Title = title;
  for (const auto& [name, lines] : sections) {
    ++l.SectCount;
    l.Names.push_back(name);
    l.Sections.push_back(lines);
  }
  return l;
}

// A load fills exactly these four fields, so two loads agree when all four match.
bool SameList(const TSList& a, const TSList& b) {
  return a.SectCount == b.SectCount && a.Names == b.Names && a.Sections == b.Sections && a.Title == b.Title;
}

// The two loads are compared with each other, not with the built list, because saving may change
// the list: it trims the title and leaves empty sections out. Each of the ten cases runs plain and
// coded, which makes twenty saves.
TEST(SectionImage, IsWhatSaveToFileWritesAndReadsBackAsLoadFromFile) {
  const std::string longLine(300, 'x');
  const struct Case {
    const char* what;
    TSList list;
  } cases[] = {
      {"plain chart", Build("Nitrat", {{"[HEAD]", {"a", "b"}}, {"[DATA]", {"1^01.01.24  08:00^M / a.csv^"}}})},
      {"no title", Build("", {{"[HEAD]", {"a"}}, {"[PARAMS]", {"1", "0"}}})},
      {"title that reads like a header", Build("[TITELZEILE]", {{"[HEAD]", {"a"}}})},
      {"title with blanks around", Build("  Titel  ", {{"[HEAD]", {"a"}}})},
      {"empty sections are left out", Build("T", {{"[HEAD]", {"a"}}, {"[LIMITS]", {}}, {"[DATA]", {"x"}}})},
      {"a line that would read as a header", Build("T", {{"[HEAD]", {"[kein Kopf]", "[DATA]"}}})},
      {"control characters and print marks", Build("T\x01", {{"[HEAD]", {"a\tb\x02", "\x1b\x0f"}}})},
      {"line longer than 255", Build("T", {{"[HEAD]", {longLine}}})},
      {"empty lines kept", Build("T", {{"[HEAD]", {"", "", "z"}}})},
      {"nothing at all", Build("", {})},
  };
  ScratchDir dir;
  FakeMessages messages;
  for (const auto& c : cases) {
    for (int coded : {0, 1}) {
      SCOPED_TRACE(std::string(c.what) + (coded ? " (coded)" : ""));
      TSList list = c.list;
      const std::string image = SectionFileImage(list, coded);
      const std::string file = dir.File("k.mwk");
      ASSERT_TRUE(list.SaveToFile(file, coded, 0, false));
      // The in-memory image must equal the written file byte for byte, including line ends and
      // coding.
      EXPECT_EQ(image, ReadRaw(file));

      TSList fromFile, fromImage;
      ASSERT_TRUE(fromFile.LoadFromFile(file, coded, 0));
      LoadSectionImage(fromImage, image, coded);
      EXPECT_TRUE(SameList(fromFile, fromImage));
    }
  }
  // FakeMessages records every dialog, so an empty record means no save or load reported a
  // problem.
  EXPECT_TRUE(messages.dialogs.empty());
}

// The file reader is the reference here. LoadFromFile's result is not checked, so the empty input
// is judged only by the list it leaves.
TEST(SectionImage, ReadsFilesOfOtherWritersLikeTheReader) {
  // Line ends of other programs: LF alone, no end on the last line, a Ctrl-Z at the end.
  ScratchDir dir;
  // The third input holds a lone CR inside a line, between x and y.
  for (const std::string& bytes : {std::string("T\n[HEAD]\na\nb"), std::string("[HEAD]\r\na\r\n\x1a"),
                                  std::string("[HEAD]\r\nx\ry\r\n"), std::string("")}) {
    WriteRaw(dir.File("k.mwk"), bytes);
    TSList fromFile, fromImage;
    fromFile.LoadFromFile(dir.File("k.mwk"), 0, 0);
    LoadSectionImage(fromImage, bytes, 0);
    EXPECT_TRUE(SameList(fromFile, fromImage)) << bytes;
  }
}

// WriteFileSafely and ReadFileBytes must round-trip an embedded NUL and CR LF. An empty rewrite
// must give an empty file, and the single file left shows that no temporary remains after two
// writes. Reading a missing file and writing into a missing directory must both fail.
TEST(FileBytes, WrittenSafelyReadBackAndFingerprinted) {
  ScratchDir dir;
  const std::string f = dir.File("a.bin");
  // The explicit length 15 keeps the NUL and "drei"; the C-string constructor would stop at the
  // NUL.
  std::string bytes("eins\r\nzwei\0drei", 15);
  ASSERT_TRUE(WriteFileSafely(f, bytes));
  std::string back;
  ASSERT_TRUE(ReadFileBytes(f, back, kShareShared));
  EXPECT_EQ(back, bytes);
  ASSERT_TRUE(WriteFileSafely(f, ""));
  ASSERT_TRUE(ReadFileBytes(f, back, kShareExclusive));
  EXPECT_EQ(back, "");
  EXPECT_EQ(dir.Count(), 1) << "no temporary file left";
  EXPECT_FALSE(ReadFileBytes(dir.File("fehlt"), back, kShareShared));
  EXPECT_FALSE(WriteFileSafely(dir.File("fehlt/x"), "x"));

  // Fingerprints are equal for equal bytes and differ on a single changed byte and on a trailing
  // NUL, so the length counts too.
  EXPECT_EQ(Fingerprint("abc"), Fingerprint("abc"));
  EXPECT_NE(Fingerprint("abc"), Fingerprint("abd"));
  EXPECT_NE(Fingerprint(std::string("a\0", 2)), Fingerprint("a"));
  EXPECT_EQ(Fingerprint("").substr(0, 2), "0:");
}

// The "file shorter" case cuts the file at exactly 65536 bytes while the expected bytes go on. The
// final check requires a missing file to fail even against empty bytes.
TEST(FileBytes, FileHoldsExactlyTheBytesComparedBlockByBlock) {
  ScratchDir dir;
  const std::string f = dir.File("a.bin");
  // Longer than one block of the comparison, so its last byte is in the second.
  std::string big(70000, 'x');
  // A NUL early in the data means a comparison that stopped at a zero byte would miss every later
  // difference.
  big[100] = '\0';
  struct Case {
    const char* what;
    std::string file, bytes;
    bool holds;
  } cases[] = {
      {"same", big, big, true},
      {"last byte differs", big, big.substr(0, big.size() - 1) + "y", false},
      {"first byte differs", big, "y" + big.substr(1), false},
      {"file longer", big + "z", big, false},
      {"file shorter", big.substr(0, 65536), big, false},
      {"both empty", "", "", true},
      {"empty file", "", "x", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case rewrites the same file, so no earlier case's content can remain.
    ASSERT_TRUE(WriteFileSafely(f, c.file));
    EXPECT_EQ(FileHoldsBytes(f, c.bytes, kShareShared), c.holds);
  }
  EXPECT_FALSE(FileHoldsBytes(dir.File("fehlt"), "", kShareShared));
}

} // namespace
} // namespace quintrel::test
