// The times of conversation entries as the user reads them: in local time and the user's own
// format, with the date only when it is not today; and the clock the timing rules run on.
#pragma once
#include <cstddef>
#include <cstdint>

// Seconds since 1970 (UTC) now.
int64_t CurrentUtcSeconds();
// Milliseconds since the system started, for the rules that count them: they grow steadily,
// also past the 49 days after which the system's 32-bit count starts again. User-interface
// thread only.
uint64_t TickMilliseconds();

// The header time of an entry made at `utcSeconds`, as seen at `nowUtcSeconds`: the local
// time of day (hours and minutes), after the local date when that is not today's. Written
// into `out` (`capacity` characters, the terminator included; cut to fit). Returns the
// characters written.
size_t FormatEntryTime(int64_t utcSeconds, int64_t nowUtcSeconds, wchar_t* out, size_t capacity);
