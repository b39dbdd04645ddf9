#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart/handover_values.h"
#include "core/cp1252.h"
#include "support/scratch_dir.h"
#include "support/fake_messages.h"

using namespace quintrel;
using quintrel::test::FakeMessages;
using quintrel::test::ScratchDir;
using quintrel::test::WriteRaw;

namespace {

std::vector<std::string> Texts(const std::vector<std::string_view>& lines) {
  return std::vector<std::string>(lines.begin(), lines.end());
}

} // namespace

// Each entry sees exactly the lines whose entry field reads as its number, in file
// order, whatever else the file holds between them.
TEST(HandOverValues, LinesGroupedByEntryNumberInFileOrder) {
  ScratchDir dir;
  const std::string file = dir.File("x.tfl");
  WriteRaw(file, "01.01.24^1^1,5^a\r\n"
                 "01.01.24^2^7^\r\n"
                 "02.01.24^ 1 ^2^b\n"    // blanks around the number, LF only
                 "02.01.24^1.0^3^\r\n"   // read as a number like any other
                 "03.01.24^x^9^\r\n"     // no number: entry 0
                 "kein Feld\r\n"
                 "04.01.24^12^4^\r\n"
                 "04.01.24^64^6^\r\n"    // numbers no transfer list has
                 "04.01.24^-3^7^\r\n"
                 "04.01.24^64^8^\r\n"
                 "05.01.24^1^5");        // last line without line end
  HandOverValues values;
  ASSERT_TRUE(values.Read(file));
  EXPECT_TRUE(values.Loaded());
  EXPECT_EQ(Texts(values.Lines(1)),
            (std::vector<std::string>{"01.01.24^1^1,5^a", "02.01.24^ 1 ^2^b", "02.01.24^1.0^3^", "05.01.24^1^5"}));
  EXPECT_EQ(Texts(values.Lines(2)), (std::vector<std::string>{"01.01.24^2^7^"}));
  EXPECT_EQ(Texts(values.Lines(12)), (std::vector<std::string>{"04.01.24^12^4^"}));
  EXPECT_EQ(Texts(values.Lines(0)), (std::vector<std::string>{"03.01.24^x^9^", "kein Feld"}));
  EXPECT_EQ(Texts(values.Lines(64)), (std::vector<std::string>{"04.01.24^64^6^", "04.01.24^64^8^"}));
  EXPECT_EQ(Texts(values.Lines(-3)), (std::vector<std::string>{"04.01.24^-3^7^"}));
  EXPECT_TRUE(values.Lines(3).empty());
  EXPECT_TRUE(values.Lines(63).empty());
  EXPECT_TRUE(values.Lines(65).empty());
}

TEST(HandOverValues, UnreadableFileHoldsNothingAndIsTriedAgain) {
  ScratchDir dir;
  FakeMessages messages;
  const std::string file = dir.File("fehlt.tfl");
  HandOverValues values;
  EXPECT_FALSE(values.Read(file));
  EXPECT_FALSE(values.Loaded());
  EXPECT_TRUE(values.Lines(1).empty());
  EXPECT_EQ(messages.dialogs.size(), 1u);

  WriteRaw(file, "01.01.24^1^1^\r\n");
  EXPECT_TRUE(values.Read(file));
  EXPECT_EQ(values.Lines(1).size(), 1u);
}
