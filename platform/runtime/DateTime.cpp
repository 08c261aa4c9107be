/*
 * Converts date-times, held as days since 1899-12-30 with the time of day in the fraction, to and
 * from calendar fields, file times and text. Decoding rounds once to whole milliseconds and then
 * splits day from time. Formatting walks a format string that may name other formats; reading
 * scans numbers between separators. Both use the same changeable globals, so a new separator or
 * short date format alters what is accepted as well as what is written. The encoders throw
 * EConvertError on bad fields, so the Try functions check the ranges first and answer false.
 */
#include "platform/runtime/DateTime.h"

#include <time.h>

#include <cctype>
#include <cmath>
#include <optional>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/SysUtils.h"

char DateSeparator = '/';
char TimeSeparator = ':';

// Kept inside a function so the text is built on first use, even from another unit's static
// initialiser. The first d, m or y in it also sets the field order for TryStrToDate.
std::string& ShortDateFormat() {
  static std::string value = "dd/mm/yyyy";
  return value;
}
std::string& LongDateFormat() {
  static std::string value = "dddd, d mmmm yyyy";
  return value;
}
std::string& ShortTimeFormat() {
  static std::string value = "hh:nn";
  return value;
}
std::string& LongTimeFormat() {
  static std::string value = "hh:nn:ss";
  return value;
}
std::string& TimeAMString() {
  static std::string value = "AM";
  return value;
}
std::string& TimePMString() {
  static std::string value = "PM";
  return value;
}
std::array<std::string, 12>& ShortMonthNames() {
  static std::array<std::string, 12> names = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  return names;
}
std::array<std::string, 12>& LongMonthNames() {
  static std::array<std::string, 12> names = {"January", "February", "March",     "April",   "May",      "June",
                                              "July",    "August",   "September", "October", "November", "December"};
  return names;
}
// Sunday comes first because the formatter indexes these names with DayOfWeek() - 1.
std::array<std::string, 7>& ShortDayNames() {
  static std::array<std::string, 7> names = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  return names;
}
std::array<std::string, 7>& LongDayNames() {
  static std::array<std::string, 7> names = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                             "Thursday", "Friday", "Saturday"};
  return names;
}

// ---- calendar ----

namespace {

// Days from 1899-12-30 to the given day of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // falls at the very end, where it shifts no other month.
  y -= m <= 2;
  // Integer division rounds toward zero; the shift for negative years makes it round down, which
  // keeps yoe within 0 to 399.
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  // December is month 9 counted from March: (153 * 9 + 2) / 5 = 275 days precede it, so 30
  // December has doy 304.
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 1899-12-30 has era 4 and doe 109511: 584388 + 109511 - 719468 + 25569 = 0.
  return era * 146097 + doe - 719468 + 25569;  // 719468 days from 0000-03-01 to 1970-01-01
}

// Undoes DaysFromCivil step by step: day 2 gives 1900-01-01. The two must keep the same offsets.
void CivilFromDays(int64_t days, int64_t& y, int64_t& m, int64_t& d) {
  int64_t z = days - 25569 + 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  // Takes out the leap days so that dividing by 365 gives the year. The last term matters for the
  // final day of an era: doe 146096 would otherwise give year 400 instead of 399.
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = yoe + era * 400 + (m <= 2);
}

int32_t DaysInMonth(int32_t year, int32_t month) {
  static constexpr int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(static_cast<uint16_t>(year)) ? 29 : kDays[month - 1];
}

// A date-time as whole days and milliseconds into the day; the day is truncated toward zero and
// the time of day counts forward, as the integer and fraction parts of a TDateTime do.
struct TTimeStamp {
  int64_t Days;
  int64_t MSecs;
};

TTimeStamp ToTimeStamp(TDateTime dateTime) {
  // Rounding before the split lets a time that rounds up to midnight carry into the next day. For
  // -1.25 the total is -108000000, giving day -1 and 21600000 ms: 1899-12-29 at 06:00.
  int64_t total = Round(dateTime * MSecsPerDay);
  return {total / MSecsPerDay, std::abs(total % MSecsPerDay)};
}

bool ValidDate(int64_t year, int64_t month, int64_t day) {
  // The month is tested before the day because DaysInMonth uses it as a table index.
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(static_cast<int32_t>(year), static_cast<int32_t>(month));
}

}  // namespace

