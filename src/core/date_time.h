#pragma once
// Date and time values. Dates travel as text; the canonical form is "DD.MM.YY" or
// "DD.MM.YY  HH:MM" (two blanks). Two-digit years 80..99 are 19xx, 00..79 are 20xx.
// Charts store this text and are ordered by it, so reading and comparing must agree.
#include <cstdint>
#include <string>
#include <string_view>

namespace quintrel {

// Date formats of a filter (index 0..9).
enum DateFormat : int {
  dfDotDMY = 0,     // TT.MM.JJJJ
  dfDashDMY = 1,    // TT-MM-JJJJ
  dfSlashDMY = 2,   // TT/MM/JJJJ
  dfPackedDMY = 3,  // TTMMJJJJ
  dfPackedYMD = 4,  // JJJJMMTT
  dfDotMDY = 5,     // MM.TT.JJJJ
  dfDashMDY = 6,    // MM-TT-JJJJ
  dfSlashMDY = 7,   // MM/TT/JJJJ
  dfPackedMDY = 8,  // MMTTJJJJ
  dfDayNumber = 9,  // Tag-Nr. (ab 1.1.1900)
};
constexpr int kDateFormatCount = 10;

// The list text of a date format as the filter's list shows it (Windows-1252);
// empty for an index outside 0..9.
std::string DateFormatText(int format);

// Turns a date field of the given format into dotted day.month.year (not yet
// canonical); the empty text when a packed format does not have 6 or 8 characters.
// A digit format also takes its parts with separators (IsDigitDateFormat).
std::string ConvertDateFormat(std::string_view text, int format);

// The formats whose dates are digits only: "TTMMJJJJ", "JJJJMMTT", "MMTTJJJJ".
// They also take their three parts with "-", "/" or "." between them.
bool IsDigitDateFormat(int format);

// A field holding date and time joined by "T" as ISO 8601 writes them
// ("2024-03-05T08:15:00.5+01:00"): the date before the "T" (digits and "-/."
// only) and the time behind it, which must start with a digit. A trailing "Z" or
// an offset is taken off the time; the time is not moved by it. Seconds and their
// fraction stay for NormalizeDateTime, which drops them. False for any other field.
bool SplitIsoDateTime(std::string_view field, std::string& date, std::string& time);

// A dotted date, optionally followed by blanks and a time (H:MM, H:MM:SS, H.MM,
// with an optional 12-hour suffix " AM"/" PM"/" a.m."/" p.m."), as canonical text;
// the empty text when anything is invalid.
std::string NormalizeDateTime(std::string_view text);

// A time of day alone (same rules as the time part of NormalizeDateTime) as "HH:MM";
// the empty text when invalid.
std::string NormalizeTime(std::string_view text);

// Compares canonical texts: +1 when b is later than a, -1 when earlier, 0 when equal.
// A date-only text counts as 00:00.
int CompareDateTime(std::string_view a, std::string_view b);

// Length of the month (28..31), 0 for a month outside 1..12. February has 29 days
// when the year is divisible by 4 and is not 1900.
int MonthLength(int month, int year);
// Month 1..12, year 1801..2099, day 1..month length.
bool IsValidDate(int day, int month, int year);
// The same, also giving the month length (0 for an invalid month).
bool IsValidDate(int day, int month, int year, int& monthLength);
// Hour 0..24, minute and second 0..59, hour 24 only with 0 minutes and seconds.
bool IsValidTime(int hour, int minute, int second);

struct DayDate {
  int16_t day = 0;
  int16_t month = 0;
  int16_t year = 0;
  std::string text = "******";  // FormatDate, or "******" when out of range
};
// Serial day number (day 1 = 1.1.1900, 1900 counted as a leap year) to a date; only
// 36526 (1.1.2000) .. 73050 (31.12.2099) convert. The fraction is ignored.
DayDate DayNumberToDate(double dayNumber);

// "HH:MM" of the fraction of a day count (truncated to the minute).
std::string TimeOfDayText(double days);

// "d.m.yyyy" without leading zeros, at most 10 characters.
std::string FormatDate(int day, int month, int year);

struct DayOrdinalResult {
  int weekday = 0;   // 0 Sunday .. 6 Saturday
  int32_t days = 0;  // days since 31.12.1800 (1.1.1801 is 1)
};
DayOrdinalResult DayOrdinal(int day, int month, int year);

struct DateTimeParts {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};
// A platform date-time value (days since 30.12.1899, fraction = time of day) split
// into its parts; rounded to the millisecond.
DateTimeParts DecodeDateTime(double dateTime);
// The inverse: parts to a platform date-time value.
double EncodeDateTime(const DateTimeParts& parts);

} // namespace quintrel
