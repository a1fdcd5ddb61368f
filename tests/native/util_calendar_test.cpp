// The calendar: the seconds of known times, which dates exist, and every day from 1970 on
// counted one by one.
#include <gtest/gtest.h>

#include "util/calendar.h"

namespace {

// The six fields are compared one by one and a mismatch shows only as false, so the loops below
// add the seconds or the date to their failure messages.
bool Same(const CivilTime& a, const CivilTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
         a.minute == b.minute && a.second == b.second;
}

TEST(Calendar, KnownTimesHaveTheirSeconds) {
  // The counts can be checked by hand: 1970 to 1972 have 365 + 365 + 366 = 1096 days, and 1096 *
  // 86400 - 1 = 94694399.
  const struct {
    CivilTime time;
    int64_t seconds;
  } cases[] = {
      {{1970, 1, 1, 0, 0, 0}, 0},
      {{1972, 12, 31, 23, 59, 59}, 94694399},  // the end of the first leap year
      {{2000, 2, 29, 12, 0, 0}, 951825600},    // a leap day of a year divisible by 400
      {{2024, 2, 29, 23, 59, 0}, 1709251140},
      {{2024, 5, 17, 9, 30, 0}, 1715938200},
      {{2038, 1, 19, 3, 14, 8}, 2147483648},  // one past the largest 32-bit signed count
      {{2100, 2, 28, 23, 59, 59}, 4107542399},
      {{9999, 12, 31, 23, 59, 59}, kLatestTime},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_TRUE(IsValidCivilTime(c.time));
    EXPECT_EQ(SecondsOfCivilTime(c.time), c.seconds);
    // Both directions are held to the written number, so two conversions that only agree with each
    // other do not pass.
    EXPECT_TRUE(Same(CivilTimeOfSeconds(c.seconds), c.time));
  }
}

TEST(Calendar, OnlyDatesThatExistAreValid) {
  // Each false row breaks one limit: a day past its month's end, a month of 0 or 13, day 0, hour
  // 24, minute or second 60, or a year outside 1970 to 9999.
  const struct {
    CivilTime time;
    bool valid;
  } cases[] = {
      {{2023, 2, 29, 0, 0, 0}, false},
      {{2100, 2, 29, 0, 0, 0}, false},  // divisible by 100, not by 400: no leap day
      {{2000, 2, 29, 0, 0, 0}, true},
      {{2024, 4, 31, 0, 0, 0}, false},
      {{2024, 12, 31, 0, 0, 0}, true},
      {{2024, 0, 1, 0, 0, 0}, false},
      {{2024, 13, 1, 0, 0, 0}, false},
      {{2024, 1, 0, 0, 0, 0}, false},
      {{2024, 1, 1, 24, 0, 0}, false},
      {{2024, 1, 1, 23, 60, 0}, false},
      {{2024, 1, 1, 23, 59, 60}, false},
      {{1969, 12, 31, 23, 59, 59}, false},
      {{10000, 1, 1, 0, 0, 0}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.time.year << "-" << c.time.month << "-" << c.time.day << " "
                                    << c.time.hour << ":" << c.time.minute << ":" << c.time.second);
    EXPECT_EQ(IsValidCivilTime(c.time), c.valid);
  }
}

TEST(Calendar, EveryDayFrom1970To2500FollowsTheOneBefore) {
  // A time of day other than midnight makes the conversion split off a remainder as well: 12:34:56
  // is 45296 seconds into the day.
  CivilTime day{1970, 1, 1, 12, 34, 56};
  // n counts days without knowing of months or years, while day is moved on by the carry below;
  // the two must stay in step.
  for (int64_t n = 0; day.year < 2500; ++n) {
    const int64_t seconds = n * 86400 + 12 * 3600 + 34 * 60 + 56;
    // ASSERT ends the test at the first day that is wrong instead of reporting the days after it
    // too.
    ASSERT_EQ(SecondsOfCivilTime(day), seconds) << day.year << "-" << day.month << "-" << day.day;
    ASSERT_TRUE(Same(CivilTimeOfSeconds(seconds), day)) << seconds;
    // The day is raised first and then compared with the length of the month it is still in:
    // 2024-02-29 becomes 30, which is more than 29, and so turns into March 1.
    if (++day.day > DaysInMonth(day.year, day.month)) {
      day.day = 1;
      if (++day.month > 12) {
        day.month = 1;
        ++day.year;
      }
    }
  }
}

TEST(Calendar, LeapYearsAreEveryFourthButCenturiesNotDividedBy400) {
  EXPECT_TRUE(IsLeapYear(1972));
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_TRUE(IsLeapYear(2024));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_FALSE(IsLeapYear(2023));
  EXPECT_FALSE(IsLeapYear(2100));
  EXPECT_EQ(DaysInMonth(2024, 2), 29);
  EXPECT_EQ(DaysInMonth(2023, 2), 28);
}

TEST(Calendar, TimesOutsideTheYearsWrittenAreBroughtToTheirEdge) {
  // One second too early gives the first moment and not a time in 1969; the largest count likewise
  // gives the last second of 9999.
  EXPECT_TRUE(Same(CivilTimeOfSeconds(-1), CivilTime{1970, 1, 1, 0, 0, 0}));
  EXPECT_TRUE(Same(CivilTimeOfSeconds(INT64_MAX), CivilTime{9999, 12, 31, 23, 59, 59}));
}

}  // namespace
