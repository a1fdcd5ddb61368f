// Dates and times of the Gregorian calendar in UTC, and the seconds since 1970 they stand
// for. Used for the times a history entry carries and the dates an offline message comes with.
#pragma once
#include <cstdint>

struct CivilTime {
  int year;
  int month;  // 1 to 12
  int day;    // 1 to the month's length
  int hour;
  int minute;
  int second;
};

// The earliest and latest times this program writes or reads: years 1970 to 9999, so a year
// always has four digits.
constexpr int64_t kEarliestTime = 0;
constexpr int64_t kLatestTime = 253402300799;  // 9999-12-31 23:59:59

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
// True when every field is in range (a 30 February or a minute 60 is not), year 1970 to 9999.
bool IsValidCivilTime(const CivilTime& time);
// Seconds since 1970-01-01 00:00:00 UTC of a valid time.
int64_t SecondsOfCivilTime(const CivilTime& time);
// The time `seconds` stands for, brought into kEarliestTime..kLatestTime first.
CivilTime CivilTimeOfSeconds(int64_t seconds);