bool IsLeapYear(uint16_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

TDateTime EncodeDate(uint16_t year, uint16_t month, uint16_t day) {
  if (!ValidDate(year, month, day)) throw EConvertError("Invalid argument to date encode");
  return static_cast<TDateTime>(DaysFromCivil(year, month, day));
}

TDateTime EncodeTime(uint16_t hour, uint16_t min, uint16_t sec, uint16_t msec) {
  if (hour >= 24 || min >= 60 || sec >= 60 || msec >= 1000) throw EConvertError("Invalid argument to time encode");
  // The sum is at most 86399999, so it fits an int. 18:00 gives 64800000 / 86400000 = 0.75.
  return (((hour * 60 + min) * 60 + sec) * 1000 + msec) / static_cast<double>(MSecsPerDay);
}

void DecodeDate(TDateTime dateTime, uint16_t& year, uint16_t& month, uint16_t& day) {
  int64_t y, m, d;
  CivilFromDays(ToTimeStamp(dateTime).Days, y, m, d);
  year = static_cast<uint16_t>(y);
  month = static_cast<uint16_t>(m);
  day = static_cast<uint16_t>(d);
}

void DecodeTime(TDateTime dateTime, uint16_t& hour, uint16_t& min, uint16_t& sec, uint16_t& msec) {
  int64_t ms = ToTimeStamp(dateTime).MSecs;
  hour = static_cast<uint16_t>(ms / 3600000);
  min = static_cast<uint16_t>(ms / 60000 % 60);
  sec = static_cast<uint16_t>(ms / 1000 % 60);
  msec = static_cast<uint16_t>(ms % 1000);
}

int32_t DayOfWeek(TDateTime dateTime) {
  int64_t days = ToTimeStamp(dateTime).Days;  // day 0 was a Saturday
  // Gives 1 for Sunday to 7 for Saturday. The second step mends the negative remainder of days
  // before day 0: day -7 gives -1, then 6, then 7.
  return static_cast<int32_t>(((days + 6) % 7 + 7) % 7) + 1;
}

// ---- clock and files ----

namespace {

TDateTime FromLocalTm(const tm& t, int64_t msec) {
  // A leap second can make tm_sec 60, which EncodeTime refuses, so seconds are held at 59.
  return EncodeDate(static_cast<uint16_t>(t.tm_year + 1900), static_cast<uint16_t>(t.tm_mon + 1),
                    static_cast<uint16_t>(t.tm_mday)) +
         EncodeTime(static_cast<uint16_t>(t.tm_hour), static_cast<uint16_t>(t.tm_min),
                    static_cast<uint16_t>(std::min(t.tm_sec, 59)), static_cast<uint16_t>(msec));
}

}  // namespace

TDateTime FileDateToDateTime(int64_t fileDate) {
  time_t seconds = static_cast<time_t>(fileDate);
  tm local{};
  localtime_r(&seconds, &local);
  return FromLocalTm(local, 0);
}

// Reads the date-time as local time. Milliseconds are dropped, and mktime answers -1 for a time it
// cannot represent.
int64_t DateTimeToFileDate(TDateTime dateTime) {
  uint16_t year, month, day, hour, min, sec, msec;
  DecodeDate(dateTime, year, month, day);
  DecodeTime(dateTime, hour, min, sec, msec);
  tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = min;
  local.tm_sec = sec;
  // Lets mktime find out whether summer time applies on that date; a fixed 0 would put summer
  // times an hour off.
  local.tm_isdst = -1;
  return static_cast<int64_t>(mktime(&local));
}

TDateTime Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  return FromLocalTm(local, now.tv_nsec / 1000000);
}

// Date and Time each read the clock. Where the two must belong together, take Now() once and split
// it, since midnight may pass between the calls.
TDateTime Date() { return std::trunc(Now()); }
TDateTime Time() { return Frac(Now()); }

int64_t FileAge(const std::string& fileName) {
  TFileAttributeData data;
  if (!GetFileAttributesEx(fileName, data) || (data.Attr & faDirectory)) return -1;
  return data.Time;
}

// ---- formatting ----

namespace {

// The fields are decoded once, in the constructor; nested formats append to the same FOut through
// further calls of Append.
class TDateFormatter {
 public:
  explicit TDateFormatter(TDateTime dateTime) : FDateTime(dateTime) {
    DecodeDate(dateTime, FYear, FMonth, FDay);
    DecodeTime(dateTime, FHour, FMin, FSec, FMSec);
  }

