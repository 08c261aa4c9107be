// Dates and times of the class library: a TDateTime counts days since 1899-12-30 in its integer
// part and the time of day in its fraction (for dates before 1899-12-30 the fraction still counts
// forward from midnight). Texts use the mutable locale settings below. File dates are Unix times.
#pragma once

#include <array>
#include <cstdint>
#include <string>

using TDateTime = double;

constexpr int32_t HoursPerDay = 24;
constexpr int32_t MinsPerDay = 24 * 60;
constexpr int32_t SecsPerDay = 24 * 60 * 60;
constexpr int32_t MSecsPerDay = SecsPerDay * 1000;
constexpr TDateTime UnixDateDelta = 25569;  // 1970-01-01

// Locale settings. Texts are reached through functions so that they need no start-up code.
extern char DateSeparator;                       // '/'
extern char TimeSeparator;                       // ':'
std::string& ShortDateFormat();                  // "dd/mm/yyyy"
std::string& LongDateFormat();                   // "dddd, d mmmm yyyy"
std::string& ShortTimeFormat();                  // "hh:nn"
std::string& LongTimeFormat();                   // "hh:nn:ss"
std::string& TimeAMString();                     // "AM"
std::string& TimePMString();                     // "PM"
std::array<std::string, 12>& ShortMonthNames();  // "Jan" ..
std::array<std::string, 12>& LongMonthNames();   // "January" ..
std::array<std::string, 7>& ShortDayNames();     // "Sun" ..
std::array<std::string, 7>& LongDayNames();      // "Sunday" ..

TDateTime Now();
TDateTime Date();
TDateTime Time();

// EConvertError "Invalid argument to date encode" for a date outside 1/1/1 .. 31/12/9999.
TDateTime EncodeDate(uint16_t year, uint16_t month, uint16_t day);
// EConvertError "Invalid argument to time encode" for a field out of range.
TDateTime EncodeTime(uint16_t hour, uint16_t min, uint16_t sec, uint16_t msec);
void DecodeDate(TDateTime dateTime, uint16_t& year, uint16_t& month, uint16_t& day);
void DecodeTime(TDateTime dateTime, uint16_t& hour, uint16_t& min, uint16_t& sec, uint16_t& msec);
bool IsLeapYear(uint16_t year);
// 1 for Sunday .. 7 for Saturday.
int32_t DayOfWeek(TDateTime dateTime);

// Letters: d dd ddd dddd ddddd dddddd, m mm mmm mmmm (minutes right after h or hh), yy yyyy,
// h hh, n nn, s ss, z zzz, t tt, c, am/pm a/p ampm (12-hour clock for the hours before them),
// "/" and ":" for the separators, and text in single or double quotes. Letter case is free.
std::string FormatDateTime(const std::string& format, TDateTime dateTime);
std::string DateToStr(TDateTime dateTime);      // ShortDateFormat
std::string TimeToStr(TDateTime dateTime);      // LongTimeFormat
std::string DateTimeToStr(TDateTime dateTime);  // both, the time left out at midnight

// Numbers separated by DateSeparator in the order of ShortDateFormat; the year may be left out
// (this year) or given with two digits (within 50 years of now). EConvertError
// "'%s' is not a valid date".
TDateTime StrToDate(const std::string& s);
bool TryStrToDate(const std::string& s, TDateTime& value);
// Hours and minutes, optional seconds, separated by TimeSeparator, optionally followed by the AM
// or PM text. EConvertError "'%s' is not a valid time".
TDateTime StrToTime(const std::string& s);
bool TryStrToTime(const std::string& s, TDateTime& value);

// Last modification time of a file, -1 when it does not exist.
int64_t FileAge(const std::string& fileName);
// Between file dates (seconds since 1970 in UTC) and local date-times.
TDateTime FileDateToDateTime(int64_t fileDate);
int64_t DateTimeToFileDate(TDateTime dateTime);
