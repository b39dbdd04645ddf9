/*
 * Keeps the system parameters as one fixed-size byte record, ParRec, and reads fonts, colours and
 * the format mark out of it at fixed offsets, always little-endian. SetDefaults builds a complete
 * record. LoadSysParams replaces it with the file's bytes only when the whole record is read and
 * carries the right format mark. ListFont and PrintFont are decoded copies, refreshed after every
 * load. PublishColours copies the colours into the global SysColours.
 */
#include "app/system_params.h"

#include <algorithm>

#include "core/file_objects.h"
#include "core/paths.h"
#include "platform/platform.h"

namespace quintrel {

// Filled only by PublishColours; all zero until then.
std::array<uint32_t, kSysColourCount> SysColours{};

namespace {

struct Rgb {
  uint32_t r, g, b;
};

// One entry per colour slot, in slot order. SetDefaults packs each entry into the record.
constexpr Rgb kDefaultColours[kSysColourCount] = {
    {189, 208, 255}, {240, 248, 255}, {0, 0, 128},     {255, 255, 64},  {102, 142, 213},
    {255, 255, 255}, {255, 255, 192}, {250, 255, 255}, {0, 0, 227},     {255, 255, 205},
    {237, 237, 237}, {207, 32, 32},   {238, 252, 255}, {255, 255, 206}, {160, 0, 0},
    {0, 0, 0},       {0, 0, 0},       {0, 0, 0},       {255, 255, 205}, {0, 0, 160},
};

// The record is little-endian whatever the machine: bytes are put together by hand.
uint32_t U32At(const std::array<uint8_t, kSysRecordSize>& r, int ofs) {
  // Example: the bytes 0x80, 0, 0, 0 at ofs give 128.
  return static_cast<uint32_t>(r[ofs]) | static_cast<uint32_t>(r[ofs + 1]) << 8 |
         static_cast<uint32_t>(r[ofs + 2]) << 16 | static_cast<uint32_t>(r[ofs + 3]) << 24;
}

void PutU32(std::array<uint8_t, kSysRecordSize>& r, int ofs, uint32_t v) {
  for (int i = 0; i < 4; ++i) r[ofs + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A font takes the bytes from ofs to ofs + 260: a length byte, up to 255 name bytes, the pitch at
// +256, the size at +258 with the low byte first, and the style at +260. Longer names are cut at
// 255 bytes.
void PutFont(std::array<uint8_t, kSysRecordSize>& r, int ofs, const std::string& name, uint8_t pitch, int16_t size,
             uint8_t style) {
  const std::size_t n = std::min<std::size_t>(name.size(), 255);
  r[ofs] = static_cast<uint8_t>(n);
  for (std::size_t i = 0; i < n; ++i) r[ofs + 1 + i] = static_cast<uint8_t>(name[i]);
  r[ofs + 256] = pitch;
  // Size 9 is stored as 9, 0. A negative size goes through uint16, so -1 becomes 0xFF, 0xFF, and
  // FontAt reads it back as -1.
  r[ofs + 258] = static_cast<uint8_t>(static_cast<uint16_t>(size) & 0xFF);
  r[ofs + 259] = static_cast<uint8_t>(static_cast<uint16_t>(size) >> 8);
  r[ofs + 260] = style;
}

} // namespace

TSysP::TSysP() {
  SetDefaults();
  ListFont = FontAt(kOfsListFont);
  PrintFont = FontAt(kOfsPrintFont);
}

void TSysP::SetDefaults() {
  // Zeroing first leaves every byte not set below at 0.
  ParRec.fill(0);
  PutU32(ParRec, kOfsMark, static_cast<uint32_t>(kSysFormatMark));
  PutFont(ParRec, kOfsListFont, "Arial", 1, 9, 0);
  PutFont(ParRec, kOfsPrintFont, "Arial", 1, 8, 0);
  ParRec[kOfsCollect] = 1;
  ParRec[531] = 1;
  ParRec[532] = ',';
  for (int i = 0; i < kSysColourCount; ++i) {
    const Rgb& c = kDefaultColours[i];
    // Red goes in the low byte, green in the next and blue in the third: {0, 0, 128} becomes 128 *
    // 65536 = 8388608.
    PutU32(ParRec, kOfsColours + 4 * i, c.r + 256 * c.g + 65536 * c.b);
  }
}

int32_t TSysP::FormatMark() const { return static_cast<int32_t>(U32At(ParRec, kOfsMark)); }

uint32_t TSysP::Colour(int index) const {
  // An index out of range gives 0 rather than reading outside the colour block.
  if (index < 0 || index >= kSysColourCount) return 0;
  return U32At(ParRec, kOfsColours + 4 * index);
}

TFontRec TSysP::FontAt(int ofs) const {
  TFontRec f;
  // The stored length byte decides how many name bytes are taken. The colour is not in the record,
  // so it is always set to 0.
  const int n = ParRec[ofs];
  f.Name.assign(reinterpret_cast<const char*>(&ParRec[ofs + 1]), static_cast<std::size_t>(n));
  f.Pitch = ParRec[ofs + 256];
  f.Size = static_cast<int16_t>(static_cast<uint16_t>(ParRec[ofs + 258] | ParRec[ofs + 259] << 8));
  f.Style = ParRec[ofs + 260];
  f.Colour = 0;
  return f;
}

void TSysP::LoadSysParams(const std::string& fileName) {
  ParFile = fileName;
  // Loading is set while the record is being replaced and cleared at the end.
  Loading = 1;
  // The defaults go in first, so a missing or rejected file still leaves a complete record.
  SetDefaults();
  if (FileExists(fileName)) {
    std::array<uint8_t, kSysRecordSize> buf{};
    int32_t total = 0;
    // The record is only read, so the file is opened for reading (a read-only
    // parameter file must not cost an error message at every start).
    TRndFile file;
    file.Name = fileName;
    file.Mode = static_cast<int16_t>(kShareShared + platform::kAccessRead);
    file.OpenFile();
    // Read may return fewer bytes than asked for. The loop keeps reading until the record is full,
    // a read returns nothing, or the file fails.
    while (!file.Failed && file.Opened && total < kSysRecordSize) {
      const int32_t got = file.Read(buf.data() + total, kSysRecordSize - total);
      if (got <= 0) break;
      total += got;
    }
    file.Close();
    // A short record would mix file bytes with defaults: take the defaults whole.
    if (total == kSysRecordSize) ParRec = buf;
  }
  // A whole record with a wrong format mark is thrown away too.
  if (FormatMark() != kSysFormatMark) SetDefaults();
  ListFont = FontAt(kOfsListFont);
  PrintFont = FontAt(kOfsPrintFont);
  Loading = 0;
}

void TSysP::PublishColours() const {
  for (int i = 0; i < kSysColourCount; ++i) SysColours[i] = Colour(i);
}

void TSysP::GetParBlock(std::array<uint8_t, kParBlockSize>& block) const {
  // The block starts at byte 4 of the record, and the target array's size fixes its length.
  std::copy(ParRec.begin() + 4, ParRec.begin() + 4 + kParBlockSize, block.begin());
}

void TSysP::AssignPrintFont(PrintFontSpec& target) const {
  // An empty name falls back to Arial.
  target.name = PrintFont.Name.empty() ? std::string("Arial") : PrintFont.Name;
  target.pitch = PrintFont.Pitch;
  // A size the printer cannot use falls back to the default print size.
  target.size = (PrintFont.Size >= 1 && PrintFont.Size <= 200) ? PrintFont.Size : 8;
  // Style bits: 1 is bold, 2 italic, 4 underline and 8 strike-out, so Style 5 gives bold and
  // underline.
  target.bold = (PrintFont.Style & 1) != 0;
  target.italic = (PrintFont.Style & 2) != 0;
  target.underline = (PrintFont.Style & 4) != 0;
  target.strikeOut = (PrintFont.Style & 8) != 0;
  target.colour = PrintFont.Colour;
}

void TSysP::FillPrintSettings(PrintSettings& settings) const {
  AssignPrintFont(settings.font);
  settings.printAtOnce = PrintAtOnce();
}

void TSysP::FreeSysParams() {
  // Resets both decoded fonts. ParRec keeps its bytes, so FontAt can rebuild them.
  ListFont = TFontRec{};
  PrintFont = TFontRec{};
}

} // namespace quintrel