  void Append(const std::string& format, int depth) {
    // Formats may name other formats (c, ddddd, t); a format that names itself stops here.
    if (depth > 2) return;
    size_t i = 0;
    // Local to each call, so an hour in the outer format does not turn an "m" at the start of a
    // nested one into minutes.
    bool lastWasHour = false;
    while (i < format.size()) {
      char c = format[i];
      char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      size_t count = 1;
      if (std::isalpha(static_cast<unsigned char>(c))) {
        while (i + count < format.size() && std::toupper(static_cast<unsigned char>(format[i + count])) == upper)
          ++count;
      }
      bool isHour = false;
      if (c == '"' || c == '\'') {
        // Either quote mark works, and an unclosed one runs to the end of the format. lastWasHour
        // is left alone, so the m in "h'h'm" still means minutes.
        size_t end = format.find(c, i + 1);
        if (end == std::string::npos) end = format.size();
        FOut.append(format, i + 1, end - i - 1);
        i = end + 1;
        continue;
      }
      // An "a" that begins no marker goes on to the default case and is copied. After a marker,
      // "m" means the month again.
      if (upper == 'A' && AmPm(format, i, true)) {
        lastWasHour = false;
        continue;
      }
      switch (upper) {
        case 'Y':
          Number(count <= 2 ? FYear % 100 : FYear, count <= 2 ? 2 : 4);
          break;
        case 'M':
          if (lastWasHour)
            Number(FMin, count == 1 ? 1 : 2);
          else
            Month(count);
          break;
        case 'D':
          Day(count, depth);
          break;
        case 'H':
          // Maps hour 0 to 12, 12 to 12 and 13 to 1. The search starts after this run, so a marker
          // standing before the hour leaves the 24-hour clock.
          Number(TwelveHour(format, i + count) ? (FHour + 11) % 12 + 1 : FHour, count == 1 ? 1 : 2);
          isHour = true;
          break;
        case 'N':
          Number(FMin, count == 1 ? 1 : 2);
          break;
        case 'S':
          Number(FSec, count == 1 ? 1 : 2);
          break;
        case 'Z':
          Number(FMSec, count == 1 ? 1 : 3);
          break;
        case 'T':
          Append(count == 1 ? ShortTimeFormat() : LongTimeFormat(), depth + 1);
          break;
        case 'C':
          Append(ShortDateFormat(), depth + 1);
          // At exactly midnight the time is left out, so a plain date prints as a date alone.
          if (FHour || FMin || FSec || FMSec) {
            FOut.push_back(' ');
            Append(LongTimeFormat(), depth + 1);
          }
          break;
        case '/':
          FOut.push_back(DateSeparator);
          break;
        case ':':
          FOut.push_back(TimeSeparator);
          break;
        default:
          FOut.append(format, i, count);
      }
      // Only letters decide whether an "m" means minutes: "hh:mm" shows minutes.
      if (std::isalpha(static_cast<unsigned char>(c))) lastWasHour = isHour;
      i += count;
    }
  }

  const std::string& Text() const { return FOut; }

 private:
  // Pads with zeros but never shortens, which is why a two-digit year is reduced by % 100
  // beforehand.
  void Number(int value, int digits) {
    std::string s = std::to_string(value);
    if (static_cast<int>(s.size()) < digits) s.insert(0, static_cast<size_t>(digits) - s.size(), '0');
    FOut += s;
  }

  void Month(size_t count) {
    if (count <= 2)
      Number(FMonth, static_cast<int>(count));
    else
      FOut += (count == 3 ? ShortMonthNames() : LongMonthNames())[FMonth - 1];
  }

  void Day(size_t count, int depth) {
    int weekday = DayOfWeek(FDateTime) - 1;
    switch (count) {
      case 1:
      case 2:
        Number(FDay, static_cast<int>(count));
        break;
      case 3:
        FOut += ShortDayNames()[static_cast<size_t>(weekday)];
        break;
      case 4:
        FOut += LongDayNames()[static_cast<size_t>(weekday)];
        break;
      case 5:
        Append(ShortDateFormat(), depth + 1);
        break;
      default:
        Append(LongDateFormat(), depth + 1);
    }
  }

