#pragma once
// The system parameters: a fixed 1080-byte record shared with the chart product,
// read once at start-up for the list and print fonts, the switch that decides whether
// print-outs are collected, and a table of interface colours. This program never
// writes the record.
#include <array>
#include <cstdint>
#include <string>

#include "print/print_settings.h"

namespace quintrel {

// A font as the record describes it. Style bits: 1 bold, 2 italic, 4 underline, 8 strike-out.
struct TFontRec {
  std::string Name;     // Windows-1252
  uint8_t Pitch = 0;    // 0 default, 1 variable, 2 fixed
  int16_t Size = 0;     // points
  uint8_t Style = 0;
  uint32_t Colour = 0;  // always black here
  bool operator==(const TFontRec&) const = default;
};

inline constexpr int kSysRecordSize = 1080;
inline constexpr int kParBlockSize = 628;  // record bytes 4..631
inline constexpr int kSysColourCount = 20;
inline constexpr int32_t kSysFormatMark = -4;

// Program-wide colour table, filled by PublishColours (red + 256 green + 65536 blue).
extern std::array<uint32_t, kSysColourCount> SysColours;

class TSysP {
public:
  TSysP();  // the record holds its defaults

  // Record offsets.
  static constexpr int kOfsMark = 0;
  static constexpr int kOfsListFont = 4;
  static constexpr int kOfsPrintFont = 266;
  static constexpr int kFontRecSize = 262;
  static constexpr int kOfsCollect = 530;
  static constexpr int kOfsColours = 552;

  std::array<uint8_t, kSysRecordSize> ParRec{};
  uint8_t Loading = 0;
  std::string ParFile;
  TFontRec ListFont;   // font 1
  TFontRec PrintFont;  // font 2, the print manager's font

  // Remembers the name, loads the record (defaults when the file is missing, shorter
  // than a record or carries a wrong format mark; no message for these) and sets the
  // two fonts from it.
  void LoadSysParams(const std::string& fileName);
  // The record's default content.
  void SetDefaults();
  // Copies the 20 colours into SysColours.
  void PublishColours() const;
  // Bytes 4..631: both font records, the switches and the colour table.
  void GetParBlock(std::array<uint8_t, kParBlockSize>& block) const;
  // The print font for the printer canvas.
  void AssignPrintFont(PrintFontSpec& target) const;
  // True when print-outs are not collected (collect switch 0).
  bool PrintAtOnce() const { return ParRec[kOfsCollect] == 0; }
  // Font, collect switch (the base name is the start-up's).
  void FillPrintSettings(PrintSettings& settings) const;
  void FreeSysParams();

  int32_t FormatMark() const;
  uint32_t Colour(int index) const;  // 0 outside 0..19
  // Decodes the font record at the given offset.
  TFontRec FontAt(int offset) const;
};

} // namespace quintrel
