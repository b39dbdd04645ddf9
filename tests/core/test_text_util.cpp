/*
 * Tests the short-text helpers: stripping, padding, searching, case mapping in the single-byte
 * code page, cleaning control and print-reserved bytes, splitting, number parsing with its status
 * codes, and number formatting. The routines that work on sixteen bytes at once, FindChar and
 * CleaningChanges, are checked exhaustively against plain searches or CleanText. ParseNumber
 * serves as the reference for IsNumberText, and std::from_chars as the reference for ParseNumber's
 * plain decimals.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <functional>
#include <string>
#include <vector>

#include "core/cp1252.h"
#include "core/text_util.h"

using namespace quintrel;

namespace {

// From the cases below: mode -1 strips the start, 1 strips the end and 0 strips both.
struct TrimCase {
  const char* text;
  char c;
  int mode;
  const char* expected;
};

// Only the given character is stripped, so "0000" stripped at its end becomes empty. TrimText is
// checked only where the character is a blank.
TEST(TextUtil, StripAndTrim) {
  const TrimCase cases[] = {
      {"   ", ' ', 0, ""},
      {"  a b  ", ' ', -1, "a b  "},
      {"  a b  ", ' ', 1, "  a b"},
      {"  a b  ", ' ', 0, "a b"},
      {"\t a \t", ' ', 0, "\t a \t"},  // only blanks
      {"++12+", '+', 0, "12"},
      {"000120", '0', -1, "120"},
      {"000120", '0', 1, "00012"},
      {"0000", '0', 1, ""},
      {"", ' ', 0, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StripChar(c.text, c.c, c.mode), c.expected) << c.text << " mode " << c.mode;
    if (c.c == ' ') {
      EXPECT_EQ(TrimText(c.text, c.mode), c.expected) << c.text;
    }
  }
}

TEST(TextUtil, ResultsAreCutToShortLength) {
  std::string longText(300, 'x');
  EXPECT_EQ(TrimText(longText, 0).size(), kShortMax);
  EXPECT_EQ(UpperText(longText).size(), kShortMax);
  EXPECT_EQ(CleanText(longText).size(), kShortMax);
  // 300 'x' become 600 'y', and the result is cut to 255.
  EXPECT_EQ(ReplaceText(longText, "x", "yy"), std::string(255, 'y'));
  EXPECT_EQ(PadText("a", 300, -1).size(), kShortMax);
}

// Positions are 1-based and 0 means "none". FirstOtherChar('0', "0102", 3) skips the '0' at
// position 3 and returns 4. In "c:\\data\\kurve" the last backslash is the eighth character.
TEST(TextUtil, Positions) {
  EXPECT_EQ(FirstOtherChar(' ', "  ab", 1), 3);
  EXPECT_EQ(FirstOtherChar(' ', "a   ", 2), 0);
  EXPECT_EQ(FirstOtherChar('0', "0102", 3), 4);
  EXPECT_EQ(FirstOtherChar('0', "0102", 0), 2);  // a start before 1 counts as 1
  EXPECT_EQ(FirstOtherChar('x', "", 1), 0);
  EXPECT_EQ(LastPos("ab", "abcab"), 4);
  EXPECT_EQ(LastPos("ab", "xyz"), 0);
  EXPECT_EQ(LastPos("", "xyz"), 0);
  EXPECT_EQ(LastPos("\\", "c:\\data\\kurve"), 8);
}

// FindChar compares sixteen characters at once and the rest as the last sixteen:
// every length and start around those blocks against a plain search.
TEST(TextUtil, FindCharAtEveryLengthAndStart) {
  // Lengths 0 to 70 cover no block, partial blocks and up to four full 16-byte blocks. The search
  // start runs one past the end, and the expected result is the length whenever no '^' lies at or
  // after the start.
  for (std::size_t length = 0; length <= 70; ++length) {
    for (std::size_t at : {std::size_t{0}, std::size_t{1}, std::size_t{15}, std::size_t{16}, std::size_t{17},
                           std::size_t{31}, std::size_t{32}, length / 2, length}) {
      std::string text(length, 'x');
      if (at < length) text[at] = '^';
      // For odd lengths a second '^' sits at the end, so the first match must win. For even
      // lengths a high byte sits there instead.
      if (length > 3) text[length - 1] = length % 2 ? '^' : '\xDE';  // also a high byte
      for (std::size_t from = 0; from <= length + 1; ++from) {
        const std::size_t expected = std::min(std::string_view(text).find('^', from), length);
        ASSERT_EQ(FindChar(text, '^', from), expected) << "length " << length << " at " << at << " from " << from;
      }
    }
  }
  EXPECT_EQ(FindChar("", 'a'), 0u);
  // A NUL is searched like any other byte: all the bytes before "a" are NUL, so the search
  // starting at 3 finds one at 3.
  EXPECT_EQ(FindChar(std::string(40, '\0') + "a", '\0', 3), 3u);
}

// Matches are replaced left to right, and an empty pattern leaves the text as it is.
TEST(TextUtil, ReplaceText) {
  EXPECT_EQ(ReplaceText("a-b-c", "-", "."), "a.b.c");
  EXPECT_EQ(ReplaceText("aaa", "a", "aa"), "aaaaaa");  // replacements are not searched again
  EXPECT_EQ(ReplaceText("abab", "ab", ""), "");
  EXPECT_EQ(ReplaceText("abc", "b", "b"), "abc");
  EXPECT_EQ(ReplaceText("abc", "", "x"), "abc");
  EXPECT_EQ(ReplaceText("abc", "x", "y"), "abc");
}

// Mode 1 aligns right, 0 centres and -1 aligns left.
struct PadCase {
  const char* text;
  int width;
  int mode;
  const char* expected;
};

// Modes 1 and 0 trim blanks first (" ab " at width 5 becomes "   ab"), while -1 keeps them ("  ab"
// stays). Text that is too wide is cut from the left in modes 1 and 0 ("abc" becomes "bc") and
// from the right in mode -1 ("abcdef" becomes "abc"). When centring leaves an odd blank, it goes
// to the right: "ab" at width 5 becomes " ab  ".
TEST(TextUtil, PadText) {
  const PadCase cases[] = {
      {"7.", 4, 1, "  7."},   {"12.", 4, 1, " 12."},  {"299.", 4, 1, "299."},
      {"abc", 2, 1, "bc"},    {"ab", 5, 0, " ab  "},  {"ab", 6, 0, "  ab  "},
      {" ab ", 5, 1, "   ab"}, {"ab  ", 4, 0, " ab "}, {"  ab", 4, -1, "  ab"},
      {"abcdef", 3, -1, "abc"}, {"ab", 4, -1, "ab  "}, {"", 3, 1, "   "},
      {"abc", 0, 1, ""},      {"  abcd ", 3, 0, "bcd"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PadText(c.text, c.width, c.mode), c.expected) << '"' << c.text << "\" " << c.width << " " << c.mode;
}

// BlankFill keeps the first n characters and blanks the rest, so the length stays the same. Text
// no longer than n is returned unchanged. LastChar of an empty text is NUL.
TEST(TextUtil, BlankFillClearLastChar) {
  EXPECT_EQ(BlankFill("abcdef", 2), "ab    ");
  EXPECT_EQ(BlankFill("abc", 5), "abc");
  std::string s = "abc";
  ClearText(s);
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(LastChar("abc"), 'c');
  EXPECT_EQ(LastChar(""), '\0');
}

// 'ß' has no single-byte capital and stays, while 'ÿ' pairs with 'Ÿ'. 'µ', '÷' and '×' do not
// change.
TEST(TextUtil, AnsiCase) {
  EXPECT_EQ(UpperText(Ansi("mäßig öl über àéîõ")), Ansi("MÄßIG ÖL ÜBER ÀÉÎÕ"));
  EXPECT_EQ(LowerText(Ansi("MÄSSIG ÖL ÜBER ÀÉÎÕ")), Ansi("mässig öl über àéîõ"));
  EXPECT_EQ(UpperText(Ansi("šœžÿ µ ÷")), Ansi("ŠŒŽŸ µ ÷"));
  EXPECT_EQ(LowerText(Ansi("ŠŒŽŸ × ß")), Ansi("šœžÿ × ß"));
  EXPECT_EQ(UpCaseChar('z'), 'Z');
  EXPECT_EQ(UpCaseChar('1'), '1');
  // Every byte survives upper then lower case when it has a pair, and the mapping
  // never touches digits, blanks or the reserved print characters.
  for (int b = 0; b < 256; ++b) {
    char c = static_cast<char>(b);
    if (IsReservedPrintChar(c) || (b >= '0' && b <= '9') || b == ' ') {
      EXPECT_EQ(UpCaseChar(c), c) << b;
    }
    // Any byte that UpCaseChar moves must come back through LowCaseChar, so no two bytes share one
    // upper-case form.
    char u = UpCaseChar(c);
    if (u != c) {
      EXPECT_EQ(LowCaseChar(u), c) << b;
    }
  }
}

// Tab, '|', NUL and 0x1F become '.', while non-ASCII letters, '€' and '~' stay. Exactly eleven
// bytes count as reserved for print, and every one of them is cleaned.
TEST(TextUtil, CleanTextReplacesControlAndPrintMarkup) {
  EXPECT_EQ(CleanText("a\tb"), "a.b");
  EXPECT_EQ(CleanText("a|b"), "a.b");
  std::string reserved = "\x7C\xB3\xBD\xBC\xBB\xAB\xBF\xC7\x83\xF7\xAC";
  EXPECT_EQ(CleanText(reserved), std::string(11, '.'));
  EXPECT_EQ(CleanText(Ansi("Ä ü ß € ~")), Ansi("Ä ü ß € ~"));
  EXPECT_EQ(CleanText(std::string("a\0b\x1F", 4)), "a.b.");
  int count = 0;
  for (int b = 0; b < 256; ++b) count += IsReservedPrintChar(static_cast<char>(b));
  EXPECT_EQ(count, 11);

  // CleaningChanges looks at sixteen characters at once: every byte, at places in
  // and after the blocks, in texts with and without other high bytes.
  for (int b = 0; b < 256; ++b)
    for (std::size_t length : {std::size_t{1}, std::size_t{15}, std::size_t{16}, std::size_t{17}, std::size_t{40}})
      for (std::size_t at : {std::size_t{0}, length / 2, length - 1})
        for (char filler : {'x', '\xE4'}) {
          // Every byte value is placed at the start, the middle and the end of texts around one
          // block. The filler is plain or a high byte, and CleaningChanges must report a change
          // exactly when CleanText would make one.
          std::string text(length, filler);
          text[at] = static_cast<char>(b);
          ASSERT_EQ(CleaningChanges(text), CleanText(text) != text) << b << " " << length << " " << at;
        }
  EXPECT_FALSE(CleaningChanges(""));
}

// min is the least number of fields: missing ones are added empty. Fields are trimmed of blanks,
// and a trailing separator yields an empty last field.
struct SplitCase {
  const char* text;
  char sep;
  int min;
  std::vector<std::string> expected;
};

TEST(TextUtil, SplitText) {
  const SplitCase cases[] = {
      {"a^b^^", '^', 4, {"a", "b", "", ""}},
      {"a^b^^", '^', 0, {"a", "b", "", ""}},
      {"", '^', 0, {""}},
      {"", '^', 3, {"", "", ""}},
      {" 1.5 ^ 01.01.24  10:00 ^x/ y^", '^', 4, {"1.5", "01.01.24  10:00", "x/ y", ""}},
      {"a,\"b,c\"", ',', 1, {"a", "\"b", "c\""}},  // no quoting
      {"abc", '^', 2, {"abc", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitText(c.text, c.sep, c.min), c.expected) << c.text;
  std::vector<std::string> list{"old"};
  // The filling form replaces the list's old contents rather than appending.
  SplitText("x;y", list, ';', 1);
  EXPECT_EQ(list, (std::vector<std::string>{"x", "y"}));
}

// From the cases: both ',' and '.' mark decimals, and status counts the digits written after them
// in the mantissa ("1.25e+2" gives 2). intValue rounds half to even (2,5 gives 2 and 3,5 gives 4)
// and is clamped to ±2147483647. A sign may trail ("3+"), and leading zeros are read.
struct NumberCase {
  const char* text;
  double value;
  int32_t intValue;
  int16_t status;
};

TEST(TextUtil, ParseNumberAccepts) {
  const NumberCase cases[] = {
      {"12", 12, 12, 0},
      {"12,50", 12.5, 12, 2},
      {" +12,7 ", 12.7, 13, 1},
      {"+3", 3, 3, 0},
      {"3+", 3, 3, 0},
      {"2,5", 2.5, 2, 1},
      {"3,5", 3.5, 4, 1},
      {"-2.5", -2.5, -2, 1},
      {"1.5E3", 1500, 1500, 1},
      {"1.25e+2", 125, 125, 2},
      {"1e-3", 0.001, 0, 0},
      {"7.", 7, 7, 0},
      {".5", 0.5, 0, 1},
      {"-.5", -0.5, 0, 1},
      {"0.000", 0, 0, 3},
      {"1e-999", 0, 0, 0},  // too small for a double: zero, not an error
      {"3e10", 3e10, 2147483647, 0},
      {"-3e10", -3e10, -2147483647, 0},
      {"0012", 12, 12, 0},
  };
  for (const auto& c : cases) {
    ParsedNumber n = ParseNumber(c.text);
    EXPECT_DOUBLE_EQ(n.value, c.value) << c.text;
    EXPECT_EQ(n.intValue, c.intValue) << c.text;
    EXPECT_EQ(n.status, c.status) << c.text;
  }
}

// A text of blanks and '+' only is empty, not invalid. Every invalid text gives value 0 and
// intValue 0. Overflow (1e999), named values, hex, tabs, inner blanks, repeated signs, mixed or
// repeated separators and a non-ASCII digit all count as invalid.
TEST(TextUtil, ParseNumberRejects) {
  const char* empty[] = {"", "   ", "+", " ++ "};
  for (const char* t : empty) EXPECT_EQ(ParseNumber(t).status, kNumEmpty) << '"' << t << '"';
  const char* invalid[] = {"abc", "1.234,5", "nan", "NaN", "inf", "-Infinity", "0x1A", "1e999", "-1e999",
                           "12abc", "1 2", "1, 5", "+ 5", "-", ".", "e5", "1e", "1e+", "1.2.3",
                           "--1", "1,2,3", "\t1", "12\t", "1_000", "١"};
  for (const char* t : invalid) {
    ParsedNumber n = ParseNumber(t);
    EXPECT_EQ(n.status, kNumInvalid) << '"' << t << '"';
    EXPECT_EQ(n.value, 0.0) << t;
    EXPECT_EQ(n.intValue, 0) << t;
  }
}

// The selection checks its values with IsNumberText: it must accept exactly what
// ParseNumber reads, for every short text of number characters (and a few others)
// and for long ones near the limits of a double.
TEST(TextUtil, IsNumberTextAgreesWithParseNumber) {
  // grow adds every text of up to five characters over the eleven-character alphabet:
  // 1+11+121+1331+14641+161051 = 177156 texts. The fixed texts test the double's limits: "1" with
  // 310 zeros and "1e309" lie beyond the largest double, while "1e308" does not.
  const std::string alphabet = "019,.-+eE x";
  std::vector<std::string> texts = {"", std::string(400, '9'), "1" + std::string(310, '0'),
                                    "0," + std::string(400, '0') + "1", std::string(39, '7') + ",5",
                                    std::string(41, '7'), "1e308", "1e309", "-1E-400", "5,5e2", "5.5,2"};
  std::string t;
  const std::function<void(std::size_t)> grow = [&](std::size_t left) {
    texts.push_back(t);
    if (left == 0) return;
    for (char c : alphabet) {
      t.push_back(c);
      grow(left - 1);
      t.pop_back();
    }
  };
  grow(5);
  int numbers = 0;
  for (const std::string& text : texts) {
    // A status of 0 or more counts as a number, the status being the count of decimals.
    const bool number = ParseNumber(text).status >= 0;
    numbers += number ? 1 : 0;
    ASSERT_EQ(IsNumberText(text), number) << '"' << text << '"';
  }
  EXPECT_GT(numbers, 1000);  // the table holds both kinds in number
}

// Plain decimals are read without from_chars: the value must be the same double,
// to the last bit, for every count of digits and decimals near the limits of that way.
TEST(TextUtil, ParseNumberReadsDecimalsAsFromChars) {
  // 1 to 18 digits are drawn, of which 0 to all may be decimals. When all are decimals "0," is put
  // first: 2 digits with 2 decimals gives "0,45". The added zero is not counted, so the status
  // must equal decimals.
  std::mt19937_64 random(7);
  for (int i = 0; i < 200000; ++i) {
    const int digits = 1 + static_cast<int>(random() % 18);
    const int decimals = static_cast<int>(random() % (digits + 1));
    std::string text = random() % 3 == 0 ? "-" : "";
    for (int d = 0; d < digits; ++d) {
      if (d == digits - decimals) text += d == 0 ? "0," : ",";
      text += static_cast<char>('0' + random() % 10);
    }
    std::string plain = text;
    // from_chars knows only the point as a decimal mark.
    if (const std::size_t comma = plain.find(','); comma != std::string::npos) plain[comma] = '.';
    double expected = 0;
    std::from_chars(plain.data(), plain.data() + plain.size(), expected);
    const ParsedNumber n = ParseNumber(text);
    // memcmp compares the bits, so the sign of a zero counts here too.
    ASSERT_EQ(std::memcmp(&n.value, &expected, sizeof expected), 0) << text << " " << n.value << " " << expected;
    ASSERT_EQ(n.status, decimals) << text;
  }
  // The sign of a zero stays, as from_chars keeps it.
  EXPECT_TRUE(std::signbit(ParseNumber("-0,00").value));
  EXPECT_FALSE(std::signbit(ParseNumber("0,00").value));
}

TEST(TextUtil, ParseNumberDoesNotDependOnLocale) {
  // The number syntax is the program's own: the same text reads the same everywhere.
  EXPECT_DOUBLE_EQ(ParseNumber("1234.5").value, 1234.5);
  EXPECT_DOUBLE_EQ(ParseNumber("1234,5").value, 1234.5);
}

// Start and length are 1-based character positions: 11 and 2 pick "23" out of "31.12.99  23:59". A
// start beyond the end gives an empty result, and a length past the end is cut to what is there
// ("12" from 2 gives 2).
TEST(TextUtil, NumberFromText) {
  ParsedNumber n = NumberFromText("31.12.99  23:59", 11, 2);
  EXPECT_EQ(n.intValue, 23);
  EXPECT_EQ(n.status, 0);
  EXPECT_EQ(NumberFromText("abc", 5, 2).status, kNumEmpty);
  EXPECT_EQ(NumberFromText("12", 2, 10).intValue, 2);
}

struct FixedCase {
  double value;
  int decimals;
  const char* expected;
};

TEST(TextUtil, FormatFixed) {
  const FixedCase cases[] = {
      {2.5, -3, "2.5"},     {2.0, -3, "2"},      {2.5, 3, "2.500"},   {1234.5678, 2, "1234.57"},
      {-1.5, 0, "-2"},      {0.0, 2, "0.00"},    {-0.001, 2, "0.00"}, {100.0, -2, "100"},
      {0.1, -5, "0.1"},     {1e6, 0, "1000000"},
      // Rounded as written, half away from zero: what a lab user expects on paper.
      {2.675, 2, "2.68"},   {0.125, 2, "0.13"},  {2.5, 0, "3"},       {-12.25, 1, "-12.3"},
      {0.006, 2, "0.01"},   {9.999, 2, "10.00"}, {-0.004, 2, "0.00"}, {0.1, 20, "0.10000000000000000000"},
      {123.4449, 2, "123.44"}, {99.95, -1, "100"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatFixed(c.value, c.decimals), c.expected) << c.value << " " << c.decimals;
  EXPECT_LE(FormatFixed(1e60, 0).size(), kNumberTextMax);
}

// The text is right-aligned to exactly the width. Decimals are dropped first (3.14159 at width 4
// becomes "3.14"), then E notation is used. The negative value has one mantissa digit fewer than
// the positive one at width 11.
TEST(TextUtil, FormatFitNarrowsDecimalsThenScientific) {
  const struct {
    double value;
    int decimals;
    int width;
    const char* expected;
  } cases[] = {
      {3.14159, 3, 8, "   3.142"},
      {3.14159, 3, 4, "3.14"},
      {123.456, 2, 5, "123.5"},
      {123.456, -3, 6, "123.46"},
      {123456.0, 2, 6, "123456"},
      {123456789012345.0, 0, 11, "1.23457E+14"},
      {-123456789012345.0, 0, 11, "-1.2346E+14"},
      {1e123, 0, 11, "1.000E+0123"},
      {5.0, 0, 3, "  5"},
  };
  for (const auto& c : cases) {
    std::string s = FormatFit(c.value, c.decimals, c.width);
    EXPECT_EQ(s, c.expected) << c.value << " " << c.decimals << " " << c.width;
    EXPECT_EQ(s.size(), static_cast<std::size_t>(c.width));
  }
  // Too narrow even for scientific notation: marked with "*", never a wrong number.
  std::string s = FormatFit(-1e123, 0, 6);
  EXPECT_EQ(s.size(), 6u);
  EXPECT_EQ(s[0], '*');
  // A wide field must not take a cut fixed text for the number.
  EXPECT_DOUBLE_EQ(ParseNumber(FormatFit(1e60, 0, 50)).value, 1e60);
}

// The table fixes each form exactly: 0.001234 stays fixed while 1e-7 is written in E notation.
// 1e60 must read back as the same value.
TEST(TextUtil, FormatSignificant) {
  const struct {
    double value;
    const char* expected;
  } cases[] = {
      {123.456, "123.456"}, {0.5, "0.50000"},      {1234567.0, "1234567"}, {0.0, "0.00000"},
      {1e-7, "1.000000E-07"}, {-2.5e-8, "-2.50000E-08"}, {0.001234, "0.0012340"}, {-12.5, "-12.5000"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatSignificant(c.value), c.expected) << c.value;
  EXPECT_DOUBLE_EQ(ParseNumber(FormatSignificant(1e60)).value, 1e60);
}

// Digits are cut, not rounded: "3.14159265358979" keeps 11 characters, and the next digit 5 is
// dropped. A point may end the result ("1234567890."). A shortened mantissa keeps its exponent.
TEST(TextUtil, ShortenNumberText) {
  const struct {
    const char* text;
    int width;
    const char* expected;
  } cases[] = {
      {"3.14159265358979", 11, "3.141592653"},
      {"3,14159265358979", 11, "3,141592653"},  // decimal comma counts as the point
      {"123456789012345", 11, "1.23457E+14"},
      {"12.5", 11, "12.5"},
      {"12.5", 3, "12.5"},                      // width is at least 9
      {"1234567890.123", 11, "1234567890."},
      {"123456789012.5", 11, "1.23457E+11"},   // the point is beyond width + 1
      {"1.23456789012E+05", 11, "1.23456E+05"},
      {"1,23456789012e-05", 11, "1,23456e-05"},
      {"12345678901.2E+05", 11, "12345678901.2E+05"},
      {"1234567890123E+05", 11, "1234567890123E+05"},  // no point: unchanged
      {"12345678901.23E+05", 11, "12345678901.2E+05"},  // keeps one decimal
      {"-0.000012345678901", 11, "-0.00001234"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShortenNumberText(c.text, c.width), c.expected) << c.text;
  // What is handed on must still read as (nearly) the same number.
  for (const char* t : {"3.14159265358979", "3,14159265358979", "123456789012345", "98765,4321012"}) {
    // A relative tolerance of 1e-5 allows for the cut digits.
    double before = ParseNumber(t).value;
    double after = ParseNumber(ShortenNumberText(t, 11)).value;
    EXPECT_NEAR(after, before, std::fabs(before) * 1e-5) << t;
  }
  EXPECT_LE(ShortenNumberText(std::string(60, '1') + ".5", 50).size(), kNumberTextMax);
}

// RoundSmall rounds half to even (0.5 gives 0, 2.5 gives 2), clamps to ±32767 and gives -32767 for
// NaN.
TEST(TextUtil, MinMaxClampRound) {
  EXPECT_EQ(MinInt(3, -2), -2);
  EXPECT_EQ(MaxInt(3, -2), 3);
  EXPECT_EQ(ClampInt(800, 1, 702), 702);
  EXPECT_EQ(ClampInt(-5, 1, 702), 1);
  EXPECT_EQ(ClampInt(27, 1, 702), 27);
  EXPECT_DOUBLE_EQ(ClampReal(1.5, 0, 1), 1.0);
  EXPECT_DOUBLE_EQ(ClampReal(-1.5, -1, 1), -1.0);
  EXPECT_DOUBLE_EQ(MinReal(1.5, 2.5), 1.5);
  EXPECT_DOUBLE_EQ(MaxReal(1.5, 2.5), 2.5);
  const struct {
    double v;
    int16_t r;
  } rounds[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-2.5, -2}, {2.4, 2}, {2.6, 3}, {1e9, 32767}, {-1e9, -32767}};
  for (const auto& c : rounds) EXPECT_EQ(RoundSmall(c.v), c.r) << c.v;
  EXPECT_EQ(RoundSmall(std::nan("")), -32767);  // defined, not undefined behaviour
}

} // namespace
