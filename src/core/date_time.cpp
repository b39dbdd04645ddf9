/*
 * Reads date and time text in the filter formats, turns it into the canonical dotted text, and
 * converts between that text, serial day numbers and platform date-time doubles. ConvertDateFormat
 * reorders a field into day.month.year. NormalizeDateTime then takes day and month with
 * TakeDatePart, reads every part through ReadWhole, validates it and hands the clock to TimePart.
 * YearStart and MonthDay serve DayNumberToDate; DaysFromCivil and CivilFromDays, offset by
 * kPlatformEpoch, serve DecodeDateTime and EncodeDateTime; DayOrdinal has its own arithmetic.
 * CompareDateTime reads fixed positions, so it relies on the layout NormalizeDateTime produces.
 */
#include "core/date_time.h"

#include <cmath>

#include "core/text_util.h"

namespace quintrel {

namespace {

// Empty text is not all digits, so an empty part such as the minutes of "8:" is refused.
bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// A date or time part: digits only (so the canonical text keeps its layout) and a
// whole number. Returns false when it is neither.
bool ReadWhole(std::string_view s, int& value) {
  // The digit check comes before ParseNumber, so a part such as "+5" or " 5" is refused whatever
  // ParseNumber makes of it; a nonzero status is treated as unreadable.
  if (!AllDigits(s)) return false;
  ParsedNumber n = ParseNumber(s);
  if (n.status != 0) return false;
  value = n.intValue;
  return true;
}

std::string TwoDigits(int v) {
  std::string s = std::to_string(v);
  // Only one-character texts get a leading zero: 7 gives "07", 23 stays "23".
  return s.size() < 2 ? "0" + s : s;
}

std::string_view TrimStart(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

std::string_view TrimBoth(std::string_view s) {
  s = TrimStart(s);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Only the text's character is upper-cased, so every suffix passed in must already be upper case,
// as in kSuffixes; "8:30 pm" then matches " PM".
bool EndsWithNoCase(std::string_view s, std::string_view suffix) {
  if (s.size() < suffix.size()) return false;
  std::string_view tail = s.substr(s.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i)
    if (UpCaseChar(tail[i]) != suffix[i]) return false;
  return true;
}

enum class Clock12 { None, AM, PM };

// Takes a trailing " AM", " PM", " A.M.", " P.M." (any case, after a blank) off the text.
Clock12 TakeClockSuffix(std::string_view& t) {
  struct Suffix { std::string_view text; Clock12 kind; };
  // Each suffix starts with a blank, so "8:30PM" keeps its letters and later fails as a minute
  // text longer than two characters; blanks before a suffix go too, so "8:30  PM" leaves "8:30".
  static constexpr Suffix kSuffixes[] = {
      {" AM", Clock12::AM}, {" PM", Clock12::PM}, {" A.M.", Clock12::AM}, {" P.M.", Clock12::PM}};
  for (const Suffix& s : kSuffixes) {
    if (EndsWithNoCase(t, s.text)) {
      t.remove_suffix(s.text.size());
      while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
      return s.kind;
    }
  }
  return Clock12::None;
}

// Time text (trimmed) to "HH:MM"; empty when invalid.
std::string TimePart(std::string_view t) {
  Clock12 clock = TakeClockSuffix(t);
  std::size_t sep = t.find(':');
  if (sep == std::string_view::npos) sep = t.find('.');
  // The separator must be at index 1 or 2, which limits the hour to one or two characters; a colon
  // is looked for first, so "8.30:00" finds the colon at 4 and is refused.
  if (sep == std::string_view::npos || sep < 1 || sep > 2) return std::string();
  const bool colon = t[sep] == ':';
  std::string hourText(t.substr(0, sep));
  // Padding gives "8" the same form as "08", so the hour text can be returned as written when no
  // 12-hour suffix rewrites it.
  if (hourText.size() == 1) hourText.insert(0, "0");
  int hour = 0;
  if (!ReadWhole(hourText, hour)) return std::string();
  std::string_view rest = t.substr(sep + 1);
  // Only a colon time can carry seconds; with a dot, "8.30.15" leaves "30.15" as minute text,
  // which is too long and refused.
  if (colon) {
    std::size_t sec = rest.find(':');
    if (sec != std::string_view::npos) rest = rest.substr(0, sec);  // seconds are dropped
  }
  // Blanks after the separator are skipped: "8: 5" gives minute "05".
  std::string minuteText(TrimStart(rest));
  if (minuteText.size() == 1) minuteText.insert(0, "0");
  if (minuteText.size() > 2) return std::string();
  int minute = 0;
  if (!ReadWhole(minuteText, minute)) return std::string();

  if (clock != Clock12::None) {
    // 12-hour clock: 12 AM is midnight, 1-11 PM are 13-23; 13-23 PM are already
    // 24-hour times; hour 0, 13+ AM and 24 PM are no times.
    if (hour == 0 || hour > 23) return std::string();
    if (clock == Clock12::AM) {
      if (hour > 12) return std::string();
      if (hour == 12) hour = 0;
    } else if (hour < 12) {
      hour += 12;
    }
    // The hour text is rebuilt only here: "8:5 PM" reads hour 8 and minute "05", PM makes the hour
    // 20, and the result is "20:05".
    hourText = TwoDigits(hour);
  }
  // Seconds were dropped, so 0 is passed for them; without a suffix "24:00" passes, while "24:01"
  // does not.
  if (!IsValidTime(hour, minute, 0)) return std::string();
  return hourText + ":" + minuteText;
}

// One date part before a ".", standing at position 2 or 3: taken off the text.
bool TakeDatePart(std::string_view& t, std::string& partText, int& value) {
  // The dot must be at index 1 or 2, so a part has one or two characters before padding: "5.3.24"
  // yields "05", then "03".
  std::size_t p = t.find('.');
  if (p == std::string_view::npos || p < 1 || p > 2) return false;
  partText = std::string(t.substr(0, p));
  if (partText.size() == 1) partText.insert(0, "0");
  if (!ReadWhole(partText, value)) return false;
  // Blanks after the dot are skipped, so "5. 3. 24" reads like "5.3.24".
  t = TrimStart(t.substr(p + 1));
  return true;
}

// Proleptic Gregorian day count with years starting in March, so a leap day is the last day of its
// year; an era is 400 years of 146097 days. Only differences against kPlatformEpoch are used, so
// the zero day does not matter.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // (153 * months since March + 2) / 5 is the day of the March-based year on which the month
  // starts: April gives 31, May 61.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Inverse of DaysFromCivil: find the era, then the year within it from the day of the era, then
// the month from the day of the March-based year; January and February move to the next civil
// year.
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (m <= 2));
}

// Days from 1.1.0001-based civil count to the platform's day 0 (30.12.1899).
const int64_t kPlatformEpoch = DaysFromCivil(1899, 12, 30);

// Start of year y in the serial day count.
int32_t YearStart(int32_t y) { return (y - 1800) * 365 + (y - 1801) / 4 - 36523; }

// Start of day d of month m of year y in the serial day count.
int32_t MonthDay(int32_t d, int32_t m, int32_t y) {
  // From March on the current year's leap day is counted (q = y - 1800), before March only earlier
  // years' (q = y - 1801); 1900 is counted as a leap year like every fourth year.
  int32_t q = m > 2 ? y - 1800 : y - 1801;
  int32_t r = m > 2 ? (4 * m + 23) / 10 : 0;  // integer part of 0.4 m + 2.3
  // Example: MonthDay(1, 1, 2000) = 73000 + 31 + 1 + 49 - 0 - 36555 = 36526, equal to
  // YearStart(2000); MonthDay(1, 3, 2000) = 36586 = 36526 + 31 + 29.
  return (y - 1800) * 365 + 31 * m + d + q / 4 - r - 36555;
}

// A date of a digit format written with "-", "/" or "." between its parts
// ("2024-03-05", "24/3/5" for JJJJMMTT): the parts in the format's order, one
// separator kind, day and month of one or two digits, the year of two or four.
// The empty text for anything else.
std::string SeparatedDigitDate(std::string_view t, int format) {
  // ConvertDateFormat calls this only after finding one of "-/.", so the lookup does not give
  // npos; the first separator found fixes the kind used for both splits.
  const char sep = t[t.find_first_of("-/.")];
  const std::size_t p1 = t.find(sep);
  const std::size_t p2 = t.find(sep, p1 + 1);
  if (p2 == std::string_view::npos) return std::string();
  const std::string_view parts[3] = {t.substr(0, p1), t.substr(p1 + 1, p2 - p1 - 1), t.substr(p2 + 1)};
  for (const std::string_view part : parts)
    if (!AllDigits(part)) return std::string();  // also a third separator or a mixed one
  // The default order is day, month, year. Example: "24/3/5" as JJJJMMTT gives day "5", month "3",
  // year "24", so the result is "5.3.24".
  int yearAt = 2, monthAt = 1, dayAt = 0;
  if (format == dfPackedYMD) yearAt = 0, dayAt = 2;
  if (format == dfPackedMDY) monthAt = 0, dayAt = 1;
  const std::string_view year = parts[yearAt], month = parts[monthAt], day = parts[dayAt];
  if (day.size() > 2 || month.size() > 2 || (year.size() != 2 && year.size() != 4)) return std::string();
  return std::string(day) + "." + std::string(month) + "." + std::string(year);
}

} // namespace

std::string DateFormatText(int format) {
  static const char* const kTexts[kDateFormatCount] = {
      "TT.MM.JJJJ   ", "TT-MM-JJJJ", "TT/MM/JJJJ", "TTMMJJJJ", "JJJJMMTT",
      "MM.TT.JJJJ  ", "MM-TT-JJJJ", "MM/TT/JJJJ", "MMTTJJJJ", "Tag-Nr. (ab 1.1.1900)"};
  if (format < 0 || format >= kDateFormatCount) return std::string();
  return kTexts[format];
}

std::string ConvertDateFormat(std::string_view text, int format) {
  // Outer blanks are trimmed first, so the 6 or 8 length test counts only the date's own
  // characters.
  std::string t = TrimText(text, kTrimBoth);
  switch (format) {
    case dfDotDMY:
    case dfDayNumber:
      return t;
    case dfDashDMY:
      // Only the separator changes, since the order is already day.month.year: "5-3-2024" gives
      // "5.3.2024".
      return ReplaceText(t, "-", ".");
    case dfSlashDMY:
      return ReplaceText(t, "/", ".");
    case dfDotMDY:
    case dfDashMDY:
    case dfSlashMDY: {
      // Dashes and slashes become dots first, so the three MDY forms share the swap below.
      if (format == dfDashMDY) t = ReplaceText(t, "-", ".");
      if (format == dfSlashMDY) t = ReplaceText(t, "/", ".");
      std::size_t p1 = t.find('.');
      // Without two dotted parts the text comes back unchanged rather than empty.
      if (p1 == std::string::npos || p1 == 0) return t;
      std::string month = t.substr(0, p1);
      std::string rest = t.substr(p1 + 1);
      std::size_t p2 = rest.find('.');
      if (p2 == std::string::npos || p2 == 0) return t;
      std::string day = rest.substr(0, p2);
      // Example: "3.5.2024" gives month "3" and day "5", so the result is "5.3.2024".
      return ShortText(day + "." + month + "." + rest.substr(p2 + 1));
    }
    case dfPackedDMY:
    case dfPackedYMD:
    case dfPackedMDY: {
      // With separators the parts carry their own lengths, so the fixed split below does not
      // apply.
      if (t.find_first_of("-/.") != std::string::npos) return SeparatedDigitDate(t, format);
      if (t.size() != 6 && t.size() != 8) return std::string();
      std::string day, month, year;
      if (format == dfPackedDMY) {
        day = t.substr(0, 2), month = t.substr(2, 2), year = t.substr(4);
      } else if (format == dfPackedMDY) {
        month = t.substr(0, 2), day = t.substr(2, 2), year = t.substr(4);
      } else {
        // JJJJMMTT is cut from the end: "20240305" gives day "05", month "03", year "2024". Digits
        // are not checked here; NormalizeDateTime refuses non-digit parts through ReadWhole.
        day = t.substr(t.size() - 2), month = t.substr(t.size() - 4, 2), year = t.substr(0, t.size() - 4);
      }
      return day + "." + month + "." + year;
    }
    default:
      // An unknown format cannot be read: an invalid date, not a guess.
      return std::string();
  }
}

bool IsDigitDateFormat(int format) {
  return format == dfPackedDMY || format == dfPackedYMD || format == dfPackedMDY;
}

bool SplitIsoDateTime(std::string_view field, std::string& date, std::string& time) {
  field = TrimBoth(field);
  const std::size_t t = field.find('T');
  // The "T" may be neither first nor last, so both halves are non-empty and clock[0] below exists;
  // only an upper-case "T" splits.
  if (t == std::string_view::npos || t == 0 || t + 1 >= field.size()) return false;
  const std::string_view d = field.substr(0, t);
  if (d.find_first_not_of("0123456789-/.") != std::string_view::npos) return false;
  std::string_view clock = field.substr(t + 1);
  if (clock[0] < '0' || clock[0] > '9') return false;
  if (clock.back() == 'Z' || clock.back() == 'z') clock.remove_suffix(1);
  const std::size_t offset = clock.find_first_of("+-");
  // The first "+" or "-" starts the offset: "08:15:00.5+01:00" keeps "08:15:00.5".
  if (offset != std::string_view::npos) clock = clock.substr(0, offset);
  date = std::string(d);
  time = std::string(TrimBoth(clock));
  return true;
}

std::string NormalizeDateTime(std::string_view text) {
  std::string_view t = TrimBoth(text);
  std::string dayText, monthText;
  int day = 0, month = 0;
  // Day, then month, each ends at a dot; what remains is the year, optionally followed by a blank
  // and the time.
  if (!TakeDatePart(t, dayText, day)) return std::string();
  if (!TakeDatePart(t, monthText, month)) return std::string();

  std::size_t blank = t.find(' ');
  std::string_view yearText = t.substr(0, blank);
  int year = 0;
  if (!ReadWhole(yearText, year)) return std::string();
  // Four-digit years must lie in 1980..2079, the range two-digit years cover, so each accepted
  // date has one "YY" form. Year 100 stays unchanged and fails IsValidDate.
  if (year > 100) {
    if (year < 1980 || year > 2079) return std::string();
  } else if (year < 80) {
    year += 2000;
  } else if (year < 100) {
    year += 1900;
  }
  if (!IsValidDate(day, month, year)) return std::string();
  // The canonical year is the last two characters typed: "2024" gives "24", "7" gives "07".
  std::string yy = yearText.size() == 1 ? "0" + std::string(yearText) : std::string(yearText.substr(yearText.size() - 2));
  std::string result = dayText + "." + monthText + "." + yy;
  if (blank == std::string_view::npos) return result;

  std::string time = TimePart(TrimStart(t.substr(blank + 1)));
  // A time that is present but invalid makes the whole value invalid instead of being dropped.
  if (time.empty()) return std::string();
  // Example: "5.3.2024 8:05" gives "05.03.24  08:05".
  return result + "  " + time;
}

std::string NormalizeTime(std::string_view text) { return TimePart(TrimBoth(text)); }

int CompareDateTime(std::string_view a, std::string_view b) {
  if (a == b) return 0;
  std::string x(a), y(b);
  // A date-only text has 8 characters, so padding gives it the positions of a full one: day at 1,
  // month at 4, year at 7, hour at 11, minute at 14 (counted from 1).
  if (x.size() <= 8) x += "  00:00";
  if (y.size() <= 8) y += "  00:00";
  auto part = [](const std::string& s, int pos) { return NumberFromText(s, pos, 2).intValue; };
  auto year = [&](const std::string& s) {
    int v = part(s, 7);
    // Years below 80 get 100 added so that 20xx sorts after 19xx: "05" becomes 105, "99" stays 99.
    return v < 80 ? v + 100 : v;
  };
  const int pa[] = {year(x), part(x, 4), part(x, 1), part(x, 11), part(x, 14)};
  const int pb[] = {year(y), part(y, 4), part(y, 1), part(y, 11), part(y, 14)};
  // Fields are compared from year down to minute; the first difference decides.
  for (int i = 0; i < 5; ++i) {
    if (pb[i] > pa[i]) return 1;
    if (pb[i] < pa[i]) return -1;
  }
  return 0;
}

int MonthLength(int month, int year) {
  switch (month) {
    case 4: case 6: case 9: case 11:
      return 30;
    case 2:
      // Divisible by 4 except 1900 is exact for 1801..2099, the years IsValidDate accepts, since
      // 2000 is the only other century year there and it is a leap year.
      return (year % 4 == 0 && year != 1900) ? 29 : 28;
    default:
      return month >= 1 && month <= 12 ? 31 : 0;
  }
}

bool IsValidDate(int day, int month, int year, int& monthLength) {
  // Set before any check, so the caller gets the month length even for a refused date.
  monthLength = MonthLength(month, year);
  return monthLength > 0 && year >= 1801 && year <= 2099 && day >= 1 && day <= monthLength;
}

bool IsValidDate(int day, int month, int year) {
  int len = 0;
  return IsValidDate(day, month, year, len);
}

bool IsValidTime(int hour, int minute, int second) {
  if (hour < 0 || hour > 24 || minute < 0 || minute > 59 || second < 0 || second > 59) return false;
  return hour < 24 || (minute == 0 && second == 0);
}

DayDate DayNumberToDate(double dayNumber) {
  DayDate r;
  if (!std::isfinite(dayNumber)) return r;
  double whole = std::trunc(dayNumber);
  // Non-finite input and whole days outside 36526..1e7 keep the default "******" result; the upper
  // bound keeps the cast to int32_t in range.
  if (whole < YearStart(2000) || whole > 1e7) return r;
  const int32_t n = static_cast<int32_t>(whole);
  int32_t y = 2000;
  // Steps up five years at a time from 2000 until n lies before the start of y, then back one year
  // at a time; passing 2100 means n is after 31.12.2099. Example: n = 36526 goes to 2005, then
  // back to 2000.
  while (n >= YearStart(y)) {
    y += 5;
    if (y > 2100) return r;
  }
  while (n < YearStart(y)) --y;
  int32_t m = 1;
  // Keeps the last month whose first day is at or before n; months start in order, so this is the
  // month holding n.
  for (int32_t k = 1; k <= 12; ++k)
    if (MonthDay(1, k, y) <= n) m = k;
  const int32_t d = n - MonthDay(1, m, y) + 1;
  r.day = static_cast<int16_t>(d);
  r.month = static_cast<int16_t>(m);
  r.year = static_cast<int16_t>(y);
  r.text = FormatDate(d, m, y);
  return r;
}

std::string TimeOfDayText(double days) {
  if (!std::isfinite(days)) return "**:**";
  // A negative count gives a negative fraction: -0.25 becomes -360 minutes and the text "-06:00".
  double frac = days - std::trunc(days);
  // Truncated to the minute; the tiny allowance keeps a stored 08:30 (which a double
  // may hold as 08:29:59.99999) at 08:30.
  double m = std::floor(frac * 1440.0 + 1e-6);
  // frac is below 1, but the allowance can lift the count to 1440; capping keeps the result at
  // 23:59.
  if (m > 1439.0) m = 1439.0;
  int minutes = static_cast<int>(m);
  int hour = minutes / 60;
  int minute = minutes % 60;
  if (minutes < 0) {  // a negative count is no time of day; keep it recognisably invalid
    return "-" + TwoDigits(-minutes / 60) + ":" + TwoDigits(-minutes % 60);
  }
  return TwoDigits(hour) + ":" + TwoDigits(minute);
}

std::string FormatDate(int day, int month, int year) {
  std::string s = std::to_string(day) + "." + std::to_string(month) + "." + std::to_string(year);
  if (s.size() > 10) s.resize(10);
  return s;
}

DayOrdinalResult DayOrdinal(int day, int month, int year) {
  int32_t n;
  // (4 * month + 23) / 10 takes off the days by which months from March on fall short of 31. The
  // year > 1899 and year > 1900 terms take back the leap day that the division by 4 gives 1900.
  if (month >= 3) {
    n = (year - 1800) * 365 + 31 * month + (day - 1) + (year - 1800) / 4 - (4 * month + 23) / 10 -
        (year > 1899 ? 1 : 0);
  } else {
    n = (year - 1800) * 365 + 31 * month + (day - 1) + (year - 1801) / 4 - (year > 1900 ? 1 : 0);
  }
  DayOrdinalResult r;
  // Example: 1.1.1801 gives n = 365 + 31 = 396, so days is 1 and weekday is 396 % 7 = 4.
  r.weekday = ((n % 7) + 7) % 7;
  r.days = n - 395;
  return r;
}

DateTimeParts DecodeDateTime(double dateTime) {
  DateTimeParts p;
  // Non-finite input or more than 3e6 days from day 0 gives the all-zero parts.
  if (!std::isfinite(dateTime) || std::fabs(dateTime) > 3.0e6) return p;
  double whole = std::trunc(dateTime);
  // Before day 0 the fraction still counts forward from midnight.
  long long ms = std::llround(std::fabs(dateTime - whole) * 86400000.0);
  long long days = static_cast<long long>(whole);
  // Rounding can reach a whole day: 0.9999999999 gives 86400000 ms. That carries into the next day
  // in the direction of the sign.
  if (ms >= 86400000) {
    ms -= 86400000;
    days += dateTime < 0 ? -1 : 1;
  }
  CivilFromDays(kPlatformEpoch + days, p.year, p.month, p.day);
  p.hour = static_cast<int>(ms / 3600000);
  p.minute = static_cast<int>(ms / 60000 % 60);
  p.second = static_cast<int>(ms / 1000 % 60);
  p.millisecond = static_cast<int>(ms % 1000);
  return p;
}

double EncodeDateTime(const DateTimeParts& parts) {
  double days = static_cast<double>(
      DaysFromCivil(parts.year, static_cast<unsigned>(parts.month), static_cast<unsigned>(parts.day)) - kPlatformEpoch);
  double time = (parts.hour * 3600000.0 + parts.minute * 60000.0 + parts.second * 1000.0 + parts.millisecond) /
                86400000.0;
  // Mirrors DecodeDateTime: before day 0 the time is subtracted, so 29.12.1899 06:00 gives -1 -
  // 0.25 = -1.25, which decodes back to the same parts.
  return days < 0 ? days - time : days + time;
}

} // namespace quintrel
