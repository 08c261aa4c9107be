/*
 * Checks the date and time functions against fixed tables of values: encoding and decoding,
 * weekdays, formatting, parsing, file dates and the current clock. A date is a double whose whole
 * part counts days and whose fraction is the time of day, so most tests build a value, pass it
 * through one function and compare the result. Formatting and parsing read process-wide settings,
 * and file dates depend on the TZ variable. Tests that touch any of these first create a
 * SettingsGuard, whose destructor puts the old values back even when an assertion leaves the test
 * early.
 */
#include <gtest/gtest.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "platform/runtime/DateTime.h"
#include "platform/runtime/Exceptions.h"

namespace {

// Restores the date settings and the time zone a test changes.
class SettingsGuard {
 public:
  SettingsGuard() : FShortDate(ShortDateFormat()), FDate(DateSeparator), FTime(TimeSeparator) {
    const char* tz = getenv("TZ");
    // An unset TZ and an empty one mean different things to the C library, so a flag records which
    // it was instead of relying on an empty string.
    FHadTz = tz != nullptr;
    // The text is copied because the pointer from getenv may no longer be valid once setenv
    // changes the variable.
    if (tz) FTz = tz;
  }
  ~SettingsGuard() {
    ShortDateFormat() = FShortDate;
    DateSeparator = FDate;
    TimeSeparator = FTime;
    if (FHadTz)
      setenv("TZ", FTz.c_str(), 1);
    else
      unsetenv("TZ");
    // The C library keeps its own parsed copy of the zone, so changing the variable back is not
    // enough until tzset reads it again.
    tzset();
  }
  static void SetZone(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
  }

 private:
  std::string FShortDate;
  char FDate, FTime;
  bool FHadTz;
  std::string FTz;
};

// The current year in local time, for expected values that move with the calendar. tm_year counts
// from 1900, hence the addition.
int ThisYear() {
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

}  // namespace

TEST(DateTimeTest, EncodeDateCountsDaysFrom1899December30) {
  struct Case {
    uint16_t Year, Month, Day;
    double Serial;
  };
  const Case cases[] = {
      {1899, 12, 30, 0},   {1899, 12, 29, -1},   {1900, 1, 1, 2},    {1970, 1, 1, 25569},
      {2000, 1, 1, 36526}, {2024, 2, 29, 45351}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465},
  };
  // Each row is checked in both directions. The comparison with Serial is exact because whole day
  // numbers of this size have no rounding error in a double.
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeDate(c.Year, c.Month, c.Day), c.Serial) << c.Year << "-" << c.Month << "-" << c.Day;
    uint16_t y, m, d;
    // 18:00 that day: before 1899-12-30 the fraction is subtracted from the day.
    DecodeDate(c.Serial + (c.Serial < 0 ? -0.75 : 0.75), y, m, d);
    // Packing the three parts into one number compares them in a single step: 2024-02-29 becomes
    // 20240229.
    EXPECT_EQ(y * 10000 + m * 100 + d, c.Year * 10000 + c.Month * 100 + c.Day);
  }
}

TEST(DateTimeTest, EncodeDateRefusesDaysThatDoNotExist) {
  struct Case {
    uint16_t Year, Month, Day;
  };
  // 1900 is divisible by 100 but not by 400, so it has no 29 February. The last two rows lie just
  // outside the accepted years 1 to 9999.
  const Case cases[] = {{2023, 2, 29}, {1900, 2, 29}, {2024, 13, 1}, {2024, 0, 1},
                        {2024, 4, 31}, {2024, 1, 0},  {0, 1, 1},     {10000, 1, 1}};
  for (const auto& c : cases) {
    try {
      EncodeDate(c.Year, c.Month, c.Day);
      // Reached only when EncodeDate returns without throwing.
      ADD_FAILURE() << c.Year << "-" << c.Month << "-" << c.Day;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), "Invalid argument to date encode");
    }
  }
}

TEST(DateTimeTest, TimesAreFractionsOfADay) {
  // 12:30:15.5 is 45015.5 seconds, divided by the 86400 seconds of a day.
  EXPECT_DOUBLE_EQ(EncodeTime(12, 30, 15, 500), (12 * 3600 + 30 * 60 + 15.5) / 86400);
  EXPECT_DOUBLE_EQ(EncodeTime(18, 0, 0, 0), 0.75);
  // Each row puts one part at the first value past its range, with the others at zero.
  const uint16_t bad[][4] = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}};
  for (const auto& t : bad) EXPECT_THROW(EncodeTime(t[0], t[1], t[2], t[3]), EConvertError);
  uint16_t h, n, s, ms;
  // Adding a day number leaves fewer bits for the fraction, so this last millisecond of a day
  // shows that decoding neither drops to 998 nor rolls over to midnight.
  DecodeTime(45351 + EncodeTime(23, 59, 59, 999), h, n, s, ms);
  EXPECT_EQ(h * 10000000 + n * 100000 + s * 1000 + ms, 235959999);
  // Before 1899-12-30 the day counts back and the time of day still forward.
  uint16_t y, m, d;
  DecodeDate(-1.25, y, m, d);
  DecodeTime(-1.25, h, n, s, ms);
  // -1.25 splits into day -1, which is 29 December, and a fraction of 0.25, which is 6 hours.
  EXPECT_EQ(y * 10000 + m * 100 + d, 18991229);
  EXPECT_EQ(h, 6);
  EXPECT_EQ(n + s + ms, 0);
}