  // Length of the am/pm marker at format[i], 0 when there is none.
  static size_t AmPmLength(const std::string& format, size_t i) {
    // Needs i no greater than format.size(), or the subtraction wraps. AmPm tells the markers
    // apart by their lengths, 5, 4 and 3, so a new marker would need a length of its own.
    auto at = [&](const char* marker) {
      size_t n = std::char_traits<char>::length(marker);
      return format.size() - i >= n && CompareText(format.substr(i, n), marker) == 0 ? n : 0;
    };
    if (size_t n = at("am/pm")) return n;
    if (size_t n = at("ampm")) return n;
    return at("a/p");
  }

  // Writes the marker at format[i] and advances i; false when there is none.
  bool AmPm(const std::string& format, size_t& i, bool write) {
    size_t n = AmPmLength(format, i);
    if (n == 0) return false;
    if (write) {
      bool pm = FHour >= 12;
      // The "am/pm" and "a/p" markers are written as the format spells them, by cutting out the
      // half that applies. Noon counts as pm, midnight as am.
      std::string marker = format.substr(i, n);
      if (n == 4)
        FOut += pm ? TimePMString() : TimeAMString();  // ampm: the locale's texts
      else if (n == 5)
        FOut += pm ? marker.substr(3, 2) : marker.substr(0, 2);
      else
        FOut.push_back(pm ? marker[2] : marker[0]);
    }
    i += n;
    return true;
  }

  // A 12-hour clock applies when an am/pm marker follows before the next hour letter.
  static bool TwelveHour(const std::string& format, size_t i) {
    while (i < format.size()) {
      char c = format[i];
      // A marker inside quotes is plain text and must not switch the clock. Formats named by "t"
      // or "c" are not looked into either.
      if (c == '"' || c == '\'') {
        size_t end = format.find(c, i + 1);
        if (end == std::string::npos) return false;
        i = end + 1;
      } else if (c == 'h' || c == 'H') {
        return false;
      } else if (AmPmLength(format, i) != 0) {
        return true;
      } else {
        ++i;
      }
    }
    return false;
  }

  TDateTime FDateTime;
  uint16_t FYear, FMonth, FDay, FHour, FMin, FSec, FMSec;
  std::string FOut;
};

}  // namespace

std::string FormatDateTime(const std::string& format, TDateTime dateTime) {
  TDateFormatter formatter(dateTime);
  // With the default settings, an empty format and 2.75 give "01/01/1900 18:00:00".
  formatter.Append(format.empty() ? "c" : format, 0);
  return formatter.Text();
}

std::string DateToStr(TDateTime dateTime) { return FormatDateTime("ddddd", dateTime); }
std::string TimeToStr(TDateTime dateTime) { return FormatDateTime("tt", dateTime); }
std::string DateTimeToStr(TDateTime dateTime) { return FormatDateTime("c", dateTime); }

// ---- reading ----

namespace {

// Keeps a reference, so the string must outlive the scanner. Blanks are skipped before each piece,
// so "5 / 3" reads like "5/3".
class TDateScanner {
 public:
  explicit TDateScanner(const std::string& s) : FText(s) {}

  void SkipBlanks() {
    while (FPos < FText.size() && FText[FPos] == ' ') ++FPos;
  }
  // A number of up to 4 digits (`digits` tells how many there were); nullopt when none.
  std::optional<int> Number(int& digits) {
    SkipBlanks();
    int value = 0;
    digits = 0;
    // A fifth digit is taken just so that the number can be refused below.
    while (FPos < FText.size() && digits < 5 && FText[FPos] >= '0' && FText[FPos] <= '9') {
      value = value * 10 + (FText[FPos++] - '0');
      ++digits;
    }
    if (digits == 0 || digits > 4) return std::nullopt;
    return value;
  }
  bool Char(char c) {
    SkipBlanks();
    if (FPos < FText.size() && FText[FPos] == c) {
      ++FPos;
      return true;
    }
    return false;
  }
  bool Text(const std::string& text) {
    SkipBlanks();
    // An empty text would match anywhere, so a blank am/pm setting counts as not found.
    if (text.empty() || CompareText(FText.substr(FPos, text.size()), text) != 0) return false;
    FPos += text.size();
    return true;
  }
  bool AtEnd() {
    SkipBlanks();
    return FPos == FText.size();
  }

