// Entry times under Wine in a known time zone and locale, set for the test's process by its
// environment (TZ and LC_ALL): each suite runs only in the zone its name says.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "ui/entry_time.h"

namespace {

std::wstring Shown(int64_t when, int64_t now) {
  wchar_t text[64];
  const size_t n = FormatEntryTime(when, now, text, 64);
  EXPECT_EQ(n, std::wstring(text).size());
  return text;
}

// Seconds of a UTC time (as the history and the offline dates carry them).
constexpr int64_t Utc(int64_t days, int hour, int minute) { return days * 86400 + hour * 3600 + minute * 60; }
// Days since 1970 of the dates used below.
constexpr int64_t k2024Jan14 = 19736;
constexpr int64_t k2024Mar10 = 19792;
constexpr int64_t k2024Jun01 = 19875;

long BiasMinutes() {
  TIME_ZONE_INFORMATION zone;
  GetTimeZoneInformation(&zone);
  return zone.Bias;
}

TEST(EntryTimeNewYork, LocalTimeWithTheDateOnlyWhenItIsNotToday) {
  ASSERT_EQ(BiasMinutes(), 300) << "run with TZ=America/New_York";
  const struct {
    const char* name;
    int64_t when, now;
    const wchar_t* shown;
  } cases[] = {
      {"summer, same day", Utc(k2024Jun01, 14, 5), Utc(k2024Jun01, 20, 0), L"10:05 AM"},
      {"summer, a day later", Utc(k2024Jun01, 14, 5), Utc(k2024Jun01 + 1, 12, 0), L"6/1/2024 10:05 AM"},
      // Two UTC days, one local day: no date.
      {"winter evening seen that night", Utc(k2024Jan14 + 1, 3, 30), Utc(k2024Jan14 + 1, 4, 0), L"10:30 PM"},
      // One UTC day, two local days: the local date, not the UTC one.
      {"winter evening seen next morning", Utc(k2024Jan14 + 1, 3, 30), Utc(k2024Jan14 + 1, 12, 0),
       L"1/14/2024 10:30 PM"},
      // Each time in the rules of its own day: summer time begins at 2:00 on 10 March.
      {"the last minute of winter time", Utc(k2024Mar10, 6, 59), Utc(k2024Mar10, 12, 0), L"1:59 AM"},
      {"the first minute of summer time", Utc(k2024Mar10, 7, 0), Utc(k2024Mar10, 12, 0), L"3:00 AM"},
  };
  for (const auto& c : cases) EXPECT_EQ(Shown(c.when, c.now), c.shown) << c.name;
}

TEST(EntryTimeNewYork, TooLittleRoomGivesNothingRatherThanHalf) {
  const int64_t when = Utc(k2024Jun01, 14, 5), now = Utc(k2024Jun01 + 1, 12, 0);
  for (size_t room : {size_t(1), size_t(5), size_t(10), size_t(12)}) {
    wchar_t text[64];
    wmemset(text, L'#', 64);
    EXPECT_EQ(FormatEntryTime(when, now, text, room), 0u) << room;
    EXPECT_EQ(text[0], 0) << room;
    EXPECT_EQ(text[room], L'#') << room;
  }
  wchar_t text[18];  // "6/1/2024 10:05 AM" and its terminator exactly
  EXPECT_EQ(FormatEntryTime(when, now, text, 18), 17u);
}

TEST(EntryTimeKolkata, TheUsersOwnFormatAndAHalfHourZone) {
  ASSERT_EQ(BiasMinutes(), -330) << "run with TZ=Asia/Kolkata";
  EXPECT_EQ(Shown(Utc(k2024Jun01, 14, 5), Utc(k2024Jun01, 15, 0)), L"19:35");
  EXPECT_EQ(Shown(Utc(k2024Jun01, 20, 0), Utc(k2024Jun01, 21, 0)), L"01:30");
  EXPECT_EQ(Shown(Utc(k2024Jun01, 14, 5), Utc(k2024Jun01 + 2, 0, 0)), L"1.6.2024 19:35");
}

TEST(EntryTime, TheClockIsNearTheSystemsUtcTime) {
  SYSTEMTIME utc;
  GetSystemTime(&utc);
  const int64_t now = CurrentUtcSeconds();
  // Days since 1970 from the system's own calendar fields, counted here the slow way.
  int64_t days = 0;
  for (int year = 1970; year < utc.wYear; ++year)
    days += (year % 4 == 0 && (year % 100 || year % 400 == 0)) ? 366 : 365;
  static const int kBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  const bool leap = utc.wYear % 4 == 0 && (utc.wYear % 100 || utc.wYear % 400 == 0);
  days += kBefore[utc.wMonth - 1] + (leap && utc.wMonth > 2) + utc.wDay - 1;
  const int64_t fields = days * 86400 + utc.wHour * 3600 + utc.wMinute * 60 + utc.wSecond;
  EXPECT_LE(now - fields, 2);
  EXPECT_GE(now - fields, -2);
}

}  // namespace
