// The windows' texts. Win32's wide texts are UTF-16 in wchar_t units and the portable code's in
// char16_t: the same 16-bit units, so a text passes from one to the other as it stands. The
// helpers of util/unicode.h, for the windows' own buffers.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "util/text.h"
#include "util/unicode.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Win32 wide text is UTF-16");

inline const wchar_t* AsWide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }
inline wchar_t* AsWide(char16_t* text) { return reinterpret_cast<wchar_t*>(text); }
inline const char16_t* AsUnits(const wchar_t* text) { return reinterpret_cast<const char16_t*>(text); }
inline char16_t* AsUnits(wchar_t* text) { return reinterpret_cast<char16_t*>(text); }

inline size_t WideLength(const wchar_t* text) { return WideLength(AsUnits(text)); }
// Adds text at out[*used], cut so that out (cap units) keeps its terminator and its surrogate
// pairs whole; *used grows by what was added.
inline void AppendWide(wchar_t* out, size_t cap, size_t* used, const wchar_t* text) {
  AppendWide(AsUnits(out), cap, used, AsUnits(text));
}
// The same for a 7-bit text.
inline void AppendAscii(wchar_t* out, size_t cap, size_t* used, const char* text) {
  AppendAscii(AsUnits(out), cap, used, text);
}
// A number in decimal, as the windows show Uins.
inline void FormatDecimal(uint32_t value, wchar_t (&out)[kDecimalTextSize]) {
  char digits[kDecimalTextSize];
  FormatDecimal(value, digits);
  WidenAscii(digits, AsUnits(out), kDecimalTextSize);
}
