// The times of conversation entries as the user reads them: in local time and the user's own
// format, with the date only when it is not today.
#pragma once
#include <cstddef>
#include <cstdint>

// Seconds since 1970 (UTC) now.
int64_t CurrentUtcSeconds();

// The header time of an entry made at `utcSeconds`, as seen at `nowUtcSeconds`: the local
// time of day (hours and minutes), after the local date when that is not today's. Written
// into `out` (`capacity` characters, the terminator included; cut to fit). Returns the
// characters written.
size_t FormatEntryTime(int64_t utcSeconds, int64_t nowUtcSeconds, wchar_t* out, size_t capacity);
