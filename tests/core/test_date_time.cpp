/*
 * Pins down how export fields become canonical date texts. ConvertDateFormat turns a field in one
 * of the numbered formats into dotted day-month-year text. NormalizeDateTime checks that text and
 * reduces it to the padded "DD.MM.YY  hh:mm" form, with a 1980 to 2079 year window.
 * CompareDateTime orders such texts. Day numbers reach the same path through DayNumberToDate and
 * TimeOfDayText, with DecodeDateTime, EncodeDateTime and DayOrdinal as calendar references.
 * Several tests chain these calls as export reading does, so a change to one function shows up in
 * the others' expectations.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/date_time.h"

using namespace quintrel;

namespace {

TEST(DateTime, DateFormatTexts) {
  // The texts keep their trailing blanks, and the equality checks compare them too.
  EXPECT_EQ(DateFormatText(0), "TT.MM.JJJJ   ");
  EXPECT_EQ(DateFormatText(5), "MM.TT.JJJJ  ");
  EXPECT_EQ(DateFormatText(9), "Tag-Nr. (ab 1.1.1900)");
  // An index past the last format, such as 10, or a negative one gives an empty text rather than a
  // failure.
  EXPECT_EQ(DateFormatText(10), "");
  EXPECT_EQ(DateFormatText(-1), "");
}

// The result always uses dots in day-month-year order, and the parts keep their own digits. Packed
// digit runs are split by length: eight digits give a four-digit year and six give a two-digit
// one, so "150324" with format 3 becomes "15.03.24". Other lengths, such as the seven digits of
// "2024315", give an empty result. Formats 5 to 8 put the month first and have their first two
// parts exchanged. Format 9 passes a day number through unchanged.
TEST(DateTime, ConvertDateFormat) {
  const struct {
    const char* text;
    int format;
    const char* expected;
  } cases[] = {
      {"15.03.2024", 0, "15.03.2024"},
      {" 15.03.2024 ", 0, "15.03.2024"},
      {"45292.5", 9, "45292.5"},
      {"15-03-2024", 1, "15.03.2024"},
      {"15/03/2024", 2, "15.03.2024"},
      {"15032024", 3, "15.03.2024"},
      {"150324", 3, "15.03.24"},
      {"20240315", 4, "15.03.2024"},
      {"240315", 4, "15.03.24"},
      {"2024315", 4, ""},
      {"15032", 3, ""},
      {"", 8, ""},
      {"03152024", 8, "15.03.2024"},
      {"031524", 8, "15.03.24"},
      {"3.15.2024", 5, "15.3.2024"},
      {"3-15-24", 6, "15.3.24"},
      {"03/15/2024", 7, "15.03.2024"},
      {"/15/2024", 7, ".15.2024"},   // month missing: separators only
      {"03/15", 7, "03.15"},         // second point missing: not exchanged
      {"03//2024", 7, "03..2024"},
      {"15.03.2024", 12, ""},        // unknown format: no date
  };
  // The text and format are streamed with each check, so a failed row names itself.
  for (const auto& c : cases)
    EXPECT_EQ(ConvertDateFormat(c.text, c.format), c.expected) << '"' << c.text << "\" format " << c.format;
}

// Shared by the three normalization tables; an empty expected text means the input is refused.
struct NormCase {
  const char* text;
  const char* expected;
};

// Blanks are trimmed, single digits padded and four-digit years cut to two, so "  5.3.2024  "
// becomes "05.03.24". Dates before 1.1.1980 or after 31.12.2079 are refused. Two-digit years are
// taken as given, so "79" and "80" both pass. A three-digit year such as "100" is refused, as are
// impossible days like 29.02.2023 and 31.4.
TEST(DateTime, NormalizeDateTimeDates) {
  const NormCase cases[] = {
      {"15.03.2024", "15.03.24"},
      {"  5.3.2024  ", "05.03.24"},
      {"29.02.2023", ""},
      {"29.02.2024", "29.02.24"},
      {"29.02.2000", "29.02.00"},
      {"31.12.1979", ""},
      {"1.1.1980", "01.01.80"},
      {"31.12.2079", "31.12.79"},
      {"1.1.2080", ""},
      {"1.1.79", "01.01.79"},
      {"1.1.80", "01.01.80"},
      {"1.1.5", "01.01.05"},
      {"1.1.100", ""},
      {"1.1.0", "01.01.00"},
      {"31.4.2024", ""},
      {"1.13.2024", ""},
      {"0.1.2024", ""},
      {"1. 2. 2024", "01.02.24"},
      {"123.1.2024", ""},
      {".1.2024", ""},
      {"1.1.", ""},
      {"1.1", ""},
      {"", ""},
      {"******", ""},
      {"1.1.2024x", ""},
      // Only digits make a date part: anything else would break the layout of the
      // canonical text that charts store and sort by.
      {"+1.2.2024", ""},
      {"1,.2.2024", ""},
      {"1.2.2e3", ""},
      {"1.2.+24", ""},
      {"1.-2.2024", ""},
  };
  // The input is streamed in quotes so leading or trailing blanks show in a failure.
  for (const auto& c : cases) EXPECT_EQ(NormalizeDateTime(c.text), c.expected) << '"' << c.text << '"';
}

// Seconds are dropped, not rounded, so "8:05:59" gives "08:05". A dot may separate hour and
// minute, but a dotted time with seconds is refused. Date and time may be one blank apart, yet the
// output always puts two blanks between them. 24:00 is accepted and 24:01 is not.
TEST(DateTime, NormalizeDateTimeTimes) {
  const NormCase cases[] = {
      {"1.2.2024  8:05:59", "01.02.24  08:05"},
      {"1.2.2024  8.05", "01.02.24  08:05"},
      {"1.2.2024  8.05.59", ""},
      {"5.3.2024  8:15:30", "05.03.24  08:15"},
      {"1.1.2024 10:00", "01.01.24  10:00"},
      {"1.1.2024  24:00", "01.01.24  24:00"},
      {"1.1.2024  24:01", ""},
      {"1.1.2024  0:00", "01.01.24  00:00"},
      {"1.1.2024  8:5", "01.01.24  08:05"},
      {"1.1.2024  8: 05", "01.01.24  08:05"},
      {"1.1.2024  8", ""},
      {"1.1.2024  8:", ""},
      {"1.1.2024  8:123", ""},
      {"1.1.2024  8:60", ""},
      {"1.1.2024  123:00", ""},
      {"1.1.2024  :30", ""},
      {"1.1.2024  -1:30", ""},
      {"1.1.2024  8:0x", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizeDateTime(c.text), c.expected) << '"' << c.text << '"';
}

// Under the 12-hour clock, "12 AM" becomes hour 0, "12 PM" stays 12 and "1 PM" becomes 13. An hour
// from 13 to 23 with PM is kept as a 24-hour time, while the same hour with AM, or hour 0 or 24
// with either suffix, is refused. The suffix may be in any case and may carry dots, but it must
// stand after a blank with nothing following.
TEST(DateTime, TwelveHourClock) {
  const NormCase cases[] = {
      {"28.2.2019  12:14 AM", "28.02.19  00:14"},
      {"1.1.2024  12:00 AM", "01.01.24  00:00"},
      {"1.1.2024  1:00:15 PM", "01.01.24  13:00"},
      {"1.1.2024  11:59 p.m.", "01.01.24  23:59"},
      {"1.1.2024  12:00 PM", "01.01.24  12:00"},
      {"1.1.2024  12:30 pm", "01.01.24  12:30"},
      {"1.1.2024  1:00 A.M.", "01.01.24  01:00"},
      {"1.1.2024  11:00 am", "01.01.24  11:00"},
      {"1.1.2024  01:05  Pm", "01.01.24  13:05"},
      {"1.1.2024  1.05 pm", "01.01.24  13:05"},
      {"1.1.2024  13:00 PM", "01.01.24  13:00"},  // already a 24-hour time
      {"1.1.2024  23:59 PM", "01.01.24  23:59"},
      {"1.1.2024  13:00 AM", ""},
      {"1.1.2024  0:30 AM", ""},
      {"1.1.2024  0:30 PM", ""},
      {"1.1.2024  24:00 PM", ""},
      {"1.1.2024  1:00PM", ""},   // the suffix must follow a blank
      {"1.1.2024  1:00 XM", ""},
      {"1.1.2024  1:00 AM x", ""},
      {"1.1.2024  AM", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizeDateTime(c.text), c.expected) << '"' << c.text << '"';
}

// Traced through the first check: "2/28/2019" in format 7 becomes "28.2.2019", the time is
// appended, and normalization gives "28.02.19  00:14".
TEST(DateTime, ExportFieldsThroughFormatAndNormalize) {
  // Date and time in one field as instruments write it, split at the first blank.
  EXPECT_EQ(NormalizeDateTime(ConvertDateFormat("2/28/2019", 7) + "  " + "12:14 AM"), "28.02.19  00:14");
  EXPECT_EQ(NormalizeDateTime(ConvertDateFormat("03/15/2024", 7)), "15.03.24");
  EXPECT_EQ(NormalizeDateTime(ConvertDateFormat("20240315", 4)), "15.03.24");
  // The seven-digit field fails in ConvertDateFormat, and the empty text it returns is refused
  // again by NormalizeDateTime.
  EXPECT_EQ(NormalizeDateTime(ConvertDateFormat("2024315", 4)), "");
  EXPECT_EQ(NormalizeDateTime(ConvertDateFormat("5.3.2024", 0) + "  " + "8:15:30"), "05.03.24  08:15");
  // Day numbers: date and time as the export reader makes them.
  DayDate d = DayNumberToDate(45292.75);
  // 45292.75 is 1.1.2024 plus 0.75 of 1440 minutes, which is 1080 minutes, so the time is 18:00.
  EXPECT_EQ(NormalizeDateTime(d.text + " " + TimeOfDayText(45292.75)), "01.01.24  18:00");
  // Day 100 lies outside the range DayNumberToDate converts, and the "******" it returns is
  // refused by normalization.
  EXPECT_EQ(NormalizeDateTime(DayNumberToDate(100).text), "");
}

// The packed digit formats also accept separated fields. A field needs exactly three parts joined
// by one separator kind, a year of two or four digits, and month and day of one or two digits
// each. A part with a letter, an empty part, or a three-digit month or day gives an empty result.
TEST(DateTime, DigitFormatsWithSeparators) {
  const struct {
    const char* text;
    int format;
    const char* expected;
  } cases[] = {
      {"2024-03-05", dfPackedYMD, "05.03.2024"},
      {"2024/3/5", dfPackedYMD, "5.3.2024"},
      {"24.03.05", dfPackedYMD, "05.03.24"},
      {" 24/03/05 ", dfPackedYMD, "05.03.24"},
      {"5-3-2024", dfPackedDMY, "5.3.2024"},
      {"05.03.24", dfPackedDMY, "05.03.24"},
      {"3/5/2024", dfPackedMDY, "5.3.2024"},
      {"2024-03/05", dfPackedYMD, ""},     // one separator kind only
      {"2024-03-05-1", dfPackedYMD, ""},   // three parts only
      {"2024-03", dfPackedYMD, ""},
      {"2024-003-05", dfPackedYMD, ""},
      {"2024-03-005", dfPackedYMD, ""},
      {"202-03-05", dfPackedYMD, ""},      // years of two or four digits
      {"2024-3a-05", dfPackedYMD, ""},
      {"2024--05", dfPackedYMD, ""},
      {"-03-05", dfPackedYMD, ""},
      {"2024-03-05", dfDashDMY, "2024.03.05"},  // other formats as before
  };
  for (const auto& c : cases)
    EXPECT_EQ(ConvertDateFormat(c.text, c.format), c.expected) << '"' << c.text << "\" format " << c.format;

  // Read in the order the format names, so the same text is another day or none.
  EXPECT_EQ(NormalizeDateTime(ConvertDateFormat("24/03/05", dfPackedYMD)), "05.03.24");
  EXPECT_EQ(NormalizeDateTime(ConvertDateFormat("05/03/24", dfPackedDMY)), "05.03.24");
  // The same "05/03/24" read month first gives month 5, day 3, and so "03.05.24".
  EXPECT_EQ(NormalizeDateTime(ConvertDateFormat("05/03/24", dfPackedMDY)), "03.05.24");
  // ConvertDateFormat only reorders the parts; month 13 is caught later, by NormalizeDateTime.
  EXPECT_EQ(NormalizeDateTime(ConvertDateFormat("2024-13-05", dfPackedYMD)), "");
  // Exactly the three packed formats count as digit formats among all kDateFormatCount formats.
  for (int f = 0; f < kDateFormatCount; ++f)
    EXPECT_EQ(IsDigitDateFormat(f), f == dfPackedDMY || f == dfPackedYMD || f == dfPackedMDY) << f;
}

// A field splits at a 'T' that has a date before it and a time after it. Blanks around the field
// are trimmed. A zone suffix ("Z", "z", "+01:00", "-05") is dropped, while a fraction of a second
// is kept. A blank before the T, an empty side, or a letter right after the T leaves the field
// unsplit.
TEST(DateTime, SplitIsoDateTime) {
  const struct {
    const char* field;
    bool split;
    const char* date;
    const char* time;
  } cases[] = {
      {"2024-03-05T08:15:00", true, "2024-03-05", "08:15:00"},
      {"2024-03-05T08:15:00.250Z", true, "2024-03-05", "08:15:00.250"},
      {"2024-03-05T08:15z", true, "2024-03-05", "08:15"},
      {"2024-03-05T08:15:00+01:00", true, "2024-03-05", "08:15:00"},
      {"2024-03-05T08:15-05", true, "2024-03-05", "08:15"},
      {"24/3/5T8:15 PM", true, "24/3/5", "8:15 PM"},
      {" 20240305T0815 ", true, "20240305", "0815"},  // a time NormalizeDateTime refuses
      {"2024-03-05 08:15", false, "", ""},
      {"2024-03-05T", false, "", ""},
      {"T08:15", false, "", ""},
      {"2024-03-05TX", false, "", ""},
      {"Probe T1", false, "", ""},
      {"05.03.2024 T08:15", false, "", ""},
  };
  for (const auto& c : cases) {
    std::string date, time;
    // ASSERT stops the row on a wrong verdict; date and time are compared only for fields that
    // split.
    ASSERT_EQ(SplitIsoDateTime(c.field, date, time), c.split) << c.field;
    if (!c.split) continue;
    EXPECT_EQ(date, c.date) << c.field;
    EXPECT_EQ(time, c.time) << c.field;
  }
}

// The time half alone follows the same rules as in NormalizeDateTime: the 12-hour suffix, dropped
// seconds, a dot separator, and an empty result for 25:00 or empty input.
TEST(DateTime, NormalizeTime) {
  EXPECT_EQ(NormalizeTime("1:00:15 PM"), "13:00");
  EXPECT_EQ(NormalizeTime(" 8:05 "), "08:05");
  EXPECT_EQ(NormalizeTime("8.05"), "08:05");
  EXPECT_EQ(NormalizeTime("25:00"), "");
  EXPECT_EQ(NormalizeTime(""), "");
}

// The sign is reversed from strcmp: 1 means a is earlier and -1 means a is later. A date without a
// time equals the same date at 00:00. 24:00 sorts just before the next day's 00:00. The two-digit
// year window puts "31.12.99" (1999) before "01.01.00" (2000).
TEST(DateTime, CompareDateTime) {
  const struct {
    const char* a;
    const char* b;
    int expected;
  } cases[] = {
      {"31.12.99", "01.01.00", 1},
      {"01.01.24  10:00", "01.01.24", -1},
      {"01.01.24", "01.01.24  00:00", 0},
      {"01.01.24  10:00", "01.01.24  10:00", 0},
      {"01.01.24  10:00", "01.01.24  10:01", 1},
      {"01.01.24  10:00", "01.01.24  09:59", -1},
      {"01.02.24", "01.01.24", -1},
      {"01.01.79", "01.01.80", -1},  // 2079 is after 1980
      {"31.01.24  23:59", "01.02.24  00:00", 1},
      {"02.01.24  00:00", "01.02.24  00:00", 1},
      {"01.01.24  24:00", "02.01.24  00:00", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(CompareDateTime(c.a, c.b), c.expected) << c.a << " / " << c.b;

  // Ascending list: every pair compares consistently in both directions.
  const std::vector<std::string> ordered = {"01.01.80", "31.12.99  23:59", "01.01.00", "01.01.00  00:01",
                                            "29.02.24  12:00", "01.03.24", "01.03.24  08:00", "31.12.79  24:00"};
  // Every pair is checked both ways. The list runs through the window from 80 up to 99, then 00 up
  // to 79, and ends on "31.12.79  24:00".
  for (std::size_t i = 0; i < ordered.size(); ++i)
    for (std::size_t j = i + 1; j < ordered.size(); ++j) {
      EXPECT_EQ(CompareDateTime(ordered[i], ordered[j]), 1) << ordered[i] << " < " << ordered[j];
      EXPECT_EQ(CompareDateTime(ordered[j], ordered[i]), -1) << ordered[j] << " > " << ordered[i];
    }
}

// Years from 1801 to 2099 count as valid, so 1800 and 2100 fail. The month length is written even
// when the date is refused: 28 for February 1900, 31 for 31.12.1800, and 0 only for a month
// outside 1 to 12.
TEST(DateTime, CalendarChecks) {
  const struct {
    int d, m, y;
    bool valid;
    int monthLength;
  } cases[] = {
      {29, 2, 2024, true, 29}, {29, 2, 1900, false, 28}, {29, 2, 2000, true, 29}, {29, 2, 2023, false, 28},
      {31, 4, 2024, false, 30}, {30, 4, 2024, true, 30}, {31, 12, 2024, true, 31}, {1, 1, 1801, true, 31},
      {31, 12, 1800, false, 31}, {31, 12, 2099, true, 31}, {1, 1, 2100, false, 31}, {1, 13, 2024, false, 0},
      {1, 0, 2024, false, 0},   {0, 1, 2024, false, 31},
  };
  for (const auto& c : cases) {
    // Starting at -1 shows that the length is written in every case, invalid ones included.
    int len = -1;
    EXPECT_EQ(IsValidDate(c.d, c.m, c.y, len), c.valid) << c.d << "." << c.m << "." << c.y;
    EXPECT_EQ(len, c.monthLength) << c.d << "." << c.m << "." << c.y;
    EXPECT_EQ(IsValidDate(c.d, c.m, c.y), c.valid);
  }
  // Hour 24 is valid only with zero minutes and seconds; 60 is refused for both minutes and
  // seconds.
  EXPECT_TRUE(IsValidTime(24, 0, 0));
  EXPECT_FALSE(IsValidTime(24, 0, 1));
  EXPECT_FALSE(IsValidTime(24, 1, 0));
  EXPECT_TRUE(IsValidTime(23, 59, 59));
  EXPECT_TRUE(IsValidTime(0, 0, 0));
  EXPECT_FALSE(IsValidTime(0, 60, 0));
  EXPECT_FALSE(IsValidTime(0, 0, 60));
  EXPECT_FALSE(IsValidTime(-1, 0, 0));
  EXPECT_FALSE(IsValidTime(25, 0, 0));
}

// Only 36526 (1.1.2000) to 73050 (31.12.2099) convert. Anything else, including negative, huge or
// NaN numbers, gives "******" with zero parts. The fraction is ignored, so 45292.99 is still
// 1.1.2024, and the text is unpadded.
TEST(DateTime, DayNumberToDate) {
  const struct {
    double n;
    int d, m, y;
    const char* text;
  } cases[] = {
      {36525, 0, 0, 0, "******"},       {36526, 1, 1, 2000, "1.1.2000"}, {73050, 31, 12, 2099, "31.12.2099"},
      {73051, 0, 0, 0, "******"},       {45292, 1, 1, 2024, "1.1.2024"}, {45292.99, 1, 1, 2024, "1.1.2024"},
      {45351, 29, 2, 2024, "29.2.2024"}, {45352, 1, 3, 2024, "1.3.2024"}, {-5, 0, 0, 0, "******"},
      {1e300, 0, 0, 0, "******"},       {NAN, 0, 0, 0, "******"},
  };
  for (const auto& c : cases) {
    DayDate r = DayNumberToDate(c.n);
    EXPECT_EQ(r.text, c.text) << c.n;
    EXPECT_EQ(r.day, c.d) << c.n;
    EXPECT_EQ(r.month, c.m) << c.n;
    EXPECT_EQ(r.year, c.y) << c.n;
  }
  // Every convertible day agrees with the calendar (day 0 = 30.12.1899 from 1.3.1900 on).
  for (int n = 36526; n <= 73050; ++n) {
    DayDate r = DayNumberToDate(n);
    DateTimeParts p = DecodeDateTime(n);
    // ASSERT stops at the first disagreeing day instead of reporting the rest of the roughly 36500
    // days.
    ASSERT_EQ(r.text, FormatDate(p.day, p.month, p.year)) << n;
    ASSERT_TRUE(IsValidDate(r.day, r.month, r.year)) << n;
  }
}

TEST(DateTime, TimeOfDayText) {
  EXPECT_EQ(TimeOfDayText(45292.75), "18:00");
  // 0.999 of 1440 minutes is 1438.56, which truncates to 1438 minutes, or 23:58.
  EXPECT_EQ(TimeOfDayText(0.999), "23:58");  // truncated, not rounded
  EXPECT_EQ(TimeOfDayText(0.5), "12:00");
  EXPECT_EQ(TimeOfDayText(0.0), "00:00");
  EXPECT_EQ(TimeOfDayText(0.99999999), "23:59");
  // The fraction .354166... times 1440 is 510 minutes, so 08:30.
  EXPECT_EQ(TimeOfDayText(45292.354166666664), "08:30");
  EXPECT_EQ(TimeOfDayText(NAN), "**:**");
  // Every minute of a day survives the round trip through a day number, although the
  // double holding it may lie a hair below the full minute.
  for (int m = 0; m < 1440; ++m) {
    char want[6];
    want[0] = static_cast<char>('0' + m / 60 / 10);
    want[1] = static_cast<char>('0' + m / 60 % 10);
    want[2] = ':';
    want[3] = static_cast<char>('0' + m % 60 / 10);
    want[4] = static_cast<char>('0' + m % 10);
    want[5] = '\0';
    // Larger integer parts leave fewer bits for the fraction, so the last convertible day is tried
    // too.
    for (double day : {0.0, 45292.0, 73050.0})
      ASSERT_EQ(TimeOfDayText(day + m / 1440.0), want) << day << " + " << m << " min";
  }
  // Whatever text a negative day number yields, NormalizeTime must refuse it.
  EXPECT_EQ(NormalizeTime(TimeOfDayText(-0.25)), "");  // no time of day
}

// FormatDate pads nothing and writes the year as given, two digits included.
TEST(DateTime, FormatDate) {
  EXPECT_EQ(FormatDate(1, 1, 2024), "1.1.2024");
  EXPECT_EQ(FormatDate(31, 12, 99), "31.12.99");
}

// Days count from 1.1.1801 as day 1. Weekdays run from 0 (Sunday), so Thursday is 4 and weekday
// equals (days + 3) % 7.
TEST(DateTime, DayOrdinal) {
  DayOrdinalResult r = DayOrdinal(1, 1, 1801);
  EXPECT_EQ(r.days, 1);
  EXPECT_EQ(r.weekday, 4);  // Thursday
  EXPECT_EQ(DayOrdinal(1, 1, 2000).weekday, 6);   // Saturday
  EXPECT_EQ(DayOrdinal(15, 3, 2024).weekday, 5);  // Friday
  // 1900 is no leap year, so 28.2 and 1.3 are one day apart; in 2024 they are two.
  EXPECT_EQ(DayOrdinal(1, 3, 1900).days - DayOrdinal(28, 2, 1900).days, 1);
  EXPECT_EQ(DayOrdinal(1, 3, 2024).days - DayOrdinal(28, 2, 2024).days, 2);
  // A lock's age is a difference of these counts: it must step by one every day.
  double base = EncodeDateTime({1800, 12, 31, 0, 0, 0, 0});
  // EncodeDateTime is anchored to 31.12.1800, so each date's distance from it must equal
  // DayOrdinal's count.
  for (int y = 1801; y <= 2099; ++y)
    for (int m = 1; m <= 12; ++m)
      for (int d = 1; IsValidDate(d, m, y); ++d) {
        DayOrdinalResult o = DayOrdinal(d, m, y);
        ASSERT_EQ(o.days, static_cast<int32_t>(EncodeDateTime({y, m, d, 0, 0, 0, 0}) - base)) << d << "." << m << "." << y;
        ASSERT_EQ(o.weekday, (o.days + 3) % 7) << d << "." << m << "." << y;
      }
}

// Day 0 is 30.12.1899. For -1.25 the date comes from the integer part (29.12.1899) and the time
// from 0.25 of a day, so 06:00 rather than 18:00. Milliseconds survive the round trip, and NaN
// decodes to year 0.
TEST(DateTime, DecodeAndEncodeDateTime) {
  DateTimeParts p = DecodeDateTime(45292.75);
  EXPECT_EQ(p.year, 2024);
  EXPECT_EQ(p.month, 1);
  EXPECT_EQ(p.day, 1);
  EXPECT_EQ(p.hour, 18);
  EXPECT_EQ(p.minute, 0);
  EXPECT_EQ(p.second, 0);
  EXPECT_EQ(p.millisecond, 0);
  p = DecodeDateTime(0.0);
  EXPECT_EQ(p.year * 10000 + p.month * 100 + p.day, 18991230);
  p = DecodeDateTime(-1.25);
  EXPECT_EQ(p.year * 10000 + p.month * 100 + p.day, 18991229);
  EXPECT_EQ(p.hour, 6);
  DateTimeParts q{2024, 2, 29, 23, 59, 58, 999};
  DateTimeParts r = DecodeDateTime(EncodeDateTime(q));
  EXPECT_EQ(r.year, 2024);
  EXPECT_EQ(r.month, 2);
  EXPECT_EQ(r.day, 29);
  EXPECT_EQ(r.hour, 23);
  EXPECT_EQ(r.minute, 59);
  EXPECT_EQ(r.second, 58);
  EXPECT_EQ(r.millisecond, 999);
  p = DecodeDateTime(NAN);
  EXPECT_EQ(p.year, 0);
}

} // namespace
