// The Gregorian calendar's days counted from 1970-01-01, in both directions, by the usual
// era arithmetic: years taken from March, so the leap day is the last day of a year.
#include "util/calendar.h"

namespace {

constexpr int64_t kSecondsPerDay = 86400;

// Days from 1970-01-01 to the given date (proleptic Gregorian; the year is at least 1).
int64_t DaysFromCivil(int year, int month, int day) {
  const int y = year - (month <= 2 ? 1 : 0);
  const int era = y / 400;
  const int yearOfEra = y - era * 400;
  const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return int64_t(era) * 146097 + dayOfEra - 719468;
}

// Days from 1970 up to the year 9999 (under four million): plain int arithmetic, so no 64-bit
// division is needed anywhere in the program.
void CivilFromDays(int days, CivilTime* time) {
  days += 719468;
  const int era = days / 146097;
  const int dayOfEra = days - era * 146097;
  const int yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int monthFromMarch = (5 * dayOfYear + 2) / 153;
  time->day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
  time->month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
  time->year = yearOfEra + era * 400 + (time->month <= 2 ? 1 : 0);
}

}  // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsValidCivilTime(const CivilTime& time) {
  return time.year >= 1970 && time.year <= 9999 && time.month >= 1 && time.month <= 12 && time.day >= 1 &&
         time.day <= DaysInMonth(time.year, time.month) && time.hour >= 0 && time.hour < 24 &&
         time.minute >= 0 && time.minute < 60 && time.second >= 0 && time.second < 60;
}

int64_t SecondsOfCivilTime(const CivilTime& time) {
  return DaysFromCivil(time.year, time.month, time.day) * kSecondsPerDay + time.hour * 3600 +
         time.minute * 60 + time.second;
}

CivilTime CivilTimeOfSeconds(int64_t seconds) {
  if (seconds < kEarliestTime) seconds = kEarliestTime;
  if (seconds > kLatestTime) seconds = kLatestTime;
  CivilTime time;
  // 86400 is 128 * 675: the days come from a quotient that fits 32 bits (the latest time over
  // 128 is under 2^31).
  const int days = int(uint32_t(seconds >> 7) / 675);
  CivilFromDays(days, &time);
  const int inDay = int(seconds - int64_t(days) * kSecondsPerDay);
  time.hour = inDay / 3600;
  time.minute = inDay / 60 % 60;
  time.second = inDay % 60;
  return time;
}
