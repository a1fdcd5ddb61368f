// Entry times in the user's time zone and locale.
#include "ui/entry_time.h"

#include <windows.h>

#include "util/calendar.h"

namespace {

// FILETIME counts 100-nanosecond steps from 1601; 1970 is this many seconds later.
constexpr int64_t kSecondsFrom1601To1970 = 11644473600;
constexpr int64_t kStepsPerSecond = 10000000;

SYSTEMTIME LocalTimeOf(int64_t utcSeconds) {
  if (utcSeconds < kEarliestTime) utcSeconds = kEarliestTime;
  if (utcSeconds > kLatestTime) utcSeconds = kLatestTime;
  const uint64_t steps = uint64_t(utcSeconds + kSecondsFrom1601To1970) * kStepsPerSecond;
  FILETIME file;
  file.dwLowDateTime = DWORD(steps);
  file.dwHighDateTime = DWORD(steps >> 32);
  SYSTEMTIME utc{}, local{};
  FileTimeToSystemTime(&file, &utc);
  // Summer time as the zone's yearly rule has it on that date, not as it is today.
  if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) local = utc;
  return local;
}

}  // namespace

int64_t CurrentUtcSeconds() {
  // By the calendar rather than by dividing the system's 100-nanosecond count, which would
  // take a 64-bit division routine into the program.
  SYSTEMTIME now;
  GetSystemTime(&now);
  const CivilTime civil = {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
  return IsValidCivilTime(civil) ? SecondsOfCivilTime(civil) : kEarliestTime;
}

uint64_t TickMilliseconds() {
  static uint32_t last;
  static uint64_t high;
  const uint32_t now = GetTickCount();
  if (now < last) high += uint64_t(1) << 32;
  last = now;
  return high | now;
}

size_t FormatEntryTime(int64_t utcSeconds, int64_t nowUtcSeconds, wchar_t* out, size_t capacity) {
  if (capacity == 0) return 0;
  out[0] = 0;
  const SYSTEMTIME when = LocalTimeOf(utcSeconds);
  const SYSTEMTIME now = LocalTimeOf(nowUtcSeconds);
  const int room = capacity > 0x7FFF ? 0x7FFF : int(capacity);
  int used = 0;  // characters before the terminator
  if (when.wYear != now.wYear || when.wMonth != now.wMonth || when.wDay != now.wDay) {
    const int date = GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &when, nullptr, out, room);
    if (date <= 0 || date + 1 >= room) {
      out[0] = 0;
      return 0;
    }
    used = date - 1;
    out[used++] = L' ';
    out[used] = 0;
  }
  const int time =
      GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &when, nullptr, out + used, room - used);
  if (time <= 0) {
    // No room for the time: the date alone would mislead, so nothing at all.
    out[0] = 0;
    return 0;
  }
  return size_t(used + time - 1);
}