TEST(DateTimeTest, LeapYearsAndWeekdays) {
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_TRUE(IsLeapYear(2024));
  EXPECT_FALSE(IsLeapYear(2023));
  struct Case {
    double Date;
    int Weekday;  // 1 Sunday .. 7 Saturday
  };
  // Day 0 is a Saturday, so -6 must give the Sunday before it; a plain remainder of a negative
  // number would go wrong here. 0.9 shows that the time of day does not change the weekday.
  const Case cases[] = {{0, 7}, {0.9, 7}, {-6, 1}, {25569, 5}, {36526, 7}, {45351, 5}, {45356, 3}};
  for (const auto& c : cases) EXPECT_EQ(DayOfWeek(c.Date), c.Weekday) << c.Date;
}

TEST(DateTimeTest, FormatDateTimeLetters) {
  SettingsGuard guard;
  TDateTime t = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 45);  // a Tuesday
  struct Case {
    const char* Format;
    const char* Expected;
  };
  // The letter m stands for the month, except after an hour, where it means minutes: compare
  // "dd.mm.yyyy" with "hh:mm". Quoted text is copied as it stands.
  const Case cases[] = {
      {"d/m/yy", "5/3/24"},
      {"dd.mm.yyyy", "05.03.2024"},
      {"ddd dddd", "Tue Tuesday"},
      {"mmm mmmm", "Mar March"},
      {"h:n:s.z", "14:7:9.45"},
      {"hh:nn:ss.zzz", "14:07:09.045"},
      {"hh:mm", "14:07"},
      {"h:mm am/pm", "2:07 pm"},
      {"hh AM/PM", "02 PM"},
      {"h a/p", "2 p"},
      {"h ampm", "2 PM"},
      {"YYYY-MM-DD", "2024-03-05"},
      {"yyyy-mm-dd 'at' hh\"h\"", "2024-03-05 at 14h"},
      {"'d' d", "d 5"},
      {"c", "05/03/2024 14:07:09"},
      {"ddddd", "05/03/2024"},
      {"dddddd", "Tuesday, 5 March 2024"},
      {"t", "14:07"},
      {"tt", "14:07:09"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.Format, t), c.Expected) << c.Format;

  // At exactly midnight "c" leaves the time out.
  EXPECT_EQ(FormatDateTime("c", EncodeDate(2024, 3, 5)), "05/03/2024");
  EXPECT_EQ(FormatDateTime("h am/pm", EncodeDate(2024, 3, 5)), "12 am");
  EXPECT_EQ(FormatDateTime("h am/pm", EncodeDate(2024, 3, 5) + 0.5), "12 pm");
  EXPECT_EQ(DateToStr(t), "05/03/2024");
  EXPECT_EQ(TimeToStr(t), "14:07:09");
  EXPECT_EQ(DateTimeToStr(t), "05/03/2024 14:07:09");

  // In a format, '/' and ':' are placeholders for the current separators, so changing these two
  // globals changes the output of the same format.
  DateSeparator = '-';
  TimeSeparator = '.';
  EXPECT_EQ(FormatDateTime("mm/dd hh:nn", t), "03-05 14.07");
  ShortDateFormat() = "ddddd c";  // a format that names itself ends rather than recursing forever
  // Only a non-empty result is required, so the depth at which the nesting stops is left open.
  EXPECT_FALSE(FormatDateTime("c", t).empty());
}

