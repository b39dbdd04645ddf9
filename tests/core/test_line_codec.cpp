#include <gtest/gtest.h>

#include "core/cp1252.h"
#include "core/line_codec.h"
#include "core/text_util.h"

using namespace quintrel;

TEST(LineCodec, WorkedExample) {
  EXPECT_EQ(CodeLine("abc", 0), "\x7E\xA5\xDC");
  EXPECT_EQ(CodeLine("\x7E\xA5\xDC", 0), "abc");
  EXPECT_EQ(CodeLine("abc", 0), Ansi("~¥Ü"));
  EXPECT_EQ(CodeLine("", 5), "");
}

TEST(LineCodec, BitExchanges) {
  struct {
    void (*swap)(uint8_t&);
    uint8_t in, out;
  } cases[] = {
      {SwapBits34, 0b01000, 0b10000}, {SwapBits34, 0b11111, 0b11111}, {SwapBits34, 0b00111, 0b00111},
      {SwapBits23, 0b00100, 0b01000}, {SwapBits23, 0b10011, 0b10011}, {SwapBits12, 0b00010, 0b00100},
      {SwapBits12, 0b11001, 0b11001}, {SwapBits01, 0b00001, 0b00010}, {SwapBits01, 0b11100, 0b11100},
  };
  for (auto& c : cases) {
    uint8_t v = c.in;
    c.swap(v);
    EXPECT_EQ(v, c.out) << int(c.in);
  }
}

TEST(LineCodec, SelfInverseAndNeverAControlCharacter) {
  // Every printable byte at every key (mod 3 and mod 11 repeat every 33).
  std::string all;
  for (int c = 32; c < 256; ++c) all += static_cast<char>(c);
  for (int16_t line = 0; line < 40; ++line) {
    std::string coded = CodeLine(all, line);
    ASSERT_EQ(coded.size(), all.size());
    for (unsigned char c : coded) ASSERT_GE(c, 32) << "line " << line;
    EXPECT_EQ(CodeLine(coded, line), all) << "line " << line;
  }
  // Keys beyond the 16-bit range do not break the operation.
  EXPECT_EQ(CodeLine(CodeLine(all, 32700), 32700), all);
  EXPECT_EQ(CodeLine(CodeLine(all, -5), -5), all);
}

TEST(LineCodec, KeyMovesWithTheLineAndControlCharactersAreLost) {
  EXPECT_NE(CodeLine("Messwert", 1), CodeLine("Messwert", 2));
  // The key is line + position: the second character of line 0 is coded like the
  // first character of line 1.
  EXPECT_EQ(CodeLine("xy", 0).substr(1), CodeLine("y", 1));
  EXPECT_EQ(CodeLine(CodeLine("a\tb", 3), 3), "a.b");
  // The blank can come out of the coder, also at the end of a line.
  bool blankSeen = false;
  for (int c = 32; c < 256 && !blankSeen; ++c) {
    blankSeen = CodeLine(std::string(1, static_cast<char>(c)), 0) == " ";
  }
  EXPECT_TRUE(blankSeen);
  EXPECT_EQ(CodeLine(std::string(300, 'a'), 0).size(), 255u);
}

TEST(LineCodec, LongLinesCodeAsCharacterByCharacter) {
  // Lines long enough for the coder's sixteen-at-a-time path, at every key start,
  // with control and reserved print characters sprinkled in: each character must be
  // coded as the single-character definition says, with and without cleaning.
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  for (int16_t line = -3; line < 70; ++line) {
    for (std::size_t len : {15u, 16u, 17u, 31u, 32u, 33u, 41u, 48u, 63u, 64u, 65u, 96u, 97u, 200u, 255u, 300u}) {
      std::string text;
      for (std::size_t i = 0; i < len; ++i) {
        const uint32_t r = next() >> 8;
        // Mostly printable lines as charts hold them; now and then any byte.
        text += static_cast<char>(r % 13 == 0 ? (r >> 8) % 256 : 32 + (r >> 8) % 224);
      }
      for (bool clean : {false, true}) {
        const std::string plain = clean ? CleanText(text) : text;
        std::string expected;
        for (std::size_t i = 0; i < std::min<std::size_t>(len, 255); ++i)
          expected += CodeLine(std::string(1, plain[i]), static_cast<int16_t>(line + i));
        std::string coded;
        AppendCodedLine(coded, text, line, clean);
        ASSERT_EQ(coded, expected) << "line " << line << " length " << len << " clean " << clean;
      }
    }
  }
}