 private:
  const std::string& FText;
  size_t FPos = 0;
};

// 'D', 'M' or 'Y': the field that comes first in the short date format.
char DateOrder() {
  // The first field implies the rest: D is day-month-year, M month-day-year, Y year-month-day.
  for (char c : ShortDateFormat()) {
    char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == 'D' || upper == 'M' || upper == 'Y') return upper;
  }
  return 'M';
}

// A two-digit year falls within 50 years of this year.
int ExpandYear(int year) {
  uint16_t current, month, day;
  DecodeDate(Now(), current, month, day);
  // In 2024 the pivot is 1974: 74 becomes 1974, while 73 becomes 1973, falls below the pivot and
  // moves to 2073.
  int pivot = current - 50;
  year += pivot / 100 * 100;
  if (year < pivot) year += 100;
  return year;
}

}  // namespace

bool TryStrToDate(const std::string& s, TDateTime& value) {
  TDateScanner scanner(s);
  int digits[3] = {0, 0, 0};
  int numbers[3] = {0, 0, 0};
  int count = 0;
  for (; count < 3; ++count) {
    // A missing separator ends the loop with count at the numbers read; a separator with no number
    // after it, as in "5/3/", fails.
    if (count > 0 && !scanner.Char(DateSeparator)) break;
    auto n = scanner.Number(digits[count]);
    if (!n) return false;
    numbers[count] = *n;
  }
  if (count < 2 || !scanner.AtEnd()) return false;
  char order = DateOrder();
  int year, month, day;
  // The digits typed decide, not the value: "24" is expanded, "0024" stays the year 24.
  int yearDigits = digits[2];
  // Two numbers mean a day in the current year: "5/3" is 5 March in day-first order and 3 May
  // otherwise. Setting yearDigits to 4 keeps that year from being expanded.
  if (count == 2) {
    uint16_t y, m, d;
    DecodeDate(Now(), y, m, d);
    year = y;
    yearDigits = 4;
    month = order == 'D' ? numbers[1] : numbers[0];
    day = order == 'D' ? numbers[0] : numbers[1];
  } else if (order == 'Y') {
    year = numbers[0], month = numbers[1], day = numbers[2];
    yearDigits = digits[0];
  } else if (order == 'D') {
    day = numbers[0], month = numbers[1], year = numbers[2];
  } else {
    month = numbers[0], day = numbers[1], year = numbers[2];
  }
  if (yearDigits <= 2) year = ExpandYear(year);
  // Refuses dates such as 31 April here, so EncodeDate does not throw and value stays untouched.
  if (!ValidDate(year, month, day)) return false;
  value = EncodeDate(static_cast<uint16_t>(year), static_cast<uint16_t>(month), static_cast<uint16_t>(day));
  return true;
}

TDateTime StrToDate(const std::string& s) {
  TDateTime value;
  if (!TryStrToDate(s, value)) throw EConvertError("'" + s + "' is not a valid date");
  return value;
}

bool TryStrToTime(const std::string& s, TDateTime& value) {
  TDateScanner scanner(s);
  int digits;
  int fields[3] = {0, 0, 0};
  int count = 0;
  for (; count < 3; ++count) {
    if (count > 0 && !scanner.Char(TimeSeparator)) break;
    auto n = scanner.Number(digits);
    if (!n) return false;
    fields[count] = *n;
  }
  // Seconds may be left out and stay 0, but an hour alone is not a time.
  if (count < 2) return false;
  int hour = fields[0];
  // The plain English marker is accepted beside the configured one. Once pm is found am is not
  // tried, so a text with both fails at AtEnd.
  bool pm = scanner.Text(TimePMString()) || scanner.Text("PM");
  bool am = !pm && (scanner.Text(TimeAMString()) || scanner.Text("AM"));
  if (!scanner.AtEnd()) return false;
  if (am || pm) {
    if (hour < 1 || hour > 12) return false;
    // 12 AM becomes 0, 12 PM stays 12 and 1 PM becomes 13.
    hour = hour % 12 + (pm ? 12 : 0);
  }
  if (hour >= 24 || fields[1] >= 60 || fields[2] >= 60) return false;
  value =
      EncodeTime(static_cast<uint16_t>(hour), static_cast<uint16_t>(fields[1]), static_cast<uint16_t>(fields[2]), 0);
  return true;
}

TDateTime StrToTime(const std::string& s) {
  TDateTime value;
  // value is set only on success, so it must not be read before this test.
  if (!TryStrToTime(s, value)) throw EConvertError("'" + s + "' is not a valid time");
  return value;
}