TEST(DateTimeTest, StrToDateFollowsTheShortDateFormat) {
  SettingsGuard guard;
  struct Case {
    const char* Format;
    char Separator;
    const char* Text;
    int Year, Month, Day;
  };
  int year = ThisYear();
  // A two-digit year falls in the hundred years that start 50 years before the current one. In
  // 2025 that window starts at 1975, so 80 means 1980; from 2031 on it means 2080.
  int expanded80 = 1980 >= year - 50 ? 1980 : 2080;
  int expanded24 = 1924 >= year - 50 ? 1924 : 2024;
  const Case cases[] = {
      {"dd/mm/yyyy", '/', "05/03/2024", 2024, 3, 5},   {"dd/mm/yyyy", '/', " 5 / 3 / 2024 ", 2024, 3, 5},
      {"dd/mm/yyyy", '/', "5/3/24", expanded24, 3, 5}, {"dd/mm/yyyy", '/', "1/1/80", expanded80, 1, 1},
      {"dd/mm/yyyy", '/', "5/3", year, 3, 5},          {"m/d/yyyy", '/', "3/5/2024", 2024, 3, 5},
      {"yyyy-mm-dd", '-', "2024-03-05", 2024, 3, 5},   {"d.m.yyyy", '.', "29.2.2024", 2024, 2, 29},
  };
  for (const auto& c : cases) {
    ShortDateFormat() = c.Format;
    DateSeparator = c.Separator;
    EXPECT_EQ(StrToDate(c.Text), EncodeDate(c.Year, c.Month, c.Day)) << c.Text;
  }
  ShortDateFormat() = "dd/mm/yyyy";
  DateSeparator = '/';
  for (const char* text : {"", "31/02/2024", "5/3/2024x", "5-3-2024", "a/b/c", "5//2024", "1/1/10000", "5"}) {
    // The 7 is a marker: a failed parse must leave the caller's variable as it was.
    TDateTime value = 7;
    EXPECT_FALSE(TryStrToDate(text, value)) << text;
    EXPECT_EQ(value, 7);
    try {
      StrToDate(text);
      ADD_FAILURE() << text;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), std::string("'") + text + "' is not a valid date");
    }
  }
}

TEST(DateTimeTest, StrToTimeReadsHoursMinutesAndSeconds) {
  struct Case {
    const char* Text;
    int Hour, Min, Sec;
  };
  // 12 am is hour 0, and the spaces around a time are ignored. In the refused texts below, "13:00
  // PM" mixes both clocks and "14" lacks its minutes.
  const Case cases[] = {{"14:07", 14, 7, 0}, {"2:07:09 PM", 14, 7, 9}, {"12:00 am", 0, 0, 0}, {" 9:5:3 ", 9, 5, 3}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(StrToTime(c.Text), EncodeTime(c.Hour, c.Min, c.Sec, 0)) << c.Text;
  for (const char* text : {"24:00", "1:60", "13:00 PM", "14", "1:2:3:4", "x"}) {
    EXPECT_THROW(StrToTime(text), EConvertError) << text;
  }
}

TEST(DateTimeTest, FileDatesAreUnixTimesShownInLocalTime) {
  SettingsGuard guard;
  namespace fs = std::filesystem;
  // The process id in the name keeps test processes that run at the same time off each other's
  // file.
  std::string path = (fs::temp_directory_path() / ("tv_age_" + std::to_string(getpid()))).string();
  std::ofstream(path) << "x";
  timeval times[2] = {{1700000000, 0}, {1700000000, 0}};  // 2023-11-14 22:13:20 UTC
  ASSERT_EQ(utimes(path.c_str(), times), 0);
  EXPECT_EQ(FileAge(path), 1700000000);
  EXPECT_EQ(FileAge(path + ".missing"), -1);
  fs::remove(path);

  TDateTime utc = EncodeDate(2023, 11, 14) + EncodeTime(22, 13, 20, 0);
  SettingsGuard::SetZone("UTC");
  EXPECT_DOUBLE_EQ(FileDateToDateTime(1700000000), utc);
  EXPECT_EQ(DateTimeToFileDate(utc), 1700000000);
  // In a POSIX zone string the number is what must be added to local time to reach UTC, so a minus
  // sign means east.
  SettingsGuard::SetZone("XYZ-1");  // one hour east of UTC, no summer time
  EXPECT_DOUBLE_EQ(FileDateToDateTime(1700000000), utc + 1.0 / 24);
  EXPECT_EQ(DateTimeToFileDate(utc + 1.0 / 24), 1700000000);
}

// The whole second on the precise clock Now reads; time() may read a coarse clock that lags it.
time_t PreciseSeconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec;
}

TEST(DateTimeTest, NowFollowsTheClock) {
  TDateTime before = FileDateToDateTime(PreciseSeconds());
  TDateTime now = Now();
  // PreciseSeconds drops the part below a second, so the upper bound gets one second more. If the
  // clock reads 10.4, the bounds are 10 and 11.
  TDateTime after = FileDateToDateTime(PreciseSeconds()) + 1.0 / SecsPerDay;
  EXPECT_GE(now, before);
  EXPECT_LE(now, after);
  // The cast cuts off the time of day, leaving the day number that Date must return.
  EXPECT_EQ(Date(), static_cast<double>(static_cast<int64_t>(Now())));
  EXPECT_GE(Time(), 0);
  EXPECT_LT(Time(), 1);
}
