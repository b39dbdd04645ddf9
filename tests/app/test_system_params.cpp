/*
 * Checks that TSysP loads a fixed 1080-byte parameter record and otherwise falls back to defaults.
 * RecordBuilder lays a record out at fixed byte offsets, the fixture writes it into a fresh
 * temporary directory, and each test loads it and reads back fonts, the print-at-once switch,
 * colours and the raw block. Only a record that starts with the little-endian mark -4 is used, and
 * then whole; a wrong mark, a record cut short, an empty or a missing file give the defaults
 * ExpectDefaults lists, with no message. Extra bytes after the record are ignored, the file is
 * never written, and every load starts again from defaults.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "app/system_params.h"
#include "support/fake_messages.h"

using namespace quintrel;
namespace fs = std::filesystem;

namespace {

// A parameter record written byte by byte, as the chart product stores it.
struct RecordBuilder {
  // 1080 zeros: the whole record, with every field a test does not set left at zero.
  std::vector<uint8_t> bytes = std::vector<uint8_t>(1080, 0);

  // The first four bytes are the format mark; ValidRecord writes -4 little-endian, the form the
  // loader accepts.
  RecordBuilder& Mark(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
    bytes[0] = b0, bytes[1] = b1, bytes[2] = b2, bytes[3] = b3;
    return *this;
  }
  // A font block at ofs: a length byte, then the name's bytes, then pitch at ofs+256, the size as
  // a low and a high byte at +258 and +259, and the style bits at +260; a size given as 0x02, 0x01
  // reads as 2 + 256 = 258.
  RecordBuilder& Font(int ofs, const std::string& name, uint8_t pitch, uint8_t sizeLo, uint8_t sizeHi, uint8_t style) {
    bytes[ofs] = static_cast<uint8_t>(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) bytes[ofs + 1 + i] = static_cast<uint8_t>(name[i]);
    bytes[ofs + 256] = pitch;
    bytes[ofs + 258] = sizeLo;
    bytes[ofs + 259] = sizeHi;
    bytes[ofs + 260] = style;
    return *this;
  }
  RecordBuilder& Byte(int ofs, uint8_t v) {
    bytes[ofs] = v;
    return *this;
  }
  // Colour i takes four bytes from 552 + 4 * i in the order red, green, blue, zero, and reads back
  // as r + 256 g + 65536 b; colour 3 set to 1, 2, 3 gives 197121.
  RecordBuilder& Colour(int i, uint8_t r, uint8_t g, uint8_t b) {
    bytes[552 + 4 * i] = r, bytes[553 + 4 * i] = g, bytes[554 + 4 * i] = b, bytes[555 + 4 * i] = 0;
    return *this;
  }
};

// Two fonts at offsets 4 and 266, and byte 530 set to 1, which the loader reads as print-at-once
// off; setting it to 0 turns it on.
RecordBuilder ValidRecord() {
  RecordBuilder r;
  r.Mark(0xFC, 0xFF, 0xFF, 0xFF)
      .Font(4, "Times New Roman", 1, 12, 0, 0)
      .Font(266, "Courier New", 2, 10, 0, 0)
      .Byte(530, 1);
  return r;
}

class SystemParamsTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::random_device rd;
    // A random suffix keeps separate runs from sharing a directory.
    dir = fs::temp_directory_path() / ("quintrel_sysp_" + std::to_string(rd()));
    fs::create_directories(dir);
    file = (dir / "quintrel.sys").string();
  }
  void TearDown() override {
    std::error_code ec;
    // One test makes the file read-only; owner rights come back first so the file can be removed,
    // and the error codes keep TearDown from throwing.
    fs::permissions(file, fs::perms::owner_all, ec);
    fs::remove_all(dir, ec);
  }
  void Write(const std::vector<uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // The values a load must produce without a usable record, including bytes 632 to 1079 left at
  // zero after the colour table.
  void ExpectDefaults(const TSysP& p) {
    EXPECT_EQ(p.FormatMark(), -4);
    EXPECT_EQ(p.ListFont, (TFontRec{"Arial", 1, 9, 0, 0}));
    EXPECT_EQ(p.PrintFont, (TFontRec{"Arial", 1, 8, 0, 0}));
    EXPECT_FALSE(p.PrintAtOnce());
    EXPECT_EQ(p.ParRec[531], 1);
    EXPECT_EQ(p.ParRec[532], ',');
    EXPECT_EQ(p.Colour(0), 189u + 256u * 208u + 65536u * 255u);
    EXPECT_EQ(p.Colour(12), 238u + 256u * 252u + 65536u * 255u);
    EXPECT_EQ(p.Colour(19), 65536u * 160u);
    for (int i = 632; i < 1080; ++i) ASSERT_EQ(p.ParRec[i], 0) << i;
  }

  test::FakeMessages messages;
  fs::path dir;
  std::string file;
};

} // namespace

TEST_F(SystemParamsTest, MissingFileGivesDefaultsSilently) {
  TSysP p;
  p.LoadSysParams(file);
  ExpectDefaults(p);
  EXPECT_EQ(p.ParFile, file);
  EXPECT_EQ(p.Loading, 0);
  EXPECT_TRUE(messages.dialogs.empty());
  EXPECT_FALSE(fs::exists(file)) << "loading must not create the parameter file";
}

TEST_F(SystemParamsTest, FormatMarkDecidesBetweenFileAndDefaults) {
  struct Case {
    uint8_t mark[4];
    const char* font;
    int size;
  } cases[] = {
      {{0xFC, 0xFF, 0xFF, 0xFF}, "Courier New", 10},
      {{0x00, 0x00, 0x00, 0x00}, "Arial", 8},
      {{0xFF, 0xFF, 0xFF, 0xFC}, "Arial", 8},  // big-endian -4 is not the mark
  };
  for (const Case& c : cases) {
    RecordBuilder r = ValidRecord();
    r.Mark(c.mark[0], c.mark[1], c.mark[2], c.mark[3]);
    Write(r.bytes);
    TSysP p;
    p.LoadSysParams(file);
    EXPECT_EQ(p.PrintFont.Name, c.font);
    EXPECT_EQ(p.PrintFont.Size, c.size);
    PrintFontSpec printFont;
    p.AssignPrintFont(printFont);
    EXPECT_EQ(printFont.name, c.font);
    EXPECT_EQ(printFont.size, c.size);
    EXPECT_EQ(printFont.colour, 0u);
  }
  EXPECT_TRUE(messages.dialogs.empty());
}

TEST_F(SystemParamsTest, ReadsFontsSwitchAndColoursLittleEndian) {
  RecordBuilder r = ValidRecord();
  // Style 1|2|8 = 11 sets bold, italic and strike-out and leaves underline clear.
  r.Font(266, "Lucida \xC4nderung", 0, 0x02, 0x01, 1 | 2 | 8);  // size 258, Windows-1252 name
  r.Byte(530, 0).Colour(3, 1, 2, 3).Byte(700, 0x5A).Byte(529, 7);
  Write(r.bytes);
  TSysP p;
  p.LoadSysParams(file);
  EXPECT_EQ(p.ListFont, (TFontRec{"Times New Roman", 1, 12, 0, 0}));
  EXPECT_EQ(p.PrintFont.Name, "Lucida \xC4nderung");
  EXPECT_EQ(p.PrintFont.Size, 258);
  EXPECT_EQ(p.PrintFont.Style, 11);
  EXPECT_TRUE(p.PrintAtOnce());
  EXPECT_EQ(p.Colour(3), 1u + 256u * 2u + 65536u * 3u);
  EXPECT_EQ(p.Colour(0), 0u);  // the file's table, not the defaults
  EXPECT_EQ(p.ParRec[700], 0x5A);  // bytes this program does not use are kept

  p.PublishColours();
  EXPECT_EQ(SysColours[3], 1u + 256u * 2u + 65536u * 3u);

  std::array<uint8_t, kParBlockSize> block{};
  p.GetParBlock(block);
  // The block is the record without its four mark bytes, so record offset 529 is block index 525.
  EXPECT_TRUE(std::equal(block.begin(), block.end(), r.bytes.begin() + 4));
  EXPECT_EQ(block[529 - 4], 7);

  PrintSettings s;
  p.FillPrintSettings(s);
  EXPECT_TRUE(s.printAtOnce);
  EXPECT_TRUE(s.font.bold);
  EXPECT_TRUE(s.font.italic);
  EXPECT_FALSE(s.font.underline);
  EXPECT_TRUE(s.font.strikeOut);
  EXPECT_EQ(s.font.size, 8) << "an unusable size falls back to the default";
}

TEST_F(SystemParamsTest, DefaultsPublishTheDefaultColours) {
  TSysP p;
  p.LoadSysParams(file);
  p.PublishColours();
  EXPECT_EQ(SysColours[12], 238u + 256u * 252u + 65536u * 255u);
  EXPECT_EQ(SysColours[15], 0u);
  EXPECT_EQ(SysColours[18], 255u + 256u * 255u + 65536u * 205u);
}

TEST_F(SystemParamsTest, ShortOrLongFiles) {
  // A record cut short is not mixed with defaults; extra bytes after it are ignored.
  RecordBuilder r = ValidRecord();
  // 600 bytes hold both fonts but not the colour table; the loader still takes none of it.
  std::vector<uint8_t> shortRec(r.bytes.begin(), r.bytes.begin() + 600);
  Write(shortRec);
  TSysP a;
  a.LoadSysParams(file);
  ExpectDefaults(a);

  std::vector<uint8_t> longRec = r.bytes;
  longRec.resize(1500, 0xEE);
  Write(longRec);
  TSysP b;
  b.LoadSysParams(file);
  EXPECT_EQ(b.PrintFont.Name, "Courier New");

  Write({});
  TSysP c;
  c.LoadSysParams(file);
  ExpectDefaults(c);
  EXPECT_TRUE(messages.dialogs.empty());
}

TEST_F(SystemParamsTest, RecordIsNeverWritten) {
  RecordBuilder r = ValidRecord();
  Write(r.bytes);
  // Read-only for everyone: loading still succeeds, and the bytes read back unchanged.
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  TSysP p;
  p.LoadSysParams(file);
  EXPECT_EQ(p.PrintFont.Name, "Courier New");
  EXPECT_TRUE(messages.dialogs.empty()) << messages.LastText();
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(back, r.bytes);
}

TEST_F(SystemParamsTest, LoadingAgainStartsFromDefaults) {
  RecordBuilder r = ValidRecord();
  r.Byte(530, 0);
  Write(r.bytes);
  TSysP p;
  p.LoadSysParams(file);
  EXPECT_TRUE(p.PrintAtOnce());
  // With the file gone, the second load must not keep the earlier print-at-once setting.
  fs::remove(file);
  p.LoadSysParams(file);
  ExpectDefaults(p);
}
