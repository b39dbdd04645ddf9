#pragma once
// The single-byte control characters of the print markup (Windows-1252). Text taken
// from export files must never carry them into a print-out or a chart, so they are
// named here, below everything that cleans text or renders print lines.
namespace quintrel {

inline constexpr char kPmTab = '\xBC';        // tab: followed by '0' + column
inline constexpr char kPmLeft = '\xBB';       // left aligned, followed by a digit count
inline constexpr char kPmRightDigits = '\xAB';// right aligned, followed by a digit count
inline constexpr char kPmRight = '\xBF';      // right aligned at the field end
inline constexpr char kPmCentre = '\xC7';     // centred in the field
inline constexpr char kPmSpaced = '\x83';     // spaced characters
inline constexpr char kPmRule = '|';          // solid rule at mid-height
inline constexpr char kPmDashedRule = '\xB3'; // dashed rule at mid-height
inline constexpr char kPmBottomRule = '\xBD'; // solid rule at the line's bottom (field start only)
// Bytes dropped from every line before it is rendered.
inline constexpr char kPmDrop1 = '\xF7';
inline constexpr char kPmDrop2 = '\xAC';

// All eleven reserved bytes.
inline constexpr char kReservedPrintChars[] = {kPmRule,  kPmDashedRule, kPmBottomRule, kPmTab,
                                               kPmLeft,  kPmRightDigits, kPmRight,     kPmCentre,
                                               kPmSpaced, kPmDrop1,     kPmDrop2};

} // namespace quintrel
