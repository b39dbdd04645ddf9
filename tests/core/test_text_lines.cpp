#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/cp1252.h"
#include "core/file_objects.h"
#include "core/text_lines.h"
#include "support/scratch_dir.h"
#include "support/fake_messages.h"

using namespace quintrel;
using quintrel::test::FakeMessages;
using quintrel::test::ScratchDir;
using quintrel::test::WriteRaw;

namespace {

using Lines = std::vector<std::string>;

// What the line reader delivers from a file holding bytes.
Lines ReaderLines(const std::string& file, const std::string& bytes, bool longLines) {
  WriteRaw(file, bytes);
  TTxtRFile r;
  r.Open(file, kShareShared);
  Lines lines;
  while (!r.AtEof) lines.push_back(longLines ? r.ReadLongLn() : r.ReadLn());
  r.Close();
  return lines;
}

Lines WholeLines(const std::string& bytes, bool longLines) {
  Lines lines;
  ForEachReadLine(bytes, longLines ? kLongLineMax : 255, [&](std::string_view l) { lines.emplace_back(l); });
  return lines;
}

} // namespace

// The cut into lines must be the reader's to the byte, also where the reader's
// 255-byte pieces and kilobyte blocks show through.
TEST(TextLines, SameLinesAsTheReaderAtPieceAndBlockEdges) {
  ScratchDir dir;
  const std::string file = dir.File("t.txt");
  const std::string z(1, kCtrlZ);
  auto run = [](std::size_t n, char c) { return std::string(n, c); };
  const std::vector<std::string> cases = {
      "",
      "a",
      "a\r\nb",
      "a\nb\n",
      "\r\n\r\n",
      z,
      "a\r\n" + z,
      "a" + z + "b",
      run(254, 'x') + "\r\n" + run(10, 'y'),
      run(254, 'x') + "\r" + run(10, 'y') + "\n",    // CR ends a 255-byte piece: dropped
      run(100, 'x') + "\r" + run(10, 'y') + "\n",    // CR inside a piece stays
      run(300, 'x') + "\nz",                          // cut to 255, the rest skipped
      run(1022, 'x') + "\r\n" + run(5, 'y'),          // CR LF split at the block end
      run(1023, '\r') + "\n",
      run(1023, 'x') + z + "q",                       // Ctrl-Z at a block end, not last
      run(1023, 'x') + z,                             // Ctrl-Z at a block end and last
      run(1024, 'x') + z,
      run(2047, 'x') + z + z,
      run(9000, 'w') + "\r\nend",
      run(510, 'x') + "\r" + run(3000, 'y'),
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    for (bool longLines : {false, true}) EXPECT_EQ(WholeLines(cases[i], longLines), ReaderLines(file, cases[i], longLines));
  }
}

TEST(TextLines, SameLinesAsTheReaderOnRandomFiles) {
  ScratchDir dir;
  const std::string file = dir.File("t.txt");
  std::mt19937 rng(7);
  // Mostly short lines; line ends, lone CRs and Ctrl-Z often enough to meet every edge.
  const std::string alphabet = std::string("abc \r\r\n\n\n") + kCtrlZ;
  for (int round = 0; round < 200; ++round) {
    std::string bytes;
    const int size = std::uniform_int_distribution<int>(0, 4000)(rng);
    const bool sparse = round % 3 == 0;  // long lines
    for (int i = 0; i < size; ++i) {
      const auto pick = std::uniform_int_distribution<std::size_t>(0, sparse ? 40 : alphabet.size() - 1)(rng);
      bytes += pick < alphabet.size() ? alphabet[pick] : 'x';
    }
    SCOPED_TRACE(round);
    for (bool longLines : {false, true}) ASSERT_EQ(WholeLines(bytes, longLines), ReaderLines(file, bytes, longLines));
  }
}

TEST(TextLines, WholeFileReadAndItsFailure) {
  ScratchDir dir;
  FakeMessages messages;
  const std::string file = dir.File("t.txt");
  const std::string bytes = std::string(70000, 'a') + "\r\nb";
  WriteRaw(file, bytes);
  std::string read;
  EXPECT_TRUE(ReadWholeFile(file, kShareExclusive, read));
  EXPECT_EQ(read, bytes);
  EXPECT_TRUE(messages.dialogs.empty());

  const std::string missing = dir.File("fehlt.txt");
  EXPECT_FALSE(ReadWholeFile(missing, kShareShared, read));
  EXPECT_TRUE(read.empty());
  EXPECT_EQ(messages.LastText(), missing + ": Datei kann nicht geöffnet werden!");
}
